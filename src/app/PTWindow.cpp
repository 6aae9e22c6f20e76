/*
 * Lays out the main window as a vertical stack of menu bar, title bar and one content view. Every
 * close request becomes a call to the close handler, and the window stays open. drawsActive
 * follows the chain of attached sheets, so the chrome draws as active while any sheet on it is the
 * active window.
 */
#include "app/PTWindow.h"

#include "app/PTWindowTitleBar.h"
#include "platform/ui/SheetHost.h"
#include "platform/ui/SheetPassThrough.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QVBoxLayout>

PTWindow::PTWindow(QWidget* parent)
    : PTAppearanceWindow(parent)
    , layout_(new QVBoxLayout(this))
    , titleBar_(new PTWindowTitleBar(this))
{
    setAccessibleName(QStringLiteral("Pictern"));
    setWindowTitle(QStringLiteral("Pictern"));
    layout_->setContentsMargins(0, contentTopMargin(), 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(titleBar_);
    // Its close button and its menu bar answer also while a sheet is up: a quit is never dropped.
    pt::SheetPassThrough::letThrough(this);
}

void PTWindow::setContentView(QWidget* view)
{
    // Replacing the content only takes the old view out of the layout; it is neither deleted nor
    // hidden here.
    if (content_)
        layout_->removeWidget(content_);
    content_ = view;
    layout_->addWidget(view, 1);
}

void PTWindow::setMenuBar(QMenuBar* menuBar)
{
    layout_->setMenuBar(menuBar);
}

void PTWindow::closeEvent(QCloseEvent* event)
{
    // Even with no handler set, a close request leaves the window open.
    event->ignore();
    if (closeHandler_)
        closeHandler_();
}

void PTWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange)
        titleBar_->update();
    PTAppearanceWindow::changeEvent(event);
}

bool PTWindow::drawsActive(const QWidget* window)
{
    if (!window)
        return false;
    if (window->isActiveWindow())
        return true;
    // A sheet may carry a sheet of its own, so the walk goes down the chain until one is active or
    // none is left.
    for (QWidget* sheet = pt::SheetHost::attachedSheet(window); sheet; sheet = pt::SheetHost::attachedSheet(sheet)) {
        if (sheet->isActiveWindow())
            return true;
    }
    return false;
}

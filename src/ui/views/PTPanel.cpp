/*
 * Builds the panel's own title bar from a label and two tool buttons laid over the top edge of the
 * content, and keeps it current. The constructor makes the parts and connects the buttons to
 * close() and showMinimized(). event() copies each window title change into the label and re-runs
 * layoutTitleBar() when a child is added or the panel shows, and resizeEvent() does the same on
 * each resize, so the bar follows the width and stays above later content. closeEvent() drops the
 * close while disableClose_ is set.
 */
#include "ui/views/PTPanel.h"

#include "ui/theme/PTStyles.h"
#include "ui/views/PTWindowMoveDrag.h"

#include <QCloseEvent>
#include <QLabel>
#include <QToolButton>

namespace {

// Side of each square title button in pixels; layoutTitleBar() centres it in the 22-pixel bar, (22
// - 16) / 2 = 3 from the top.
constexpr int ButtonSize = 16;
// Gap before each button, so the buttons sit at x 4 and 4 * 2 + 16 = 24.
constexpr int ButtonMargin = 4;

} // namespace

// Frameless: a window manager's title bar would always show the title and could not lie over the content.
PTPanel::PTPanel(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    title_ = new QLabel(this);
    closeButton_ = makeTitleButton(QStringLiteral("\u2715"), tr("Close"));
    minimizeButton_ = makeTitleButton(QStringLiteral("\u2013"), tr("Minimize"));
    setAccessibleName(QStringLiteral("Panel"));
    // A close only hides the panel, so the same object can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A press that no child took is on the background: a drag from there moves the panel.
    new PTWindowMoveDrag(this);
    title_->setAccessibleName(tr("Title"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(PTStyles::systemFont(13));
    // Presses on the title go to the panel, so a press there counts as one on the background.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_->hide();
    connect(closeButton_, &QToolButton::clicked, this, &QWidget::close);
    connect(minimizeButton_, &QToolButton::clicked, this, &QWidget::showMinimized);
    layoutTitleBar();
}

QToolButton* PTPanel::makeTitleButton(const QString& glyph, const QString& name)
{
    auto* button = new QToolButton(this);
    button->setText(glyph);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(ButtonSize, ButtonSize);
    button->setFont(PTStyles::systemFont(10));
    return button;
}

void PTPanel::setRendersTitle(bool renders)
{
    title_->setVisible(renders);
}

bool PTPanel::rendersTitle() const
{
    // isHidden() rather than isVisible(), so the answer holds before the panel itself is shown.
    return !title_->isHidden();
}

void PTPanel::setLooksModal(bool modal)
{
    closeButton_->setHidden(modal);
    minimizeButton_->setHidden(modal);
}

bool PTPanel::looksModal() const
{
    // Both buttons are hidden and shown together, so the close button alone tells the state.
    return closeButton_->isHidden();
}

void PTPanel::layoutTitleBar()
{
    const int top = (TitleBarHeight - ButtonSize) / 2;
    closeButton_->move(ButtonMargin, top);
    minimizeButton_->move(ButtonMargin * 2 + ButtonSize, top);
    const int inset = ButtonMargin * 3 + ButtonSize * 2;
    // The label gets the same inset on both sides so its text stays centred on the panel: the
    // inset is 4 * 3 + 16 * 2 = 44, so a 300-pixel panel gives a 212-pixel label at x 44, and a
    // panel narrower than 88 gives width 0.
    title_->setGeometry(inset, 0, qMax(0, width() - inset * 2), TitleBarHeight);
    // Content added after the title bar would otherwise cover it.
    title_->raise();
    closeButton_->raise();
    minimizeButton_->raise();
}

bool PTPanel::event(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange)
        title_->setText(windowTitle());
    else if ((event->type() == QEvent::ChildAdded || event->type() == QEvent::Show) && minimizeButton_)
        layoutTitleBar();
    return QWidget::event(event);
}

void PTPanel::resizeEvent(QResizeEvent* event)
{
    layoutTitleBar();
    QWidget::resizeEvent(event);
}

void PTPanel::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the panel open whether the close came from close(), the close
    // button or the desktop.
    if (disableClose_)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

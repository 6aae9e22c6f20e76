/*
 * Holds a single child at its own size and moves it to an aligned spot whenever the child, the
 * view or an alignment setting changes. The child's resizes are caught with an event filter on it,
 * and the view's own resizes with resizeEvent.
 */
#include "ui/views/PTAlignView.h"

#include "ui/views/PTStackLayout.h"

#include <QEvent>

PTAlignView::PTAlignView(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Aligned view"));
}

void PTAlignView::setView(QWidget* view)
{
    if (view == view_)
        return;
    if (view_) {
        // The old child stops being watched and is detached from the view; the view no longer owns
        // it.
        view_->removeEventFilter(this);
        view_->setParent(nullptr);
    }
    view_ = view;
    if (view) {
        view->setParent(this);
        view->show();
        view->installEventFilter(this);
    }
    setNeedsLayout();
}

void PTAlignView::setHorizontalAlignment(int alignment)
{
    if (alignment == horizontalAlignment_)
        return;
    horizontalAlignment_ = alignment;
    setNeedsLayout();
}

void PTAlignView::setVerticalAlignment(int alignment)
{
    if (alignment == verticalAlignment_)
        return;
    verticalAlignment_ = alignment;
    setNeedsLayout();
}

QPoint PTAlignView::childOrigin(const QSize& bounds, const QSize& child, int horizontal, int vertical)
{
    // For example, a 30×10 child in a 100×50 view, centred both ways, starts at (35, 20). With
    // Minimum horizontally and vertically it starts at (0, 40).
    const qreal x = horizontal == Minimum   ? 0
                    : horizontal == Maximum ? bounds.width() - child.width()
                                            : bounds.width() / 2.0 - child.width() / 2.0;
    // Qt's y grows downwards: the minimum (bottom) edge is the largest y.
    const qreal y = vertical == Minimum   ? bounds.height() - child.height()
                    : vertical == Maximum ? 0
                                          : bounds.height() / 2.0 - child.height() / 2.0;
    // The origin is snapped to whole pixels with the stack layout's rounding.
    return PTStackLayout::integral(QRectF(QPointF(x, y), QSizeF(child))).topLeft();
}

void PTAlignView::setNeedsLayout()
{
    if (!view_)
        return;
    view_->move(childOrigin(size(), view_->size(), horizontalAlignment_, verticalAlignment_));
}

bool PTAlignView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::Resize)
        setNeedsLayout();
    // Returning false lets the child handle its own resize as usual.
    return false;
}

void PTAlignView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setNeedsLayout();
}

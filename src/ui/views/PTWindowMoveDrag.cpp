/*
 * A filter on the widget alone hands its left-button press, moves and release to three steps that
 * share pressedAt_. The press is taken and remembered. A move past the drag distance clears it and
 * asks the window manager to move the window. A release, or a move with the button up, clears it
 * and moves nothing.
 */
#include "ui/views/PTWindowMoveDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

PTWindowMoveDrag::PTWindowMoveDrag(QWidget* widget) : QObject(widget), widget_(widget)
{
    widget->installEventFilter(this);
}

bool PTWindowMoveDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != widget_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return press(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return move(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return release(static_cast<QMouseEvent*>(event));
    default:
        return false;
    }
}

bool PTWindowMoveDrag::press(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !widget_->window()->windowHandle())
        return false;
    // Taken, so that the moves of the drag come here.
    pressedAt_ = event->globalPosition();
    event->accept();
    return true;
}

bool PTWindowMoveDrag::move(QMouseEvent* event)
{
    if (!pressedAt_)
        return false;
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        pressedAt_.reset();
        return false;
    }
    event->accept();
    // With a start distance of 10, a move of 4 right and 3 down (Manhattan length 7) stays taken
    // and waits, while 6 and 5 (11) starts the move.
    if ((event->globalPosition() - *pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return true;
    // Cleared before the move is asked for, so moves that still arrive find no press and pass
    // through.
    pressedAt_.reset();
    if (QWindow* handle = widget_->window()->windowHandle())
        handle->startSystemMove();
    return true;
}

bool PTWindowMoveDrag::release(QMouseEvent* event)
{
    if (!pressedAt_ || event->button() != Qt::LeftButton)
        return false;
    pressedAt_.reset();
    event->accept();
    return true;
}

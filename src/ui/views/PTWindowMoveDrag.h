#pragma once

#include <QObject>
#include <QPointF>

#include <optional>

class QMouseEvent;
class QWidget;

// Moves the window of a widget by a drag on it (on its background: presses a child took are its child's), through
// the window manager. The move is asked for once the pointer has moved with the left button held, never on the
// press: a click's release may reach the application before the window manager takes the move over, which then
// waits for a release that never comes, the window following the pointer and taking the keys until the next click
// or key. The widget owns it.
class PTWindowMoveDrag : public QObject {
    Q_OBJECT
public:
    explicit PTWindowMoveDrag(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool press(QMouseEvent* event);
    bool move(QMouseEvent* event);
    bool release(QMouseEvent* event);

    QWidget* widget_;
    // Where the left button went down, in global coordinates, until the move starts or the button is let go.
    std::optional<QPointF> pressedAt_;
};

#pragma once

#include "platform/runtime/NotificationCenter.h"

#include <QWidget>

class PTWindowBottomBar;

// The middle column of the main window: the grid controller's view (the grid, or its placeholder when nothing
// shows) over the bottom bar. It tells when that view first painted, and when it first painted after the grid's
// first refill, showing the library (start-up is measured to those moments).
class PTGridColumn : public QWidget {
    Q_OBJECT
public:
    // The container is the grid controller's.
    explicit PTGridColumn(QWidget* container, QWidget* parent = nullptr);
    PTWindowBottomBar* bottomBar() const { return bottomBar_; }

signals:
    // After the grid's first paint.
    void firstPaint();
    // After its first paint once the grid has been filled.
    void contentPaint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PTWindowBottomBar* bottomBar_;
    QWidget* container_;
    pt::ObserverToken refills_;
    bool painted_ = false;
    bool filled_ = false;
    bool contentPainted_ = false;
};

#pragma once

#include "platform/ui/XcbDragData.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <QWindow>

class QTimer;

// Follows a drag of icons out of a window and, when the preference "PTPreferencesHideWindowOnDrag" is on or Ctrl
// is held, hides that window once the pointer has left the tolerance square around the start, at most once per
// drag. The end of the drag shows it again where it was, with the keys, whatever became of the drop: the desktop has
// no dock from which a hidden window could be brought back. A button let go while the receiver under the pointer
// waits for the drag's files (a large list takes a while to build, and to send and read) is held until the receiver
// takes the drop, so that the drop goes to it rather than be given up: at most for as long as such a receiver waits,
// and for a moment once it has the files; not at all once the files are refused to it. A hold that gives up ends
// the drag without a drop: the receiver has not answered, or not taken the files, in all that time. A drop so given
// up is told on as undelivered, and so is a drop on a receiver that then says nothing for as long. Main thread only.
class PTDraggingManager : public QObject {
public:
    // How often the pointer is read while a drag runs its own event loop.
    static constexpr int PollIntervalMs = 16;
    // How often (in polls) the drag's position is sent again to the receiver under a resting pointer.
    static constexpr int RepeatPositionEveryPolls = 16;

    static PTDraggingManager& sharedManager();

    // Points, along either axis.
    double tolerance = 15;
    // The longest a let-go button is held for a receiver that waits for the files, and the longest a receiver
    // dropped on may say nothing before it has the files: a file manager's toolkit gives up an ask after 30 s.
    int mostReleaseHeldMs = 30000;
    // Once the files are given, how long the receiver has to take the drop before the held button goes: a file
    // manager on a busy machine was seen to read a list of 50,000 files for more than two seconds.
    int releaseHeldAfterListMs = 10000;

    // Whether the point lies strictly farther than the tolerance from the start horizontally or vertically.
    static bool isBeyondTolerance(QPointF start, QPointF point, double tolerance);
    // Whether windows are hidden during drags here: X11 alone tells the pointer's position while one runs.
    static bool canFollowPointer();

    // A drag has started at the point (global coordinates); reads the preference.
    void begin(QPointF point);
    // The drag has moved to the point, its source in the window that would be hidden.
    void move(QPointF point, QWidget* source, Qt::KeyboardModifiers modifiers);
    // Reads the pointer and the modifiers every PollIntervalMs until end(), feeding move(), and every
    // RepeatPositionEveryPolls sends the drag's position again.
    void followPointer(QWidget* source);
    // Stops following the pointer and brings back the window the drag hid; tells the drag's data whether it was
    // dropped, and on one of our own windows.
    void end(bool dropped = false, bool droppedHere = false);

    bool isHandled() const { return handled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PTDraggingManager() = default;
    void poll();
    // Sees the drag's events before the drag does, from now until the end.
    void filterFirst();
    // Whether a receiver under the pointer waits for the files, reads them, has been refused them or has not yet
    // answered: a button let go over it is held.
    static bool waitedFor();
    // Lets the held button go, to the window that had it.
    void letGo();
    // Ends the drag without a drop: the held button is not let go.
    void giveUp();

    QPointF start_;
    bool handled_ = false;
    bool hideOnDrag_ = false;
    QPointer<QWidget> source_;
    QPointer<QWidget> hidden_;
    // Where the hidden window was, its frame left out.
    QPoint hiddenAt_;
    QTimer* timer_ = nullptr;
    int polls_ = 0;
    // Whether the manager sees the drag's events before the drag does; the button let go and held, where, since
    // when and since when no receiver waits for the files; whether it is being let go; how one was held in this
    // drag.
    bool filtering_ = false;
    QPointer<QWindow> releasedIn_;
    QPointF releasedAt_;
    Qt::KeyboardModifiers releasedWith_;
    QElapsedTimer heldSince_;
    QElapsedTimer listedSince_;
    bool releasing_ = false;
    pt::XcbDragData::Hold hold_ = pt::XcbDragData::Hold::None;
};

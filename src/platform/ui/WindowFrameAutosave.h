#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace pt {

// Keeps a top-level window's frame (place, size, maximised or not) in the defaults under a key, as the user leaves
// it: stored whenever the shown window is moved, resized or maximised, and given back by restore() before it shows,
// so that the next launch opens it as it was. Where the desktop places windows itself (Wayland) only the size is
// given back.
class WindowFrameAutosave : public QObject {
public:
    // Follows the window from now on; it owns this object.
    WindowFrameAutosave(QWidget* window, QString key);
    // Gives the window the stored frame; false when none is stored or it cannot be read, the window as it was.
    bool restore();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QString key_;
};

} // namespace pt

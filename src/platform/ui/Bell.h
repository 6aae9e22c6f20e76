#pragma once

#include <QObject>

class QWidget;

namespace pt {

// The word of refusal for a key or a click that cannot be taken now: the desktop's bell, also told to assistive
// tools as a sound the window played, and to whoever listens here (a visual bell, the tests), as the bell itself
// may be switched off or have no speaker. Main thread.
class Bell : public QObject {
    Q_OBJECT
public:
    static Bell& shared();
    void ring(QWidget* window);

signals:
    void rang(QWidget* window);
};

} // namespace pt

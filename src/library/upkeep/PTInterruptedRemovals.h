#pragma once

#include <QString>

#include <functional>

// Ends, at launch, the removals that a killed process left half done, from their journals (PTRemovalJournal). The
// items, sets and groups a confirmed removal named go, the sets and groups whole with all they hold, as the removal
// would have taken them; then a recorded file goes when no item of its folder's set names it, a recorded set folder
// when no set is stored under its name. Other items the store still names stay (an item a move left in another
// set). The user is told in a notice what the launch finished. When the launch cannot store it, what the removal
// named stays for good, and the notice says so; only where the journal cannot be changed either (a read-only
// library) does a later launch finish it, and the notice says that instead.
class PTInterruptedRemovals {
public:
    static inline const QString FinishedTitle = QStringLiteral("Removal Finished");
    // %1: what went, as "1 set with 3463 icons", "2 sets and 1 group with 40 icons" or "120 icons".
    static inline const QString FinishedMessage =
        QStringLiteral("Pictern stopped before a removal had ended. It has been finished now: %1 went.");
    static inline const QString NotFinishedTitle = QStringLiteral("Removal Not Finished");
    static inline const QString NotFinishedMessage = QStringLiteral(
        "Pictern stopped before a removal had ended, and it could not be finished: %1 stayed in the library.");
    static inline const QString PostponedMessage =
        QStringLiteral("Pictern stopped before a removal had ended, and it could not be finished now: %1 will go "
                       "once Pictern can change the library.");

    // Reads the current library's journals now, so that removals started later are not touched, and removes on
    // a worker; `done` runs on the main queue when all is over (at once when there is nothing to end). Main
    // thread, with the library's store open.
    static void tidy(std::function<void()> done = nullptr);
};

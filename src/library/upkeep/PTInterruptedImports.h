#pragma once

#include <QString>

#include <functional>

// Tidies, at launch, what imports that never ended left in the library, from their journals: the files they
// copied into set folders that no item names (never a file a journal does not name), then the sets and groups
// they made that hold nothing; a set an import made for itself alone (a replacement's) goes with everything in it.
// What they stored with its set stays where it is. Files go once the store no longer names them (one no stored
// item names goes even when the tidy cannot be stored). The user is told once, by an alert, that an import (or a
// Copy To Set, which keeps the same journal) was interrupted and what the library keeps of it, an alert for each of
// the two when both were: when the tidy cannot be stored, the sets made for an import alone are kept with their
// icons for good, and said to be, or, where even the journals cannot be changed (a read-only library), the alert
// says a later launch tidies. A launch that told the user but could not store the tidy marks the journals told (in
// the user's settings where they cannot be changed): the launch that finishes it says nothing of them.
class PTInterruptedImports {
public:
    static inline const QString AlertMessage = QStringLiteral("An import was interrupted.");
    static inline const QString AlertMessageForSeveral = QStringLiteral("%1 imports were interrupted.");
    static inline const QString CopyAlertMessage = QStringLiteral("A copy of icons was interrupted.");
    static inline const QString CopyAlertMessageForSeveral = QStringLiteral("%1 copies of icons were interrupted.");
    static inline const QString KeptMessage = QStringLiteral("%1 in %2 were kept.");
    static inline const QString KeptOneMessage = QStringLiteral("%1 in %2 was kept.");
    static inline const QString NothingKeptMessage = QStringLiteral("No icons were kept.");
    static inline const QString NotTidiedMessage = QStringLiteral(
        "What it left in the library could not be tidied up now: Pictern tidies it once it can change the library.");
    // The names of the journals the user was told of that could not be marked so (a read-only library): a name is
    // unique, and the same wherever the package goes. A name goes once its tidy is finished.
    static inline const QString ToldJournalsKey = QStringLiteral("PTInterruptedImportsToldJournals");

    // Reads the current library's journals now, so that imports started later are not touched, and tidies on
    // a worker; `done` runs on the main queue when all is over (at once when there is nothing to tidy). Main
    // thread, with the library's store open.
    static void tidy(std::function<void()> done = nullptr);
    // Lists the journals there are at launch, before anything can import (the welcome window's starter set): the
    // launch's tidy() then takes only these, whatever has begun by its time. Main thread.
    static void noteJournalsAtLaunch();
};

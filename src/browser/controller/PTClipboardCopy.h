#pragma once

#include <QString>

class QMimeData;

// The user's copies to the clipboard: one that the clipboard did not take is said in the window, since the user
// would otherwise paste stale data, or nothing, without a word.
class PTClipboardCopy {
public:
    static inline const QString FailedMessage = QStringLiteral("Nothing was copied.");
    static inline const QString FailedInformativeText =
        QStringLiteral("The clipboard did not take the copy. Copy again; if it keeps failing, restart Pictern.");

    // Puts the data on the clipboard (taking ownership; null clears it). Where the clipboard did not take it, an
    // alert says so. Answers whether it took.
    static bool put(QMimeData* data);
};

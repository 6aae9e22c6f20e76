#pragma once

#include "platform/runtime/Error.h"

#include <QString>
#include <QVector>

// The library of a launch could not be opened: one alert says why (a full disk as a full disk, with the library's
// path) and offers a way on instead of an exit at every launch.
class PTLibraryOpenFailure {
public:
    enum class Answer { SwitchBack, ChooseAnother, CreateNew, Quit };
    static inline const QString MissingMessage = QStringLiteral("The Library could not be found.");

    // The alert's texts for the library's folder and the errors of the open (the store's first).
    static QString message(const QVector<pt::Error>& errors);
    static QString informativeText(const QString& libraryPath, const QVector<pt::Error>& errors);
    // Asks over no window, as the main window does not exist yet; "Switch Back" is offered only with the library
    // that was current before (empty: none).
    static Answer ask(const QString& libraryPath, const QVector<pt::Error>& errors, const QString& previousLibrary);
    // The settings name a library where nothing stands (moved or renamed by hand, on a disk that is not there): the
    // alert says where it was looked for, and a new, empty library is made there only when the user asks for one.
    static QString missingInformativeText(const QString& libraryPath);
    static Answer askWhenMissing(const QString& libraryPath, const QString& previousLibrary);

private:
    static Answer askWithTexts(const QString& message, const QString& informative, const QString& previousLibrary,
                               bool offersNew);
};

#pragma once

#include "platform/runtime/Error.h"

#include <QString>
#include <QVector>

// The library of a launch could not be opened: one alert says why (a full disk as a full disk, with the library's
// path) and offers a way on instead of an exit at every launch.
class PTLibraryOpenFailure {
public:
    enum class Answer { SwitchBack, ChooseAnother, Quit };

    // The alert's texts for the library's folder and the errors of the open (the store's first).
    static QString message(const QVector<pt::Error>& errors);
    static QString informativeText(const QString& libraryPath, const QVector<pt::Error>& errors);
    // Asks over no window, as the main window does not exist yet; "Switch Back" is offered only with the library
    // that was current before (empty: none).
    static Answer ask(const QString& libraryPath, const QVector<pt::Error>& errors, const QString& previousLibrary);
};

#pragma once

#include <QString>
#include <QStringList>

// The "relaunch" tool that starts the application again once this process has ended.
class PTRelaunchTool {
public:
    // Beside the executable (a build tree), else in ../libexec/pictern (an installed tree); empty when missing.
    static QString path();
    // Starts the tool detached with the application, the process id and the arguments the application is to be
    // started with; false when it could not start.
    static bool start(const QString& application, qint64 pid, const QStringList& arguments = {});
};

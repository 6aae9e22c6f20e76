#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace pt::test {

// A program of a test's own, run on an X display and driven one command a line on its standard input; it answers
// each command, and its start, with a line.
class ProbeProcess {
public:
    ProbeProcess(const QString& program, const QString& display, const QStringList& arguments = {});
    ~ProbeProcess();
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    // Sends the command (none: only reads) and answers the next line; empty when none came before the wait was
    // taken for a hang.
    std::string answer(const std::string& command = {});

private:
    QProcess process_;
};

} // namespace pt::test

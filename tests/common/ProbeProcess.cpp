/*
 * Starts the probe with DISPLAY set to the given display, forwards its standard error to the
 * test's, and reads its standard output a line at a time as answers to commands written to its
 * standard input.
 */
#include "ProbeProcess.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

namespace pt::test {

ProbeProcess::ProbeProcess(const QString& program, const QString& display, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, arguments);
}

ProbeProcess::~ProbeProcess()
{
    // Closing the probe's input is its signal to quit; a probe that has not ended within five
    // seconds is killed.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000))
        process_.kill();
}

std::string ProbeProcess::answer(const std::string& command)
{
    if (!command.empty())
        process_.write(QByteArray::fromStdString(command + '\n'));
    QDeadlineTimer deadline(HangMs);
    // Waits in 100 ms steps until a whole line is there, the hang deadline passes or the probe has
    // exited; readLine then gives an empty line if none came.
    while (!process_.canReadLine() && !deadline.hasExpired() && process_.state() != QProcess::NotRunning)
        process_.waitForReadyRead(100);
    return process_.readLine().trimmed().toStdString();
}

} // namespace pt::test

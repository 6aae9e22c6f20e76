/*
 * Reads standard input a line at a time whenever the notifier reports it readable and passes each
 * line, trimmed, to the handler.
 */
#include "ProbeCommands.h"

#include <QCoreApplication>

#include <cstdio>
#include <utility>

#include <unistd.h>

namespace pt::test {

ProbeCommands::ProbeCommands(std::function<void(const QString& command)> handle)
    : input_(STDIN_FILENO, QSocketNotifier::Read), handle_(std::move(handle))
{
    connect(&input_, &QSocketNotifier::activated, this, [this] {
        char line[256];
        // End of input or a read error quits the application; a line longer than 255 bytes arrives
        // in pieces.
        if (!std::fgets(line, sizeof line, stdin)) {
            QCoreApplication::quit();
            return;
        }
        handle_(QString::fromUtf8(line).trimmed());
    });
}

} // namespace pt::test

#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <functional>

namespace pt::test {

// The commands a probe program reads from its standard input, one a line: each is handed on trimmed as it comes;
// the application quits at the input's end.
class ProbeCommands : public QObject {
public:
    explicit ProbeCommands(std::function<void(const QString& command)> handle);

private:
    QSocketNotifier input_;
    std::function<void(const QString&)> handle_;
};

} // namespace pt::test

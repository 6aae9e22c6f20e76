#pragma once

#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

namespace pt::test {

// An X server of the test's own: an Xvfb on the first free display, up once it accepts clients, and on request a
// window manager on it (openbox, in a home of its own), up once it manages windows. Both end with the object.
class XvfbDisplay {
public:
    // Requests may carry up to largestRequestMB megabytes, where the server's default (16) is not wanted.
    explicit XvfbDisplay(const QSize& screen = QSize(640, 480), int largestRequestMB = 0);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N"; empty when Xvfb did not come up.
    QString display() const { return display_; }
    // Starts the window manager; false when it is missing or did not come up before the wait was taken for a hang.
    bool startWindowManager();

private:
    QProcess server_;
    QProcess manager_;
    QTemporaryDir home_;
    QString display_;
};

} // namespace pt::test

#include "AppProcessHome.h"
#include "LoopbackHTTPServer.h"
#include "TestSupport.h"


#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Quitting while a download's sheet is up (the server stalls, so the sheet stays) ends as any quit does: the
// download stops and its sheet goes with the window, so the next launch has no crash report to offer.
TEST(QuitDuringDownloadTest, AQuitWithTheDownloadSheetUpEndsWithoutACrash)
{
    LoopbackHTTPServer server([](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        // Declared, never sent.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        socket->flush();
    });
    AppProcessHome home;
    home.setPastTheFirstLaunches();

    QProcess app;
    app.setProcessEnvironment(home.environment());
    app.setProcessChannelMode(QProcess::MergedChannels);
    const QUrl request(QStringLiteral("pictern://download?url=")
                       + QString::fromLatin1(QUrl::toPercentEncoding(server.url(QStringLiteral("/set.zip")).toString())));
    app.start(QStringLiteral(PICTERN_APP_BINARY), {request.toString()});
    ASSERT_TRUE(app.waitForStarted());
    // The sheet is up before the request goes out.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !server.requests().isEmpty(); }))
        << "no download: " << app.readAll().toStdString();
    ASSERT_EQ(app.state(), QProcess::Running);
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return app.state() == QProcess::NotRunning; }));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << app.readAll().toStdString();
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(home.crashReports(), QStringList());
}

} // namespace

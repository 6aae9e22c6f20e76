#include "AppProcessHome.h"

#include "app/PTBuildInfo.h"
#include "app/PTSplashOnboardingController.h"
#include "app/welcome/PTSplashWhatsNewController.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The start-up benchmark reads these lines: the grid's first paint comes at once, the paint that shows the library
// only once the grid has been filled, and a process asked to stay goes on after both.
TEST(StartUpPaintTest, TheContentPaintFollowsTheFirstPaintAfterTheGridIsFilled)
{
    for (const QString& mode : {QStringLiteral("1"), QStringLiteral("stay")}) {
        SCOPED_TRACE(mode.toStdString());
        AppProcessHome home;
        home.setDefault(PTSplashOnboardingController::LaunchCountKey, 5);
        home.setDefault(PTSplashWhatsNewController::VersionKey, PTBuildInfo::version());
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("PICTERN_REPORT_FIRST_PAINT"), mode);
        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(PICTERN_APP_BINARY), {});
        QByteArray out;
        while (!out.contains("content-paint") && app.waitForReadyRead(20000))
            out += app.readAllStandardOutput();
        ASSERT_TRUE(out.contains("content-paint")) << out.toStdString();
        EXPECT_LT(out.indexOf("first-paint"), out.indexOf("content-paint")) << out.toStdString();
        if (mode == QStringLiteral("stay")) {
            EXPECT_FALSE(app.waitForFinished(500)) << "a process asked to stay went on";
            app.terminate();
        }
        ASSERT_TRUE(app.waitForFinished(20000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
    }
}

} // namespace

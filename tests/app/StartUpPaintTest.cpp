#include "AppProcessHome.h"
#include "TestSupport.h"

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
        while (!out.contains("content-paint") && app.waitForReadyRead(pt::test::HangMs))
            out += app.readAllStandardOutput();
        ASSERT_TRUE(out.contains("content-paint")) << out.toStdString();
        EXPECT_LT(out.indexOf("first-paint"), out.indexOf("content-paint")) << out.toStdString();
        if (mode == QStringLiteral("stay")) {
            EXPECT_FALSE(app.waitForFinished(500)) << "a process asked to stay went on";
            app.terminate();
        }
        ASSERT_TRUE(app.waitForFinished(pt::test::HangMs));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
    }
}

// The first window needs no PDF renderer, no image plug-in and no network: poppler (with NSS) is loaded when a PDF
// page is first drawn, libopenjp2 when a JPEG 2000 picture is first read, Qt's image plug-ins when a picture needs
// one, and QtNetwork (with Kerberos) by the network module at the first request, so that they do not delay the
// first paint.
TEST(StartUpPaintTest, TheFirstPaintComesBeforePDFImageAndNetworkLibrariesAreLoaded)
{
    AppProcessHome home;
    home.setDefault(PTSplashOnboardingController::LaunchCountKey, 5);
    home.setDefault(PTSplashWhatsNewController::VersionKey, PTBuildInfo::version());
    QProcess child;
    child.setProcessEnvironment(home.environment());
    child.start(QStringLiteral(PICTERN_FIRST_PAINT_CHILD), {});
    ASSERT_TRUE(child.waitForFinished(pt::test::HangMs));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const QStringList mapped = QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(mapped.filter(QStringLiteral("libQt6Widgets")).isEmpty()) << mapped.join(QLatin1Char('\n')).toStdString();
    for (const QString& late : {QStringLiteral("libpoppler"), QStringLiteral("libnss3"), QStringLiteral("libsmime3"),
                                QStringLiteral("libopenjp2"), QStringLiteral("/imageformats/"),
                                QStringLiteral("libQt6Network"), QStringLiteral("libgssapi_krb5"),
                                QStringLiteral("pictern-network")})
        EXPECT_TRUE(mapped.filter(late).isEmpty()) << late.toStdString() << " is loaded at the first paint";
}

} // namespace

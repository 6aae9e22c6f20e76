#include "ScenarioTest.h"

#include "BundleFixture.h"
#include "LoopbackHTTPServer.h"

#include "app/PTSplashOnboardingController.h"
#include "app/PTWindow.h"
#include "library/upkeep/PTInterruptedImports.h"
#include "library/upkeep/PTJournalFile.h"
#include "platform/runtime/Defaults.h"
#include "transfer/PTStarterSetDownloads.h"

#include <QApplication>
#include <QTcpSocket>

#include <memory>

namespace {

// A first launch: the welcome window comes up before the main window, and Return, the key a user presses to go
// on, is all it is answered with.
class WelcomeScenario : public ScenarioTest {
protected:
    void beforeLaunch() override
    {
        ASSERT_TRUE(PTSplashOnboardingController::requiresOnboarding()) << "not a first launch";
        answerNextModal([this](QWidget* welcome) {
            welcomeTitle = welcome->accessibleName();
            if (!waitFor([welcome] { return welcome->isActiveWindow(); })) {
                ADD_FAILURE() << "the welcome window has not the keys";
                return;
            }
            press(Qt::Key_Return);
            closedByReturn = waitFor([welcome] { return !welcome->isVisible(); });
        });
    }

    QString welcomeTitle;
    bool closedByReturn = false;
};

// Return presses the welcome window's Get Started, its default button, and the launch goes on to the main window.
TEST_F(WelcomeScenario, ReturnPressesGetStarted)
{
    EXPECT_EQ(welcomeTitle, QStringLiteral("Welcome to Pictern"));
    EXPECT_TRUE(closedByReturn) << "Return left the welcome window up";
    EXPECT_TRUE(window()->isVisible());
}

// A first launch on a build that offers a starter set: Get Started downloads it and imports it while the welcome
// window is up, and the main window follows once it is in.
class StarterSetScenario : public WelcomeScenario {
protected:
    void beforeLaunch() override
    {
        const QString bundle = pt::test::writeIconBundle(QDir::home().filePath(QStringLiteral("served")),
                                                         QStringLiteral("starter"), QStringLiteral("Starter"), 3);
        ASSERT_FALSE(bundle.isEmpty());
        const QByteArray zip = pt::test::zippedBundle(bundle);
        ASSERT_FALSE(zip.isEmpty());
        server = std::make_unique<LoopbackHTTPServer>(
            [zip](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
                socket->write(LoopbackHTTPServer::response(200, zip, {"Content-Type: application/zip"}));
                socket->disconnectFromHost();
            });
        pt::Defaults::standard().set(PTStarterSetDownloads::URLKey, server->url(QStringLiteral("/starter.zip")).toString());
        WelcomeScenario::beforeLaunch();
    }

    void TearDown() override
    {
        pt::Defaults::standard().remove(PTStarterSetDownloads::URLKey);
        WelcomeScenario::TearDown();
    }

    std::unique_ptr<LoopbackHTTPServer> server;
};

// The starter set's own import is no import a killed run left behind: once the launch's tidying has ended, the set
// is whole and no alert says an import was interrupted.
TEST_F(StarterSetScenario, TheStarterSetIsNoInterruptedImport)
{
    ASSERT_TRUE(closedByReturn) << "the welcome window stayed up";
    bool tidied = false;
    PTJournalFile::afterTidying([&tidied] { tidied = true; });
    ASSERT_TRUE(waitFor([&tidied] { return tidied; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(modals.contains(PTInterruptedImports::AlertMessage)) << modals.join(u'|').toStdString();
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Starter"),
                               {QStringLiteral("Icon 0"), QStringLiteral("Icon 1"), QStringLiteral("Icon 2")}));
}

} // namespace

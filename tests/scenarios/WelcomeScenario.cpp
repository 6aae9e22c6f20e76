#include "ScenarioTest.h"

#include "BundleFixture.h"
#include "LoopbackHTTPServer.h"

#include "app/PTSplashOnboardingController.h"
#include "app/PTWindow.h"
#include "library/upkeep/PTInterruptedImports.h"
#include "library/upkeep/PTJournalFile.h"
#include "platform/runtime/Defaults.h"
#include "platform/ui/SheetHost.h"
#include "transfer/PTStarterSetDownloads.h"

#include <QApplication>
#include <QPushButton>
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

// A first launch whose starter set is slow to come: the user cancels "Setting up your Library", and the welcome
// window closes without an alert: a cancel is no failure.
class StarterSetCancelScenario : public ScenarioTest {
protected:
    void beforeLaunch() override
    {
        ASSERT_TRUE(PTSplashOnboardingController::requiresOnboarding()) << "not a first launch";
        // A body far longer than what comes of it: the download goes on until it is cancelled.
        server = std::make_unique<LoopbackHTTPServer>([](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 100000000\r\n\r\nPK");
        });
        pt::Defaults::standard().set(PTStarterSetDownloads::URLKey, server->url(QStringLiteral("/starter.zip")).toString());
        answerNextModal([this](QWidget* welcome) {
            if (!waitFor([welcome] { return welcome->isActiveWindow(); })) {
                ADD_FAILURE() << "the welcome window has not the keys";
                return;
            }
            press(Qt::Key_Return);
            QPushButton* cancel = nullptr;
            if (!waitFor([&cancel, welcome] { return (cancel = cancelOfSetUp(welcome)) != nullptr; })) {
                ADD_FAILURE() << "no Cancel on the setting up of the library";
                return;
            }
            clickAsTheDesktopDoes(cancel);
            closed = waitFor([welcome] { return !welcome->isVisible(); });
        });
    }

    void TearDown() override
    {
        pt::Defaults::standard().remove(PTStarterSetDownloads::URLKey);
        ScenarioTest::TearDown();
    }

    // The Cancel button of the sheet on the window, once it shows.
    static QPushButton* cancelOfSetUp(QWidget* window)
    {
        QWidget* sheet = pt::SheetHost::attachedSheet(window);
        auto* cancel = sheet ? sheet->findChild<QPushButton*>() : nullptr;
        return cancel && cancel->isVisible() ? cancel : nullptr;
    }

    std::unique_ptr<LoopbackHTTPServer> server;
    bool closed = false;
};

TEST_F(StarterSetCancelScenario, CancellingTheStarterSetSaysNothing)
{
    EXPECT_TRUE(closed) << "the welcome window stayed up";
    QCoreApplication::processEvents();
    EXPECT_FALSE(modals.join(u'|').contains(QStringLiteral("could not be downloaded"))) << modals.join(u'|').toStdString();
    EXPECT_FALSE(modals.contains(QStringLiteral("No Starter Icons"))) << modals.join(u'|').toStdString();
    EXPECT_TRUE(window()->isVisible());
}

} // namespace

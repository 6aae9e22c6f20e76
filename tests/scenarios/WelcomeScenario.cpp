#include "ScenarioTest.h"

#include "BundleFixture.h"
#include "LoopbackHTTPServer.h"

#include "app/PTSplashOnboardingController.h"
#include "app/PTWindow.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PTImportJournal.h"
#include "library/upkeep/PTInterruptedImports.h"
#include "library/upkeep/PTJournalFile.h"
#include "platform/runtime/Defaults.h"
#include "transfer/PTStarterSetDownloads.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

#include <memory>
#include <utility>

#include <unistd.h>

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
            beforeGettingStarted();
            press(Qt::Key_Return);
            closedByReturn = waitFor([welcome] { return !welcome->isVisible(); });
        });
    }

    // While the welcome window is up, the launch's set-up done.
    virtual void beforeGettingStarted() {}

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

// The application's starter set, whose import journal is held in place from the moment the import reports its end
// (the journal goes only once the import's last save is stored, a few turns later) until the scenario lets it go:
// the launch's tidy, which follows the welcome window, finds it as it would an import still under way.
class HeldJournalStarterSet : public PTStarterSetDownloads {
public:
    explicit HeldJournalStarterSet(std::shared_ptr<PTStarterSetDownloads> real) : real_(std::move(real)) {}

    void downloadStarterSet(const QUrl& url, Progress progress, Completion completion) override
    {
        real_->downloadStarterSet(url, std::move(progress), [this, completion = std::move(completion)](bool imported) {
            // A second name for each journal keeps it where the tidy lists journals.
            const QDir journals(QDir(PTLibraryController::currentLibrary()->path()).filePath(PTImportJournal::FolderName));
            for (const QString& name : journals.entryList({QStringLiteral("*.") + PTImportJournal::Extension}, QDir::Files)) {
                const QString held = journals.filePath(QStringLiteral("held-") + name);
                if (::link(QFile::encodeName(journals.filePath(name)).constData(), QFile::encodeName(held).constData()) == 0)
                    held_ << held;
            }
            completion(imported);
        });
    }
    void cancel() override { real_->cancel(); }
    // Lets the journals go, as the import would have; how many were held.
    qsizetype release()
    {
        for (const QString& held : held_)
            QFile::remove(held);
        return std::exchange(held_, {}).size();
    }
    const std::shared_ptr<PTStarterSetDownloads>& real() const { return real_; }

private:
    std::shared_ptr<PTStarterSetDownloads> real_;
    QStringList held_;
};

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

    void beforeGettingStarted() override
    {
        starterSet = std::make_shared<HeldJournalStarterSet>(PTStarterSetDownloads::installed());
        PTStarterSetDownloads::install(starterSet);
    }

    void TearDown() override
    {
        if (starterSet) {
            starterSet->release();
            PTStarterSetDownloads::install(starterSet->real());
        }
        pt::Defaults::standard().remove(PTStarterSetDownloads::URLKey);
        WelcomeScenario::TearDown();
    }

    std::unique_ptr<LoopbackHTTPServer> server;
    std::shared_ptr<HeldJournalStarterSet> starterSet;
};

// The starter set's own import is no import a killed run left behind, even when its journal is still there as the
// launch's tidy begins: once the tidying has ended, the set is whole and no alert says an import was interrupted.
TEST_F(StarterSetScenario, TheStarterSetIsNoInterruptedImport)
{
    ASSERT_TRUE(closedByReturn) << "the welcome window stayed up";
    bool tidied = false;
    PTJournalFile::afterTidying([&tidied] { tidied = true; });
    ASSERT_TRUE(waitFor([&tidied] { return tidied; }));
    EXPECT_GT(starterSet->release(), 0) << "no journal was held for the tidy to find";
    QCoreApplication::processEvents();
    // Of any count: a tidy that took the starter set's journal beside another would say "2 imports were interrupted.".
    const QStringList around = PTInterruptedImports::AlertMessageForSeveral.split(QStringLiteral("%1"));
    const QRegularExpression interrupted(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(around.first()) + QStringLiteral("\\d+") + QRegularExpression::escape(around.last())));
    for (const QString& modal : std::as_const(modals))
        EXPECT_FALSE(modal == PTInterruptedImports::AlertMessage || interrupted.match(modal).hasMatch())
            << modals.join(u'|').toStdString();
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Starter"),
                               {QStringLiteral("Icon 0"), QStringLiteral("Icon 1"), QStringLiteral("Icon 2")}));
}

} // namespace

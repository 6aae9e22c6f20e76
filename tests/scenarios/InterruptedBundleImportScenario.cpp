// A bundle import killed in the middle of copying, and the launch that follows: the library on disk holds the
// whole icons in their set, or nothing, and no file or set besides; the window says what was kept. A quit typed
// before that alert came is kept until it is answered.
#include "ScenarioTest.h"

#include "BundleFixture.h"
#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "ui/PTMainWindow.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

constexpr int BundleIcons = 600;

class InterruptedBundleImportScenario : public ScenarioTest {
protected:
    // The library as a killed `pictern many.pictern` left it: the import is killed as it stores the icon a third
    // of the way through.
    void beforeLaunch() override
    {
        const QString library = libraryToLaunch();
        ASSERT_FALSE(library.isEmpty());
        const QString bundle = pt::test::writeIconBundle(source.path(), QStringLiteral("many"), QStringLiteral("Many"),
                                                         BundleIcons);
        ASSERT_FALSE(bundle.isEmpty());

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral(PICTERN_BUNDLE_IMPORT_CHILD),
                    {library, bundle, QStringLiteral("stored:%1").arg(BundleIcons / 3)});
        ASSERT_TRUE(child.waitForFinished(pt::test::HangMs));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
        noteLaunchAlert(alert, QStringLiteral("OK"), [this] {
            if (QWidget* main = PTMainWindow(); quitTypedBeforeTheAlert && main) {
                // Typed in the main window while the launch kept Pictern busy: the desktop delivers it to that window
                // only now, with the alert up and blocking it.
                QTest::keyClick(main->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
                quitsWhileTheAlertWasUp = quitsEnded() - quitsBefore;
            }
        });
    }

    QTemporaryDir source;
    QString alert;
    bool quitTypedBeforeTheAlert = false;
    int quitsBefore = quitsEnded();
    int quitsWhileTheAlertWasUp = -1;
};

class QuitBeforeTheLaunchAlertScenario : public InterruptedBundleImportScenario {
protected:
    QuitBeforeTheLaunchAlertScenario() { quitTypedBeforeTheAlert = true; }
};

TEST_F(InterruptedBundleImportScenario, TheLaunchAfterAKilledBundleImportKeepsWholeIconsAndSaysSo)
{
    ASSERT_TRUE(waitFor([this] { return !alert.isEmpty(); })) << "no alert at launch";

    // On disk: every icon in its set with its file, no other file, no set without icons but Miscellaneous.
    EXPECT_EQ(storeColumnOnDisk(QStringLiteral("SELECT count(*) FROM PTItem WHERE collection IS NULL")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(storeColumnOnDisk(QStringLiteral("SELECT name FROM PTCollection WHERE type IS NOT 1 AND pk NOT IN "
                                               "(SELECT collection FROM PTItem WHERE collection IS NOT NULL)")),
              QStringList());
    const QStringList many = setOnDisk(QStringLiteral("Many"));
    const qsizetype kept = many == QStringList{QStringLiteral("no set Many")} ? 0 : many.size();
    EXPECT_EQ(many.filter(QStringLiteral("(no file)")), QStringList());
    EXPECT_EQ(many.filter(QStringLiteral("+ ")), QStringList());
    qsizetype files = 0;
    for (QDirIterator it(PTLibraryController::currentLibrary()->locationByAppendingPath(
                             PTLibraryController::SetsFolderName, false),
                         QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext(); it.next())
        ++files;
    EXPECT_EQ(files, kept);
    EXPECT_LT(kept, BundleIcons);

    // The window says what was kept, and shows it.
    const QString keptText = kept == 0 ? QStringLiteral("No icons were kept.")
                                       : QStringLiteral("%1 icons in 1 set were kept.").arg(kept);
    EXPECT_EQ(alert, QStringLiteral("An import was interrupted. | ") + keptText);
    EXPECT_EQ(sourceListTitles().count(QStringLiteral("Many")), kept == 0 ? 0 : 1);
    if (kept > 0) {
        clickSourceListRow(QStringLiteral("Many"));
        EXPECT_TRUE(waitFor([&] { return gridItems().size() == kept; }))
            << "the grid shows " << gridItems().size() << " of " << kept;
    }
}

// Ctrl+Q typed before the launch's alert came is neither lost nor taken as an answer: the alert stays until it is
// answered, and then Pictern quits.
TEST_F(QuitBeforeTheLaunchAlertScenario, TheQuitGoesOnOnceTheAlertIsAnswered)
{
    ASSERT_TRUE(waitFor([this] { return !alert.isEmpty(); })) << "no alert at launch";
    EXPECT_EQ(quitsWhileTheAlertWasUp, 0) << "the quit did not wait for the alert's answer";
    EXPECT_TRUE(waitFor([this] { return quitsEnded() > quitsBefore; })) << "the quit typed before the alert was lost";
}

} // namespace

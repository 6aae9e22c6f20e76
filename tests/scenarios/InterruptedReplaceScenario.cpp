// A replacement of an icon's file killed as it stores itself, and the launch that follows: the library holds the
// set as it was, with no temporary set and no file that no icon names, and the launch's words match the window.
#include "ScenarioTest.h"

#include "ShapesLibrary.h"
#include "TestSupport.h"
#include "app/PTAppDelegate.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PTImportJournal.h"
#include "library/upkeep/PTJournalFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <csignal>
#include <unistd.h>

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class InterruptedReplaceScenario : public ScenarioTest {
protected:
    // The library as a Replace… of Circle killed in its save leaves it: the new file moved into the set's folder,
    // the temporary set and its icon still stored.
    void beforeLaunch() override
    {
        library = QDir(PTLibraryController::defaultBaseDirectory()).filePath(PTLibraryController::defaultName());
        ASSERT_TRUE(pt::test::writeShapesLibrary(library));
        const QString disc = source.filePath(QStringLiteral("disc.svg"));
        QFile file(disc);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><circle cx=\"8\" cy=\"8\" "
                   "r=\"6\"/></svg>\n");
        file.close();

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral(PICTERN_REPLACE_CHILD),
                    {library, QStringLiteral("Shapes"), QStringLiteral("Circle"), QStringLiteral("moved"), disc});
        ASSERT_TRUE(child.waitForFinished(pt::test::HangMs));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
        beforeTheLaunchsTidy();
        noteLaunchAlert(alert, QStringLiteral("OK"), [this] { whileTheAlertIsUp(); });
    }
    virtual void beforeTheLaunchsTidy() {}
    virtual void whileTheAlertIsUp() {}

    // The names of the files below the package's sets folder, sorted.
    QStringList filesInSets() const
    {
        QStringList files;
        for (QDirIterator it(QDir(library).filePath(PTLibraryController::SetsFolderName), QDir::Files | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            files << QDir(library).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    QTemporaryDir source;
    QString library;
    QString alert;
};

TEST_F(InterruptedReplaceScenario, TheLaunchLeavesTheSetAsItWasAndSaysNothingWasKept)
{
    ASSERT_TRUE(waitFor([this] { return !alert.isEmpty(); })) << "no alert at launch";
    EXPECT_EQ(alert, QStringLiteral("An import was interrupted. | No icons were kept."));

    // On disk: the set's icons with their files, no file besides, no other set.
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Shapes"),
                               {QStringLiteral("Circle"), QStringLiteral("Square"), QStringLiteral("Triangle")}));
    // The Miscellaneous set, which every library keeps, is stored with the licences a new library is seeded with.
    EXPECT_EQ(storeColumnOnDisk(QStringLiteral("SELECT name FROM PTCollection WHERE type IS NOT 1")),
              QStringList{QStringLiteral("Shapes")});
    EXPECT_EQ(filesInSets(), (QStringList{QStringLiteral("Sets/shapes/Circle.svg"), QStringLiteral("Sets/shapes/Square.svg"),
                                          QStringLiteral("Sets/shapes/Triangle.svg")}));
    EXPECT_EQ(contentsOf(QDir(library).filePath(QStringLiteral("Sets/shapes/Circle.svg"))),
              contentsOf(pt::test::fixturePath(QStringLiteral("shapes/circle.svg"))));

    // In the window: the set alone, with its three icons.
    EXPECT_EQ(sourceListTitles().filter(QStringLiteral("Untitled")), QStringList());
    clickSourceListRow(QStringLiteral("Shapes"));
    EXPECT_TRUE(waitFor([this] { return gridItemNames().size() == 3; }))
        << gridItemNames().join(u',').toStdString();
    EXPECT_EQ(gridItemNames().filter(QStringLiteral("Invalid")), QStringList());
}

// The launch's tidy cannot be stored: the store refuses to delete sets.
class UnstoredTidyScenario : public InterruptedReplaceScenario {
protected:
    void beforeTheLaunchsTidy() override
    {
        changeStore("CREATE TRIGGER refuse BEFORE DELETE ON PTCollection BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }

    void changeStore(const char* sql)
    {
        sqlite3* db = nullptr;
        const QByteArray store = QFile::encodeName(QDir(library).filePath(PTLibraryController::StoreFileName));
        ASSERT_EQ(sqlite3_open(store.constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
};

// What the alert says is what the window shows: the set the replacement made for itself stays with its icon, which
// keeps its file; Circle keeps its own, and no file lies in the package that no icon names.
TEST_F(UnstoredTidyScenario, TheAlertSaysWhatTheLibraryKeeps)
{
    ASSERT_TRUE(waitFor([this] { return !alert.isEmpty(); })) << "no alert at launch";
    EXPECT_EQ(alert, QStringLiteral("An import was interrupted. | 1 icon in 1 set was kept."));
    EXPECT_EQ(storeColumnOnDisk(QStringLiteral("SELECT count(*) FROM PTCollection WHERE type IS NOT 1")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(storeColumnOnDisk(QStringLiteral("SELECT count(*) FROM PTItem JOIN PTCollection ON PTItem.collection = "
                                               "PTCollection.pk WHERE PTCollection.name IS NOT 'Shapes'")),
              QStringList{QStringLiteral("1")});
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Shapes"),
                               {QStringLiteral("Circle"), QStringLiteral("Square"), QStringLiteral("Triangle")}));
    // Every icon with its file, and no file besides.
    EXPECT_EQ(filesInSets(),
              storeColumnOnDisk(QStringLiteral("SELECT 'Sets/' || PTCollection.identifier || '/' || PTItem.newFileName "
                                               "FROM PTItem JOIN PTCollection ON PTItem.collection = PTCollection.pk "
                                               "ORDER BY 1")));
    // The set the replacement made for itself has no name of its own: the list shows it as untitled.
    ASSERT_TRUE(sourceListTitles().contains(QStringLiteral("Untitled Set")))
        << sourceListTitles().join(u'|').toStdString();
    clickSourceListRow(QStringLiteral("Untitled Set"));
    EXPECT_TRUE(waitFor([this] { return gridItemNames().size() == 1; })) << gridItemNames().join(u',').toStdString();

    // The next launch, with a store that takes the tidy, finishes it and tells the user nothing they were told.
    changeStore("DROP TRIGGER refuse");
    modals.clear();
    relaunch();
    ASSERT_TRUE(waitFor([this] { return !PTJournalFile::isTidying() && PTImportJournal::journalsIn(library).isEmpty(); }))
        << "the relaunch left the import's journal";
    EXPECT_EQ(modals, QStringList()) << modals.join(u'|').toStdString();
    EXPECT_EQ(filesInSets(),
              storeColumnOnDisk(QStringLiteral("SELECT 'Sets/' || PTCollection.identifier || '/' || PTItem.newFileName "
                                               "FROM PTItem JOIN PTCollection ON PTItem.collection = PTCollection.pk "
                                               "ORDER BY 1")));
}

// SIGTERM, as the session sends it, while the launch's alert is up.
class SignalDuringTheAlertScenario : public InterruptedReplaceScenario {
protected:
    void whileTheAlertIsUp() override
    {
        PTAppDelegate::shared()->watchTerminationSignals();
        const int before = quitsEnded();
        ::kill(::getpid(), SIGTERM);
        // The removals' tidy of the same launch may still hold the quit for its work: the quit waits for that,
        // never for the click.
        endedWhileUp = waitFor([before] { return quitsEnded() > before; });
    }

    bool endedWhileUp = false;
};

// A quit nobody typed ends without a click: the launch's tidy held the quit for its work, never for its alert.
TEST_F(SignalDuringTheAlertScenario, AQuitTheSessionAsksForEndsWithoutAClick)
{
    ASSERT_TRUE(waitFor([this] { return !alert.isEmpty(); })) << "no alert at launch";
    EXPECT_TRUE(endedWhileUp) << "the quit waited for the alert to be answered";
}

} // namespace

// A set's delete killed half way through its icons, and the launch that follows: the set does not come back with
// what was left of it; the launch finishes the delete and the window says so. So it does for a delete of all the
// set's icons chosen in the grid.
#include "ScenarioTest.h"

#include "BundleFixture.h"
#include "TestSupport.h"
#include "app/PTNotice.h"
#include "app/PTNoticeController.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PTInterruptedRemovals.h"
#include "library/upkeep/PTRemovalJournal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>

namespace {

constexpr int SetIcons = 600;

class InterruptedSetDeleteScenario : public ScenarioTest {
protected:
    // The library as a killed delete left it: a set of SetIcons icons imported whole, then deleted in saves of one
    // icon each, killed once some of them were out of the store file and before the rest were.
    void beforeLaunch() override
    {
        const QString library = libraryToLaunch();
        ASSERT_FALSE(library.isEmpty());
        const QString bundle = pt::test::writeIconBundle(source.path(), QStringLiteral("many"), QStringLiteral("Many"),
                                                         SetIcons);
        ASSERT_FALSE(bundle.isEmpty());
        run(PICTERN_BUNDLE_IMPORT_CHILD, {library, bundle, QStringLiteral("never")}, QProcess::NormalExit);
        const QString store = QDir(library).filePath(PTLibraryController::StoreFileName);
        setFolder = QDir(library).filePath(PTLibraryController::SetsFolderName + u'/'
                                           + column(store, "SELECT identifier FROM PTCollection WHERE name = 'Many'"));
        ASSERT_TRUE(QFileInfo(setFolder).isDir()) << setFolder.toStdString();
        run(PICTERN_REMOVAL_CHILD,
            {library, removed(), QStringLiteral("after:1"), QStringLiteral("0")},
            QProcess::CrashExit);
        ASSERT_FALSE(PTRemovalJournal::journalsIn(library).isEmpty());
        left = column(store, "SELECT count(*) FROM PTItem").toInt();
        ASSERT_GT(left, 0);
        ASSERT_LT(left, SetIcons);
        beforeTheLaunchsTidy(store);
        // Read while the launch finishes the delete: its notice comes before the main window does.
        answerNextModal([title = noticeTitle()](QWidget* welcome) {
            EXPECT_TRUE(waitFor([title] {
                const QVector<PTNotice*> notices = PTNoticeController::sharedController().notices();
                return std::any_of(notices.cbegin(), notices.cend(), [title](const PTNotice* notice) {
                    return notice->title() == title;
                });
            })) << "no notice while the welcome window was up";
            welcome->close();
        });
    }

    // What the killed delete took, as the removal child names it.
    virtual QString removed() const { return QStringLiteral("Many"); }
    virtual void beforeTheLaunchsTidy(const QString& /*store*/) {}
    virtual QString noticeTitle() const { return PTInterruptedRemovals::FinishedTitle; }

    // The first column of the query's first row, read from the store file through a connection of its own.
    static QString column(const QString& store, const char* sql)
    {
        sqlite3* db = nullptr;
        QString value;
        if (sqlite3_open_v2(store.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
                value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return value;
    }

    static void run(const char* program, const QStringList& arguments, QProcess::ExitStatus status)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QString::fromUtf8(program), arguments);
        ASSERT_TRUE(child.waitForFinished(pt::test::HangMs));
        ASSERT_EQ(child.exitStatus(), status) << program << " exit code " << child.exitCode();
    }

    // The files under the sets folder, and the folder of the deleted set if it is there.
    QStringList leftOfTheSet() const
    {
        QStringList entries;
        for (QDirIterator it(QFileInfo(setFolder).path(), QDir::Files | QDir::System | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            entries << it.next();
        if (QFileInfo::exists(setFolder))
            entries << setFolder;
        return entries;
    }

    QTemporaryDir source;
    // The icons the killed delete left in the store, and the set's folder.
    int left = 0;
    QString setFolder;
};

// The launch's welcome window is up while the launch finishes the delete, as after an update: the window says what
// went once it shows. The files go after the store no longer names them, and after the notice.
TEST_F(InterruptedSetDeleteScenario, TheLaunchAfterASetsDeleteWasCutShortFinishesItAndSaysSo)
{
    const QString told = PTInterruptedRemovals::FinishedMessage.arg(
        QStringLiteral("1 set with %1 icons").arg(left));
    EXPECT_TRUE(waitFor([&] { return shownNotices().contains(told); }))
        << "shown: " << shownNotices().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shownNotices().contains(PTInterruptedRemovals::FinishedTitle));
    EXPECT_FALSE(sourceListTitles().contains(QStringLiteral("Many")));
    EXPECT_EQ(setOnDisk(QStringLiteral("Many")), QStringList{QStringLiteral("no set Many")});
    EXPECT_EQ(storeColumnOnDisk(QStringLiteral("SELECT count(*) FROM PTItem")), QStringList{QStringLiteral("0")});
    const QString library = PTLibraryController::currentLibrary()->path();
    EXPECT_TRUE(waitFor([&] { return leftOfTheSet().isEmpty() && PTRemovalJournal::journalsIn(library).isEmpty(); }))
        << leftOfTheSet().join(QStringLiteral(", ")).toStdString();
}

// The launch cannot store its finish of the delete: the store refuses to delete icons.
class UnstoredSetDeleteScenario : public InterruptedSetDeleteScenario {
protected:
    void beforeTheLaunchsTidy(const QString& store) override
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(store).constData(), &db), SQLITE_OK);
        const char* refuse = "CREATE TRIGGER refuse BEFORE DELETE ON PTItem BEGIN SELECT RAISE(ABORT, 'refused'); END";
        EXPECT_EQ(sqlite3_exec(db, refuse, nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    QString noticeTitle() const override { return PTInterruptedRemovals::NotFinishedTitle; }
};

// The window says the set stayed, shows it with its icons, each with its file, and no journal names it for a later
// launch to take.
TEST_F(UnstoredSetDeleteScenario, TheLaunchSaysTheSetStayedAndItStays)
{
    const QString told = PTInterruptedRemovals::NotFinishedMessage.arg(QStringLiteral("1 set with %1 icons").arg(left));
    EXPECT_TRUE(waitFor([&] { return shownNotices().contains(told); }))
        << "shown: " << shownNotices().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(sourceListTitles().contains(QStringLiteral("Many")));
    EXPECT_EQ(storeColumnOnDisk(QStringLiteral("SELECT count(*) FROM PTItem")), QStringList{QString::number(left)});
    EXPECT_EQ(setOnDisk(QStringLiteral("Many")).filter(QStringLiteral("(no file)")), QStringList());
    const QString library = PTLibraryController::currentLibrary()->path();
    for (const QString& journal : PTRemovalJournal::journalsIn(library)) {
        const std::optional<PTRemovalJournal::Entries> entries = PTRemovalJournal::read(journal, library);
        ASSERT_TRUE(entries);
        EXPECT_EQ(entries->wholeSets, QStringList()) << "a later launch would take the set";
    }
}

// The icons of the set, chosen in the grid (Ctrl+A) and deleted.
class InterruptedIconsDeleteScenario : public InterruptedSetDeleteScenario {
protected:
    QString removed() const override { return QStringLiteral("icons of Many"); }
};

// None of the chosen icons comes back, the window says how many the launch took out, and the set stays, empty.
TEST_F(InterruptedIconsDeleteScenario, TheLaunchAfterADeleteOfChosenIconsWasCutShortFinishesItAndSaysSo)
{
    const QString told = PTInterruptedRemovals::FinishedMessage.arg(QStringLiteral("%1 icons").arg(left));
    EXPECT_TRUE(waitFor([&] { return shownNotices().contains(told); }))
        << "shown: " << shownNotices().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(storeColumnOnDisk(QStringLiteral("SELECT count(*) FROM PTItem")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(setOnDisk(QStringLiteral("Many")), QStringList());
    clickSourceListRow(QStringLiteral("Many"));
    EXPECT_TRUE(waitFor([this] { return gridItemNames().isEmpty(); })) << gridItemNames().size() << " icons shown";
    const QString library = PTLibraryController::currentLibrary()->path();
    EXPECT_TRUE(waitFor([&] {
        return QDir(setFolder).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
            && PTRemovalJournal::journalsIn(library).isEmpty();
    })) << leftOfTheSet().join(QStringLiteral(", ")).toStdString();
}

} // namespace

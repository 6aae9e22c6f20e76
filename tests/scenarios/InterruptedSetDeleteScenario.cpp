// A set's delete killed half way through its icons, and the launch that follows: the set does not come back with
// what was left of it; the launch finishes the delete and the window says so.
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
            {library, QStringLiteral("Many"), QStringLiteral("after:1"), QStringLiteral("0")},
            QProcess::CrashExit);
        ASSERT_FALSE(PTRemovalJournal::journalsIn(library).isEmpty());
        left = column(store, "SELECT count(*) FROM PTItem").toInt();
        ASSERT_GT(left, 0);
        ASSERT_LT(left, SetIcons);
        // Read while the launch finishes the delete: its notice comes before the main window does.
        answerNextModal([](QWidget* welcome) {
            EXPECT_TRUE(waitFor([] {
                const QVector<PTNotice*> notices = PTNoticeController::sharedController().notices();
                return std::any_of(notices.cbegin(), notices.cend(), [](const PTNotice* notice) {
                    return notice->title() == PTInterruptedRemovals::FinishedTitle;
                });
            })) << "no notice while the welcome window was up";
            welcome->close();
        });
    }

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

} // namespace

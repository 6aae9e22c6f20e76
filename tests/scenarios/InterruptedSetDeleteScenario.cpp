// A set's delete killed half way through its icons, and the launch that follows: the set does not come back with
// what was left of it; the launch finishes the delete and the window says so.
#include "ScenarioTest.h"

#include "BundleFixture.h"
#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PTInterruptedRemovals.h"
#include "library/upkeep/PTRemovalJournal.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

constexpr int SetIcons = 600;
constexpr int StoredBeforeTheKill = 250;

class InterruptedSetDeleteScenario : public ScenarioTest {
protected:
    // The library as a killed delete left it: a set of SetIcons icons imported whole, then deleted in saves of one
    // icon each, killed once StoredBeforeTheKill of them were out of the store.
    void beforeLaunch() override
    {
        const QString library =
            QDir(PTLibraryController::defaultBaseDirectory()).filePath(PTLibraryController::defaultName());
        ASSERT_TRUE(QDir().mkpath(library));
        const QString bundle = pt::test::writeIconBundle(source.path(), QStringLiteral("many"), QStringLiteral("Many"),
                                                         SetIcons);
        ASSERT_FALSE(bundle.isEmpty());
        run(PICTERN_BUNDLE_IMPORT_CHILD, {library, bundle, QStringLiteral("never")}, QProcess::NormalExit);
        run(PICTERN_REMOVAL_CHILD,
            {library, QStringLiteral("Many"), QStringLiteral("stored:%1").arg(StoredBeforeTheKill), QStringLiteral("0")},
            QProcess::CrashExit);
        ASSERT_FALSE(PTRemovalJournal::journalsIn(library).isEmpty());
        left = iconsIn(QDir(library).filePath(PTLibraryController::StoreFileName));
        ASSERT_GT(left, 0);
        ASSERT_LE(left, SetIcons - StoredBeforeTheKill);
    }

    // How many icons the store file holds, read through a connection of its own.
    static int iconsIn(const QString& store)
    {
        sqlite3* db = nullptr;
        int count = -1;
        if (sqlite3_open_v2(store.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM PTItem", -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                count = sqlite3_column_int(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return count;
    }

    static void run(const char* program, const QStringList& arguments, QProcess::ExitStatus status)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QString::fromUtf8(program), arguments);
        ASSERT_TRUE(child.waitForFinished(pt::test::HangMs));
        ASSERT_EQ(child.exitStatus(), status) << program << " exit code " << child.exitCode();
    }

    QTemporaryDir source;
    // The icons the killed delete left in the store.
    int left = 0;
};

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
    // The files go after the store no longer names them, and after the notice.
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    const auto left = [library] {
        QStringList entries;
        for (QDirIterator it(library->locationByAppendingPath(PTLibraryController::SetsFolderName, false),
                             QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext();)
            entries << it.next();
        return entries;
    };
    EXPECT_TRUE(waitFor([&] { return left().isEmpty() && PTRemovalJournal::journalsIn(library->path()).isEmpty(); }))
        << left().join(QStringLiteral(", ")).toStdString();
}

} // namespace

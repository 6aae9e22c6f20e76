// A move of the library killed at each of its steps: the settings never name a place where the package does not
// stand, the next launch opens the library where it stands, whole, and what the move made half (a copy to another
// file system, the original half removed) goes at that launch, or is said with where it lies.
#include "library/PTLibraryController.h"
#include "platform/runtime/Defaults.h"

#include "ScratchMount.h"
#include "StoreTestSupport.h"
#include "TestSupport.h"
#include "UpkeepTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class InterruptedMove : public pt::test::UpkeepTest {
protected:
    // A library in the base folder with files in a few set folders, the settings naming it, as a launch leaves it.
    QString makeLibrary()
    {
        PTLibraryController* library = makeCurrentLibrary(5);
        for (int set = 1; set <= 4; ++set)
            for (int item = 0; item < 3; ++item)
                pt::test::writeFile(library->locationByAppendingPath(
                                        QStringLiteral("Sets/SET-%1/item-%2.svg").arg(set).arg(item), false),
                                    "<svg/>");
        const QString path = library->path();
        PTLibraryController::setCurrentLibrary(nullptr);
        pt::Defaults::standard().synchronize();
        return path;
    }

    // Moves the package in a process of its own, killed at the point, and reads the settings it left.
    void moveInChild(const QString& package, const QString& destination, const QString& point)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(PICTERN_MOVE_CHILD),
                    {package, destination, pt::Defaults::standard().storagePath(), point});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForFinished(pt::test::HangMs));
        EXPECT_EQ(child.exitStatus(), point == "never" ? QProcess::NormalExit : QProcess::CrashExit)
            << "exit code " << child.exitCode();
        pt::Defaults::useStorageFile(pt::Defaults::standard().storagePath());
    }

    // What lies in the folder beside the library, were it stands there.
    static QStringList leftIn(const QString& folder, const QString& library)
    {
        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        left.removeAll(QFileInfo(library).fileName());
        return left;
    }
};

TEST_F(InterruptedMove, TheNextLaunchOpensTheLibraryWhereItStandsAndRemovesWhatTheMoveLeftHalfMade)
{
    const QString disk = home.filePath("Other Disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    const pt::test::ScratchMount otherDisk = pt::test::ScratchMount::smallDisk(disk, qint64(64) << 20);
    const struct {
        const char* point;
        // The destination lies on another file system: the move copies the package.
        bool copies;
        // The settings name the moved package at the kill, and the next launch opens it.
        bool storedMoved;
        bool openedMoved;
    } cases[] = {
        {"renaming", false, false, false},
        {"never", false, true, true},
        {"copying:4", true, false, false},
        {"removing", true, false, true},
        {"never", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.point) + (c.copies ? " to another file system" : ""));
        if (c.copies && !otherDisk.ok())
            GTEST_SKIP() << otherDisk.error().toStdString();
        const QString package = makeLibrary();
        const QString destination = QDir(c.copies ? disk : home.filePath("Elsewhere")).filePath("Moved.ptlibrary");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(destination).path()));

        moveInChild(package, destination, c.point);
        EXPECT_EQ(pt::Defaults::standard().stringForKey(PTLibraryController::PathKey),
                  c.storedMoved ? destination : package)
            << "the settings name a place where the library does not stand whole";

        // The next launch.
        PTLibraryController::settleMove();
        const QString opened = PTLibraryController::location();
        EXPECT_EQ(opened, c.openedMoved ? destination : package);
        EXPECT_EQ(pt::test::queryStore(QDir(opened).filePath(PTLibraryController::StoreFileName),
                                       "SELECT count(*) FROM PTItem"),
                  "5");
        EXPECT_TRUE(QFileInfo::exists(QDir(opened).filePath("Sets/SET-4/item-2.svg")));
        EXPECT_FALSE(QFileInfo::exists(c.openedMoved ? package : destination)) << "the library stands in both places";
        ASSERT_TRUE(pt::test::settleWorkers());
        EXPECT_EQ(leftIn(QFileInfo(destination).path(), destination), QStringList())
            << "half a copy stays beside the destination";
        EXPECT_EQ(leftIn(QFileInfo(package).path(), package), QStringList()) << "half the original stays beside its place";
        EXPECT_EQ(shell->notices, QStringList());

        QDir(package).removeRecursively();
        QDir(destination).removeRecursively();
    }
}

// What the launch cannot remove (the other disk is read-only now) is said, with where it lies, and revealed on a
// click.
TEST_F(InterruptedMove, WhatTheNextLaunchCannotRemoveIsSaidWithWhereItLies)
{
    const QString disk = home.filePath("Other Disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    const pt::test::ScratchMount otherDisk = pt::test::ScratchMount::smallDisk(disk, qint64(64) << 20);
    if (!otherDisk.ok())
        GTEST_SKIP() << otherDisk.error().toStdString();
    const QString package = makeLibrary();
    moveInChild(package, QDir(disk).filePath("Moved.ptlibrary"), "copying:4");
    const QStringList left = leftIn(disk, {});
    ASSERT_EQ(left.size(), 1) << "no half copy to remove";
    const pt::test::ScratchMount readOnly = pt::test::ScratchMount::readOnly(disk);
    ASSERT_TRUE(readOnly.ok()) << readOnly.error().toStdString();

    PTLibraryController::settleMove();
    EXPECT_EQ(PTLibraryController::location(), package);
    ASSERT_TRUE(pt::test::settleWorkers());
    const QString where = QDir(disk).filePath(left.first());
    ASSERT_EQ(shell->notices.size(), 1);
    EXPECT_EQ(shell->notices.first(), PTLibraryController::MoveLeftoversTitle + " | " +
                                          PTLibraryController::MoveLeftoversMessage.arg(where));
    shell->noticeActions.first()();
    EXPECT_EQ(shell->revealed, QStringList{where});
}

} // namespace

/*
 * Tests folder-size walks and asynchronous copies on temporary trees and on an installed icon
 * theme. Copies start through asynchronousCopyFileAtPath, whose result holds either an error or a
 * callable that cancels the copy; a CopyRecorder collects the status reports, checking that each
 * arrives on the application's main thread, while the test pumps the main queue until the last
 * report's stage is Complete. Size counts answer through callbacks on the main queue, so those
 * tests pump it as well. The cleanup tests make hidden leftovers named with a process id, host and
 * id, then call removeAbandonedCopies and check what remains.
 */
#include "foundation/AsyncCopy.h"
#include "foundation/FolderSize.h"

#include "TestSupport.h"
#include "FileFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

using namespace asyncCopy;
using fixtures::run;
using fixtures::treeOf;
using fixtures::writeFile;

namespace {

// A large real tree holding symlinks: the copy test expects more than 100 objects and compares
// links as links.
const QString PapirusActions = QStringLiteral("/usr/share/icons/Papirus/16x16/actions");

struct CopyRecorder {
    std::vector<CopyStatus> reports;
    // False before any report arrives; true once the latest report is at the Complete stage.
    bool complete() const { return !reports.empty() && reports.back().stage == Stage::Complete; }
    StatusHandler handler()
    {
        return [this](const CopyStatus& status) {
            // Every report must be delivered on the main thread.
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            reports.push_back(status);
        };
    }
};

} // namespace

TEST(FolderSize, SumsContentWithoutFollowingLinks)
{
    QTemporaryDir temp;
    writeFile(temp.filePath("top/a.bin"), QByteArray(10, 'a'));
    writeFile(temp.filePath("top/sub/b.bin"), QByteArray(5, 'b'));
    ASSERT_TRUE(QFile::link("..", temp.filePath("top/sub/loop"))); // a cycle if followed
    const quint64 linkSize = 2;                                      // the text ".."

    // The folder sums to 10 + 5 + 2 = 17; a file answers its own size and a missing path answers
    // 0.
    EXPECT_EQ(folderSize::sizeOfFileWithURL(QUrl::fromLocalFile(temp.filePath("top"))), 15 + linkSize);
    EXPECT_EQ(folderSize::sizeOfFileWithURL(QUrl::fromLocalFile(temp.filePath("top/a.bin"))), 10u);
    EXPECT_EQ(folderSize::sizeOfFileWithURL(QUrl::fromLocalFile(temp.filePath("missing"))), 0u);
    EXPECT_EQ(folderSize::sizeOfFolderAtPath(temp.filePath("top")), 15 + linkSize);
    EXPECT_EQ(folderSize::sizeOfFolderAtPath(temp.filePath("top/a.bin")), 0u) << "not a folder";
    // Nested folders are not merged: top's 17 plus sub's 5 + 2 gives 24.
    EXPECT_EQ(folderSize::sizeOfFoldersAtPaths({temp.filePath("top"), temp.filePath("top/sub")}), 15 + linkSize + 5 + linkSize);

    std::vector<quint64> answers;
    // Four asynchronous answers: the empty URL list 0, a.bin plus sub 10 + 7 = 17, the empty path
    // list 0, and the three paths 24, the missing one adding nothing.
    folderSize::sizeOfFilesWithURLs({}, [&](quint64 size) { answers.push_back(size); });
    folderSize::sizeOfFilesWithURLs({QUrl::fromLocalFile(temp.filePath("top/a.bin")),
                                     QUrl::fromLocalFile(temp.filePath("top/sub"))},
                                    [&](quint64 size) { answers.push_back(size); });
    folderSize::sizeOfFoldersAtPaths({}, [&](quint64 size) { answers.push_back(size); });
    folderSize::sizeOfFoldersAtPaths({temp.filePath("top"), temp.filePath("top/sub"), temp.filePath("none")},
                                     [&](quint64 size) { answers.push_back(size); });
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return answers.size() == 4; }));
    // The callbacks may arrive in any order, so the answers are sorted before comparing.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<quint64>{0, 0, 10 + 5 + linkSize, 15 + linkSize + 5 + linkSize}));
}

TEST(FolderSize, AWalkStopsAsSoonAsItsAnswerIsNoLongerWanted)
{
    QTemporaryDir temp;
    for (int folder = 0; folder < 3; ++folder)
        for (int file = 0; file < 20; ++file)
            writeFile(temp.filePath(QStringLiteral("top/%1/%2.bin").arg(folder).arg(file)), QByteArray(3, 'x'));
    const QStringList paths{temp.filePath("top/0"), temp.filePath("top/1"), temp.filePath("top/2")};

    int asked = 0;
    // 3 folders of 20 files of 3 bytes: 180 bytes, and the predicate is asked once for each of the
    // 60 files.
    EXPECT_EQ(folderSize::sizeOfFoldersAtPaths(paths, [&] { return ++asked > 0; }), 3u * 20 * 3);
    EXPECT_EQ(asked, 60) << "once per entry";

    // Stopped in the second folder: the walk neither goes on nor answers a part of the sum.
    asked = 0;
    // The predicate holds for calls 1 to 25 and fails on the 26th, the sixth file of the second
    // folder, so the count must end at exactly 26.
    EXPECT_EQ(folderSize::sizeOfFoldersAtPaths(paths, [&] { return ++asked <= 25; }), std::nullopt);
    EXPECT_EQ(asked, 26);
}

// However many counts are asked for at once, one walks at a time, each answered on the main queue in turn.
TEST(FolderSize, CountsWalkOneAtATime)
{
    QTemporaryDir temp;
    constexpr int Counts = 4;
    constexpr int Files = 50;
    for (int count = 0; count < Counts; ++count)
        for (int file = 0; file < Files; ++file)
            writeFile(temp.filePath(QStringLiteral("%1/%2.bin").arg(count).arg(file)), QByteArray(count + 1, 'x'));

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> walked;
    std::vector<std::optional<quint64>> answers;
    for (int count = 0; count < Counts; ++count) {
        // Each walk logs its count on every entry; count 0's first entry waits up to a second, so
        // any walk running beside it would log entries in between.
        const auto wanted = [&, count] {
            std::unique_lock lock(mutex);
            walked.push_back(count);
            changed.notify_all();
            // The first walk waits a moment for another to start beside it; walks one at a time never do.
            if (count == 0 && walked.size() == 1)
                changed.wait_for(lock, std::chrono::seconds(1), [&] { return walked.back() != 0; });
            return true;
        };
        folderSize::countFoldersAtPaths({temp.filePath(QString::number(count))}, wanted,
                                        [&](std::optional<quint64> bytes) { answers.push_back(bytes); });
    }
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return answers.size() == Counts; }));
    // Folder n holds 50 files of n + 1 bytes, giving 50, 100, 150 and 200; the order shows answers
    // arrive in the order the counts were asked.
    EXPECT_EQ(answers, (std::vector<std::optional<quint64>>{1 * Files, 2 * Files, 3 * Files, 4 * Files}));
    std::vector<int> inTurn;
    for (int count = 0; count < Counts; ++count)
        inTurn.insert(inTurn.end(), Files, count);
    EXPECT_EQ(walked, inTurn) << "walks side by side";
}

TEST(AsyncCopy, CopiesARealIconTreeWithItsLinks)
{
    QTemporaryDir temp;
    const QString destination = temp.filePath("copy");
    CopyRecorder recorder;
    // On success the result holds the callable that cancels the copy; on failure it holds the
    // error shown here.
    const auto started = asynchronousCopyFileAtPath(PapirusActions, destination, recorder.handler());
    ASSERT_TRUE(started.ok()) << started.error().toString().toStdString();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return recorder.complete(); }));

    const CopyStatus& last = recorder.reports.back();
    EXPECT_EQ(last.outcome, Outcome::Done);
    EXPECT_EQ(last.objectsCompleted, last.totalObjects);
    EXPECT_GT(last.totalObjects, 100);
    // The first report is Preflighting, and exactly one report carries the Complete stage.
    EXPECT_EQ(recorder.reports.front().stage, Stage::Preflighting);
    EXPECT_EQ(std::count_if(recorder.reports.begin(), recorder.reports.end(),
                            [](const CopyStatus& s) { return s.stage == Stage::Complete; }),
              1);
    // run expects diff to exit with 0, so any difference between the trees, links included, fails
    // the test.
    run(temp.path(), {"diff", "-r", "--no-dereference", PapirusActions, destination});
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"copy"})
        << "nothing staged is left beside the copy";
    // Counting the reports before and after draining shows that no report follows the late cancel.
    const size_t reports = recorder.reports.size();
    (*started)(); // cancelling after the end does nothing
    ASSERT_TRUE(pt::test::drainMainQueue());
    EXPECT_EQ(recorder.reports.size(), reports);
}

TEST(AsyncCopy, ReplacesAnExistingItemOnlyWhenWhole)
{
    QTemporaryDir temp;
    writeFile(temp.filePath("source/new.txt"), "new");
    writeFile(temp.filePath("dest/old.txt"), "old");
    CopyRecorder recorder;
    ASSERT_TRUE(asynchronousCopyFileAtPath(temp.filePath("source"), temp.filePath("dest"), recorder.handler()).ok());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return recorder.complete(); }));
    EXPECT_EQ(recorder.reports.back().outcome, Outcome::Done);
    // old.txt is gone: the destination folder is replaced, not merged.
    EXPECT_EQ(treeOf(temp.filePath("dest")), QStringList{"new.txt"});

    // A single file and a link copy too.
    ASSERT_TRUE(QFile::link("source/new.txt", temp.filePath("link")));
    CopyRecorder second;
    ASSERT_TRUE(asynchronousCopyFileAtPath(temp.filePath("link"), temp.filePath("link-copy"), second.handler()).ok());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return second.complete(); }));
    // The copy is itself a link; both links sit in the same folder, so their relative target
    // resolves to the same file.
    EXPECT_EQ(QFileInfo(temp.filePath("link-copy")).symLinkTarget(), QFileInfo(temp.filePath("link")).symLinkTarget());
}

TEST(AsyncCopy, CancelledMidwayLeavesTheOldDestination)
{
    QTemporaryDir temp;
    writeFile(temp.filePath("dest/keep.txt"), "keep");
    CopyRecorder recorder;
    // The tree is large enough that the copy is still under way when it is cancelled.
    const auto started = asynchronousCopyFileAtPath("/usr/share/icons/Papirus", temp.filePath("dest"), recorder.handler());
    ASSERT_TRUE(started.ok());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !recorder.reports.empty(); }));
    // Waits for the first report and 100 ms more, so the cancel lands during the copy.
    pt::test::runMainQueueFor(100);
    (*started)();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return recorder.complete(); }));
    EXPECT_EQ(recorder.reports.back().outcome, Outcome::Cancelled);
    EXPECT_LT(recorder.reports.back().objectsCompleted, recorder.reports.back().totalObjects);
    // The old destination keeps its content, and nothing staged is left beside it.
    EXPECT_EQ(treeOf(temp.filePath("dest")), QStringList{"keep.txt"});
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"dest"});
}

TEST(AsyncCopy, ACopyThatCannotStartSaysSoAtOnce)
{
    QTemporaryDir temp;
    writeFile(temp.filePath("source/a.txt"), "a");
    writeFile(temp.filePath("source/sub/b.txt"), "b");
    CopyRecorder recorder;
    // Each case must fail inside the call: a missing parent, a missing source, a destination
    // inside the source, the same path, a folder or file copied over the folder holding it, and
    // the same folder reached through "..".
    const struct {
        QString source;
        QString destination;
    } cases[] = {
        {temp.filePath("source"), temp.filePath("no/such/parent/copy")},
        {temp.filePath("missing"), temp.filePath("copy")},
        {temp.filePath("source"), temp.filePath("source/inside")},
        {temp.filePath("source"), temp.filePath("source")},
        // Replacing a folder that holds the source would delete the source with it.
        {temp.filePath("source/sub"), temp.filePath("source")},
        {temp.filePath("source/a.txt"), temp.filePath("source")},
        {temp.filePath("source/sub/b.txt"), temp.filePath("source/../source")},
    };
    for (const auto& c : cases) {
        const auto started = asynchronousCopyFileAtPath(c.source, c.destination, recorder.handler());
        ASSERT_FALSE(started.ok()) << c.destination.toStdString();
        // Every refusal comes from the copy code's own error domain.
        EXPECT_EQ(started.error().domain, ErrorDomain);
    }
    // A copy started all the same would have run and reported once the workers are idle.
    ASSERT_TRUE(pt::test::settleWorkers());
    EXPECT_TRUE(recorder.reports.empty()) << "no report follows a copy that did not start";
    // The source tree is left as it was.
    EXPECT_EQ(treeOf(temp.filePath("source")), (QStringList{"a.txt", "sub", "sub/b.txt"}));
}

TEST(AsyncCopy, PathsOverlapByWholePartsThroughLinks)
{
    QTemporaryDir temp;
    writeFile(temp.filePath("lib/a.txt"), "a");
    ASSERT_TRUE(QFile::link(temp.filePath("lib"), temp.filePath("alias")));
    // The cases show overlap means one path equals or lies inside the other by whole components
    // after links are resolved: "lib" and "libcopy" share characters but not a component, "alias"
    // reaches "lib", and a trailing slash changes nothing.
    const struct {
        QString first;
        QString second;
        bool overlap;
    } cases[] = {
        {"lib", "lib", true},
        {"lib", "lib/new/copy", true},
        {"lib/a.txt", "lib/", true},
        {"alias/a.txt", "lib", true},
        {"lib", "alias/backup", true},
        {"lib", "libcopy", false},
        {"libcopy", "lib", false},
        {"lib/a.txt", "other/lib", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathsOverlap(temp.filePath(c.first), temp.filePath(c.second)), c.overlap)
            << c.first.toStdString() << " " << c.second.toStdString();
    }
}

// The hidden items a copy makes beside its destination name its process. What a process that has ended left goes;
// a copy under way stays, and so do the leftovers of another host (its processes cannot be asked), whole copies,
// other hidden files and whatever a link points at.
TEST(AsyncCopy, WhatEndedProcessesLeftIsRemovedAndCopiesUnderWayStay)
{
    QTemporaryDir temp;
    // A process that has started, ended and been reaped gives a pid with no live owner.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(pt::test::HangMs));
    const QString host = QSysInfo::machineHostName();
    // The 32-character id part of every leftover name.
    const QString id(32, u'7');
    const auto tagged = [&](const QString& name, const QString& kind, const QString& onHost) {
        // Builds names of the form .<name>.<kind>-<pid>@<host>-<id>.
        return QStringLiteral(".%1.%2-%3@%4-%5").arg(name, kind).arg(deadPid).arg(onHost, id);
    };
    const QString deadCopy = tagged("Lib-backup-1.ptlibrary", "copy", host);
    const QString deadStore = tagged("Lib-backup-1.ptlibrary", "store", host);
    // The dead process's staged copy, its ".old" item, a partial store and a journal; all four
    // must be removed.
    writeFile(temp.filePath(deadCopy + "/Sets/a.svg"), "<svg/>");
    writeFile(temp.filePath(deadCopy + ".old/META"), "old");
    writeFile(temp.filePath(deadStore + "." + id + ".partial"), "half a store");
    writeFile(temp.filePath(deadStore + "-journal"), "journal");
    writeFile(temp.filePath("outside/keep.txt"), "keep");
    // A tagged name that is a link to a folder outside: the link goes but its target's content
    // must stay.
    ASSERT_TRUE(QFile::link(temp.filePath("outside"), temp.filePath(tagged("Lib-backup-2.ptlibrary", "copy", host))));
    const QString elsewhere = tagged("Lib-backup-3.ptlibrary", "copy", "elsewhere.example");
    writeFile(temp.filePath(elsewhere + "/META"), "theirs");
    // A visible finished copy and an untagged hidden file are not leftovers.
    writeFile(temp.filePath("Lib-backup-0.ptlibrary/META"), "whole");
    writeFile(temp.filePath(".notes"), "mine");

    CopyRecorder running;
    // A copy under way, so a live staging item belonging to this process exists during the
    // removal.
    const auto started = asynchronousCopyFileAtPath("/usr/share/icons/Papirus", temp.filePath("Lib-backup-4.ptlibrary"),
                                                    running.handler());
    ASSERT_TRUE(started.ok());
    const QDir folder(temp.path());
    // Hidden entries in the temporary folder, sorted by name.
    const auto hidden = [&folder] {
        return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .filter(QRegularExpression(QStringLiteral("^\\.")));
    };
    QString underWay;
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] {
        // The staging item of the running copy, found once it has appeared.
        underWay = hidden().filter(QStringLiteral(".Lib-backup-4.ptlibrary.copy-")).value(0);
        return !underWay.isEmpty();
    }));
    // The staging name carries this process's own tag.
    EXPECT_TRUE(underWay.contains(ownerTag()));

    removeAbandonedCopies(temp.path());
    EXPECT_EQ(hidden(), (QStringList{elsewhere, underWay, QStringLiteral(".notes")}));
    EXPECT_TRUE(QFileInfo::exists(temp.filePath("outside/keep.txt"))) << "the removal followed a link";
    EXPECT_TRUE(QFileInfo::exists(temp.filePath("Lib-backup-0.ptlibrary/META")));
    (*started)();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return running.complete(); }));
}

// A killed process stays a zombie until its parent reaps it (a shell or launcher may take its time): what it left
// is abandoned all the same, and the next launch removes it then and not only at the one after.
TEST(AsyncCopy, WhatAKilledProcessLeftGoesBeforeItsParentReapsIt)
{
    QTemporaryDir temp;
    // The child exits at once; the parent keeps it unreaped.
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0)
        ::_exit(0);
    // Ended and not reaped: a zombie.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, id_t(killed), &info, WEXITED | WNOWAIT), 0);
    // A leftover tagged with the zombie's pid and this host.
    const QString download = QStringLiteral(".download.partial-%1@%2-%3")
                                 .arg(killed)
                                 .arg(QSysInfo::machineHostName(), QString(32, u'a'));
    writeFile(temp.filePath(download + "/Icons/a.svg"), "<svg/>");

    removeAbandonedCopies(temp.path());

    EXPECT_FALSE(QFileInfo::exists(temp.filePath(download)));
    // Reaps the child so no zombie outlives the test.
    ASSERT_EQ(::waitpid(killed, nullptr, 0), killed);
}

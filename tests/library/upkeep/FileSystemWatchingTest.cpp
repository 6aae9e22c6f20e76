/*
 * Covers two parts of file watching. PTFSEventHandlerController takes batches of paths with event
 * flags, keeps the modified files among them (here the svg and png files, not the txt file or the
 * folder), and after a coalescing delay hands them as one list to each handler registered with a
 * matching mask. PTFSObserver watches a folder tree and reports its real changes as one event. The
 * controller is shared by every case, so the fixture installs IconFilesOnly before each case and
 * afterwards removes the handlers it registered, ends observation and uninstalls the validation.
 */
#include "library/upkeep/PTFSEventHandlerController.h"
#include "library/upkeep/PTFSObserver.h"
#include "library/upkeep/PTImportValidation.h"

#include "TestSupport.h"
#include "UpkeepTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using pt::test::runMainQueueUntil;
using pt::test::IconFilesOnly;
using pt::test::writeFile;

namespace {

class FileSystemWatchingTest : public ::testing::Test {
protected:
    void SetUp() override { PTImportValidation::install(std::make_shared<IconFilesOnly>()); }
    void TearDown() override
    {
        for (const QString& id : ids)
            controller().removeEventHandlerWithID(id);
        controller().endObservation();
        PTImportValidation::install(nullptr);
    }
    PTFSEventHandlerController& controller() { return PTFSEventHandlerController::sharedController(); }
    // The handler captures calls by reference and appends each delivered list to it; its ID is
    // kept so that TearDown can remove it.
    QString listen(quint64 mask, std::vector<QList<QUrl>>& calls)
    {
        ids.append(controller().registerEventHandler([&calls](const QList<QUrl>& urls) { calls.push_back(urls); }, mask));
        return ids.last();
    }
    QTemporaryDir dir;
    QStringList ids;
};

} // namespace

TEST_F(FileSystemWatchingTest, ModifiedIconFilesReachMatchingHandlersAsOneArray)
{
    QDir().mkpath(dir.filePath("folder.svg"));
    for (const char* name : {"a.svg", "b.png", "c.svg", "notes.txt"})
        writeFile(dir.filePath(name));
    std::vector<QList<QUrl>> changed, otherMask;
    // Two handlers with different masks: the modified files must reach only the one registered
    // with 1, while the one registered with 2 gets nothing.
    listen(1, changed);
    listen(2, otherMask);

    const quint32 modified = PTFSEvent::ItemModified | PTFSEvent::ItemIsFile;
    // The first path of this batch was created, not modified: the modified ones still count. The batches come
    // within one turn, so within the coalescing delay however slowly the machine runs.
    controller().handleFSEvent({{dir.filePath("new.svg"), dir.filePath("a.svg")},
                                {PTFSEvent::ItemCreated | PTFSEvent::ItemIsFile, modified}});
    // b.png counts alongside the svg files and notes.txt does not; folder.svg is dropped because
    // its flags carry ItemIsDir, though its name ends in .svg.
    controller().handleFSEvent({{dir.filePath("b.png"), dir.filePath("notes.txt"), dir.filePath("folder.svg")},
                                {modified, modified, modified | PTFSEvent::ItemIsDir}});
    // a.svg comes a second time, yet the delivered list holds it once, in the place where it was
    // first seen, so the order is a, b, c.
    controller().handleFSEvent({{dir.filePath("c.svg"), dir.filePath("a.svg")}, {modified, modified}});

    // The wait ends at the first delivery; settling the workers and running well past the delay
    // gives any second delivery time to show up.
    ASSERT_TRUE(runMainQueueUntil([&] { return !changed.empty(); }));
    // Every batch collected, and a delivery it would start due by then.
    ASSERT_TRUE(pt::test::settleWorkers());
    ASSERT_TRUE(pt::test::runMainQueuePast(PTFSEventHandlerController::CoalescingMs + 100));
    // Three batches give one call, because all of them fell within one coalescing window.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], (QList<QUrl>{QUrl::fromLocalFile(dir.filePath("a.svg")),
                                       QUrl::fromLocalFile(dir.filePath("b.png")),
                                       QUrl::fromLocalFile(dir.filePath("c.svg"))}));
    EXPECT_TRUE(otherMask.empty());
}

// Paths already collected, with their delivery still pending, are discarded by endObservation, so
// the handler is never called, even after the delay has passed.
TEST_F(FileSystemWatchingTest, EndObservationDropsWhatWasCollected)
{
    writeFile(dir.filePath("a.svg"));
    std::vector<QList<QUrl>> changed;
    listen(1, changed);
    controller().handleFSEvent({{dir.filePath("a.svg")}, {PTFSEvent::ItemModified}});
    ASSERT_TRUE(pt::test::settleWorkers()); // collected, its delivery waiting
    controller().endObservation();
    ASSERT_TRUE(pt::test::runMainQueuePast(PTFSEventHandlerController::CoalescingMs + 100));
    EXPECT_TRUE(changed.empty());
}

TEST_F(FileSystemWatchingTest, RealChangesInATreeArriveInOneBatch)
{
    QDir().mkpath(dir.filePath("set/sub"));
    std::vector<PTFSEvent> events;
    auto observer = PTFSObserver::observePath(dir.path(), [&](const PTFSEvent& e) { events.push_back(e); });
    ASSERT_NE(observer, nullptr);
    // Written before start, so it must not appear in the event.
    writeFile(dir.filePath("before.svg")); // before start: not reported
    ASSERT_TRUE(observer->start());
    writeFile(dir.filePath("set/one.svg"));
    writeFile(dir.filePath("set/sub/two.svg"));
    QDir().mkpath(dir.filePath("later"));
    ASSERT_TRUE(pt::test::drainMainQueue()); // the watcher sees the new folder and follows it
    writeFile(dir.filePath("later/three.svg")); // a folder made while watching is followed

    ASSERT_TRUE(runMainQueueUntil([&] { return !events.empty(); }));
    // Running past the latency plus a margin leaves room for a second event; its absence shows
    // that the writes were reported together.
    ASSERT_TRUE(pt::test::runMainQueuePast(PTFSObserver::LatencyMs + 300));
    ASSERT_EQ(events.size(), 1u);
    QStringList modified;
    // Only entries flagged ItemModified are compared, so the event may carry other entries as well
    // without failing.
    for (int i = 0; i < events[0].count(); ++i) {
        if (events[0].flags[i] & PTFSEvent::ItemModified)
            modified.append(QDir(dir.path()).relativeFilePath(events[0].paths[i]));
    }
    modified.sort();
    EXPECT_EQ(modified, (QStringList{"later/three.svg", "set/one.svg", "set/sub/two.svg"}));

    // The batch goes on to the controller, as a connected watcher would hand it.
    std::vector<QList<QUrl>> changed;
    listen(1, changed);
    controller().handleFSEvent(events[0]);
    ASSERT_TRUE(runMainQueueUntil([&] { return !changed.empty(); }));
    EXPECT_EQ(changed[0].size(), 3);

    // After stop, a new write must not add an event, even once the latency has passed.
    observer->stop();
    writeFile(dir.filePath("set/after-stop.svg"));
    ASSERT_TRUE(pt::test::runMainQueuePast(PTFSObserver::LatencyMs + 300));
    EXPECT_EQ(events.size(), 1u);
}

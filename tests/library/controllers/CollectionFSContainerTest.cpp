// The holder of a set folder's watcher, driven with a real watcher on a temporary folder.
#include "library/controllers/PTCollectionFSContainer.h"

#include "TestSupport.h"
#include "UpkeepTestSupport.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using pt::test::runMainQueueUntil;
using pt::test::writeFile;

namespace {

// Longer than the watcher's latency: a batch that was coming has arrived by then.
constexpr int SettleMs = PTFSObserver::LatencyMs + 300;

QStringList names(const std::vector<PTFSEvent>& events)
{
    QStringList result;
    for (const PTFSEvent& event : events) {
        for (const QString& path : event.paths)
            result.append(QFileInfo(path).fileName());
    }
    return result;
}

} // namespace

TEST(CollectionFSContainer, StartsStopsAndCancelsItsWatcher)
{
    QTemporaryDir dir;
    PTCollectionFSContainer container;
    EXPECT_FALSE(container.start());
    container.cancel();

    std::vector<PTFSEvent> events;
    container.setSource(PTFSObserver::observePath(dir.path(), [&](const PTFSEvent& e) { events.push_back(e); }));
    ASSERT_NE(container.source(), nullptr);
    const QPointer<PTFSObserver> source = container.source();

    ASSERT_TRUE(container.start());
    writeFile(dir.filePath("started.svg"));
    ASSERT_TRUE(runMainQueueUntil([&] { return !events.empty(); }));
    EXPECT_EQ(names(events), QStringList{"started.svg"});

    container.stop();
    writeFile(dir.filePath("stopped.svg"));
    // The change is in the watcher's queue as the write returns; its batch would be due a latency later.
    ASSERT_TRUE(pt::test::runMainQueuePast(SettleMs));
    EXPECT_EQ(events.size(), 1u);

    // A change already seen but not yet handed on goes with the cancelled watcher.
    ASSERT_TRUE(container.start());
    writeFile(dir.filePath("pending.svg"));
    ASSERT_TRUE(pt::test::drainMainQueue()); // the watcher reads it and starts its latency
    container.cancel();
    EXPECT_EQ(container.source(), nullptr);
    EXPECT_TRUE(source.isNull());
    ASSERT_TRUE(pt::test::runMainQueuePast(SettleMs));
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(container.start());
}

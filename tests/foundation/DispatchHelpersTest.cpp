/*
 * Checks that zero-delay dispatches to the main queue are queued rather than run inside the call,
 * and that a cancellable block and its copies run at most once and never after they are cancelled.
 */
#include "foundation/DispatchHelpers.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using pt::DispatchQueue;
using pt::test::runMainQueueUntil;

TEST(DispatchHelpers, DispatchAfterZeroNeverRunsInsideTheCall)
{
    bool ran = false;
    PTDispatchAfter([&] { ran = true; }, DispatchQueue::main(), 0.0);
    EXPECT_FALSE(ran);
    PTDispatchAfter([] {}, DispatchQueue::main(), 0.0000000005); // truncates to 0 ns
    // runMainQueueUntil pumps the main queue until the predicate holds and fails the assertion if
    // it never does.
    ASSERT_TRUE(runMainQueueUntil([&] { return ran; }));
}

TEST(DispatchHelpers, CancellableBlocksRunAtMostOnceOnTheMainQueue)
{
    int runs = 0;
    const PTCancellableBlock first = PTNewCancellableBlock([&] { ++runs; });
    const PTCancellableBlock copy = first;
    first(false);
    EXPECT_EQ(runs, 0) << "queued, not run inside the call";
    // The copy shares the original's state, so running both queues the work a single time.
    copy(false);
    PTCancelBlock(first);

    const PTCancellableBlock dropped = PTNewCancellableBlock([&] { runs += 100; });
    PTCancelBlock(dropped);
    dropped(false);
    // Cancelling a default-constructed block must be harmless.
    PTCancelBlock(PTCancellableBlock());

    bool drained = false;
    PTDispatchAfter([&] { drained = true; }, DispatchQueue::main(), 0);
    ASSERT_TRUE(runMainQueueUntil([&] { return drained; }));
    EXPECT_EQ(runs, 1);
}

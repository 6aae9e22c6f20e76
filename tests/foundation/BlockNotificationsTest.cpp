/*
 * Checks the block_notifications helpers on top of pt::NotificationCenter. A block added for a
 * receiver object and a name runs only for posts of that name that carry that very object. Blocks
 * run in the order they were added, and removing their tokens leaves nothing registered. After the
 * receiver is destroyed nothing runs, even while a worker is posting to it. Each test owns its own
 * centre, so no registration leaks between tests.
 */
#include "foundation/BlockNotifications.h"

#include "platform/runtime/DispatchQueue.h"

#include "TestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace block_notifications;

TEST(BlockNotifications, OnlyTheReceiverAsObjectFires)
{
    pt::NotificationCenter center;
    QObject a, b;
    int calls = 0;
    addNotificationBlock(&a, [&](const pt::Notification&) { ++calls; }, "N", center);
    // A different object, no object and a different name are the three near misses, and none of
    // them may fire.
    center.post("N", &b);
    center.post("N", nullptr);
    center.post("M", &a);
    EXPECT_EQ(calls, 0);
    center.post("N", &a);
    EXPECT_EQ(calls, 1);
}

TEST(BlockNotifications, BlocksRunInRegistrationOrderAndRemovalLeavesNothing)
{
    pt::NotificationCenter center;
    QObject receiver;
    std::vector<int> order;
    auto first = addNotificationBlock(&receiver, [&](const pt::Notification&) { order.push_back(1); }, "N", center);
    auto second = addNotificationBlock(&receiver, [&](const pt::Notification&) { order.push_back(2); }, "N", center);
    center.post("N", &receiver);
    EXPECT_EQ(order, (std::vector<int>{1, 2})) << "each block once: the receiver joins the centre once per name";
    // notificationBlocks maps each name to its tokens in the order they were added.
    EXPECT_EQ(notificationBlocks(&receiver).value("N"), (std::vector<Token>{first, second}));

    removeNotificationBlock(&receiver, first);
    removeNotificationBlock(&receiver, second);
    EXPECT_EQ(notificationBlockCount(&receiver, "N"), 0);
    order.clear();
    center.post("N", &receiver);
    EXPECT_TRUE(order.empty());
}

TEST(BlockNotifications, DestroyedReceiverRunsNothing)
{
    pt::NotificationCenter center;
    int calls = 0;
    {
        QObject receiver;
        addNotificationBlock(&receiver, [&](const pt::Notification&) { ++calls; }, "N", center);
    }
    // A new object may reuse the address; it registered nothing.
    QObject other;
    center.post("N", &other);
    center.post("N");
    EXPECT_EQ(calls, 0);
}

TEST(BlockNotifications, ReceiverDestroyedWhileWorkersPost)
{
    pt::NotificationCenter center;
    std::atomic<bool> stop{false};
    std::atomic<int> posts{0};
    std::atomic<int> calls{0};
    // Fifty rounds give the race between delete and post many chances to show.
    for (int round = 0; round < 50; ++round) {
        auto* receiver = new QObject;
        addNotificationBlock(receiver, [&](const pt::Notification&) { calls.fetch_add(1); }, "N", center);
        std::atomic<bool> posting{true};
        // Captures posting by reference. That is why each round waits for stop before posting goes
        // out of scope.
        pt::DispatchQueue::global().async([&, receiver] {
            while (posting.load()) {
                center.post("N", receiver);
                posts.fetch_add(1);
            }
            stop = true;
        });
        // Deleting only after the first post ensures the worker is inside its loop when the
        // receiver dies.
        while (posts.load() == 0)
            QThread::yieldCurrentThread();
        delete receiver;
        // This is the baseline. Any call counted later would be a block running for a dead
        // receiver.
        const int after = calls.load();
        // Two more posts end after the delete: the second began after it.
        const int postsAtDelete = posts.load();
        while (posts.load() < postsAtDelete + 2)
            QThread::yieldCurrentThread();
        EXPECT_EQ(calls.load(), after) << "a block ran after its receiver was destroyed";
        posting = false;
        while (!stop.load())
            QThread::yieldCurrentThread();
        // stop and posts are shared across rounds, so both are reset for the next worker.
        stop = false;
        posts = 0;
    }
}

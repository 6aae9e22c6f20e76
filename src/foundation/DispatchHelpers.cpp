/*
 * Two helpers for dispatch-queue tasks: one runs a task after a delay, and one wraps a block that
 * only the first call of any copy of the wrapper can queue on the main queue or drop.
 */
#include "foundation/DispatchHelpers.h"

#include <memory>
#include <mutex>
#include <utility>

void PTDispatchAfter(pt::DispatchQueue::Task block, const pt::DispatchQueue& queue, double seconds)
{
    queue.after(seconds, std::move(block));
}

PTCancellableBlock PTNewCancellableBlock(pt::DispatchQueue::Task block)
{
    struct Held {
        std::mutex mutex;
        pt::DispatchQueue::Task block;
    };
    auto held = std::make_shared<Held>();
    held->block = std::move(block);
    return [held](bool cancel) {
        pt::DispatchQueue::Task taken;
        {
            const std::lock_guard lock(held->mutex);
            // Taking the block under the lock leaves null behind, so exactly one caller,
            // cancelling or not, ever gets it; queuing happens after the lock is released.
            taken = std::exchange(held->block, nullptr);
        }
        if (!cancel && taken)
            pt::DispatchQueue::main().async(std::move(taken));
    };
}

void PTCancelBlock(const PTCancellableBlock& block)
{
    if (block)
        block(true);
}

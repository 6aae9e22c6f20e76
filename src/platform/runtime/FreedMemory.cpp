#include "platform/runtime/FreedMemory.h"

#include "platform/runtime/DispatchQueue.h"

#include <atomic>

#include <malloc.h>

namespace pt {

namespace {

DispatchQueue& trimQueue()
{
    static DispatchQueue queue = DispatchQueue::serial(QStringLiteral("freed memory"));
    return queue;
}

std::atomic<bool> trimPending{false};

} // namespace

void FreedMemory::release()
{
    if (trimPending.exchange(true))
        return;
    trimQueue().async([] {
        // Cleared first: memory freed while this trim runs asks for another.
        trimPending = false;
        ::malloc_trim(0);
    });
}

void FreedMemory::settle()
{
    trimQueue().sync([] {});
}

} // namespace pt

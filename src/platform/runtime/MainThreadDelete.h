#pragma once

#include "platform/runtime/DispatchQueue.h"

#include <memory>

namespace pt {

// Shared ownership of what may only be destroyed on the main thread: a window, or what owns one. Qt's animation
// timer and a style's list of running animations belong to the main thread, and a widget destroyed elsewhere
// stays in both. The last holder may be a task on a worker (a copy's status handler, a save's completion); the
// object then goes from the main queue, whether the task there runs or is dropped at the end of the process.
class MainThreadDelete {
public:
    template <class T>
    static std::shared_ptr<T> share(std::unique_ptr<T> object)
    {
        if (!object)
            return nullptr;
        return std::shared_ptr<T>(object.release(), [](T* last) {
            if (DispatchQueue::main().isCurrent()) {
                delete last;
                return;
            }
            DispatchQueue::main().async([owned = std::shared_ptr<T>(last)]() mutable { owned.reset(); });
        });
    }
};

} // namespace pt

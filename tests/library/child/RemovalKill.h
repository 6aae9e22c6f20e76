#pragma once

#include "ChildLibrary.h"

#include <atomic>
#include <dlfcn.h>
#include <functional>

// A kill between two removals of files, on the thread that removes them, however fast it runs next to the main
// queue: every file goes through unlinkat, and once one that the filter picks has gone, the process dies as the next
// one it picks is to go. Included by one source file of a child: it defines unlinkat for the process.
namespace RemovalKill {
// The removals to die among; none while empty. Set before the work starts.
inline std::function<bool(int folder, const char* name)> picks;
inline std::atomic<bool> oneGone{false};
} // namespace RemovalKill

extern "C" int unlinkat(int folder, const char* name, int flags) noexcept
{
    static const auto real = reinterpret_cast<int (*)(int, const char*, int)>(::dlsym(RTLD_NEXT, "unlinkat"));
    if (!RemovalKill::picks || !RemovalKill::picks(folder, name))
        return real(folder, name, flags);
    if (RemovalKill::oneGone)
        ChildLibrary::die();
    const int result = real(folder, name, flags);
    RemovalKill::oneGone = result == 0;
    return result;
}

/*
 * Opens a shared library with dlopen at construction and looks up symbols with dlsym, logging a
 * failed open with the caller's message.
 */
#include "platform/runtime/SharedLibrary.h"

#include "platform/runtime/Logging.h"

#include <dlfcn.h>

namespace pt {

SharedLibrary::SharedLibrary(const char* soname, const char* withoutIt)
    : soname_(soname), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL))
{
    if (!handle_)
        qCWarning(lcPlatform).nospace() << withoutIt << ": " << dlerror();
}

void* SharedLibrary::symbol(const char* name) const
{
    void* found = handle_ ? dlsym(handle_, name) : nullptr;
    // Only a missing symbol in an open library is logged; a library that failed to open was
    // already logged.
    if (handle_ && !found)
        qCWarning(lcPlatform) << soname_ << "has no" << name;
    return found;
}

} // namespace pt

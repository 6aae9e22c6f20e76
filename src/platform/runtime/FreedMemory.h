#pragma once

#include <QtGlobal>

namespace pt {

// Gives back to the system what a large piece of work (the parse of a document of tens of megabytes) freed. The C
// library keeps freed blocks in its arenas for reuse, so without this the process stays near the work's peak for
// good. Trimming walks the whole heap, so it is asked for only after work of at least LargeWork bytes, and runs on
// a worker of its own, never on the caller's thread.
class FreedMemory {
public:
    static constexpr qint64 LargeWork = qint64(8) << 20;

    // Trims the heap soon on the worker; calls made while a trim is pending are served by that one. Any thread.
    static void release();
    // Waits until every trim asked for so far has run: what reads the process's memory afterwards sees it done.
    static void settle();
};

} // namespace pt

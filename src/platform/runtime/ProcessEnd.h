#pragma once

namespace pt {

// The end of a process that ran the queues: Pictern's, the test executables' and the benchmarks'. Called once, after
// the event loop and before the application object goes.
class ProcessEnd {
public:
    static constexpr int WorkerBoundMs = 5000;
    // How the log begins to say that the bound ran out, before the tasks it names.
    static constexpr const char* BoundRanOutMessage = "The end of the process stopped waiting for tasks still running";

    // What was left to deleteLater() goes, the tasks waiting for a delay are dropped, and the tasks of the worker
    // threads (running and queued) end, for at most the bound, while what they post to the main queue is dropped as
    // it comes, but for what they wait for in its sync(), which runs; the main queue then takes no more. Every task
    // so goes here, on the main thread while the application stands: one that holds a window, left to the
    // application's destructor, would wait for ever on the event lock the destructor holds, and a worker's task still
    // running as the statics are destroyed would use them as they go. True when every worker task has ended; one that
    // waits for the main queue in another way holds the end until the bound, and the tasks still running then are
    // logged by name.
    static bool finish(int workerBoundMs = WorkerBoundMs);
};

} // namespace pt

#pragma once

#include "library/upkeep/PTFSObserver.h"

#include <memory>

// Holds the watcher of one set's folder, for the set controller to start, stop and cancel. Nothing makes one
// yet; it is here so that a watcher of the set folders can be connected.
class PTCollectionFSContainer {
public:
    PTFSObserver* source() const { return source_.get(); }
    // Takes the watcher; one held before is released.
    void setSource(std::unique_ptr<PTFSObserver> source) { source_ = std::move(source); }

    // False without a watcher, or when the system refuses to watch the folder.
    bool start();
    void stop();
    // Hands the watcher to PTFSObserver::cancelObservation; the container holds none afterwards.
    void cancel();

private:
    std::unique_ptr<PTFSObserver> source_;
};

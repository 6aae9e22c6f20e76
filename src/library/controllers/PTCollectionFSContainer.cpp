/*
 * Forwards start and stop to the held watcher when there is one, and gives it up to
 * PTFSObserver::cancelObservation on cancel.
 */
#include "library/controllers/PTCollectionFSContainer.h"

bool PTCollectionFSContainer::start()
{
    return source_ && source_->start();
}

void PTCollectionFSContainer::stop()
{
    if (source_)
        source_->stop();
}

void PTCollectionFSContainer::cancel()
{
    PTFSObserver::cancelObservation(std::move(source_));
}

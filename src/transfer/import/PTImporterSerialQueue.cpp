/*
 * Hands out the importer's serial queue, built once on first call.
 */
#include "transfer/import/PTImporterSerialQueue.h"

pt::DispatchQueue PTImporterSerialQueue()
{
    static const pt::DispatchQueue queue = pt::DispatchQueue::serial(PTImporterSerialQueueLabel);
    return queue;
}

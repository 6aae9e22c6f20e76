/*
 * Creates the shared serial queue on the first call and returns it.
 */
#include "transfer/export/PTExporterSerialQueue.h"

pt::DispatchQueue PTExporterSerialQueue()
{
    static const pt::DispatchQueue queue = pt::DispatchQueue::serial(PTExporterSerialQueueLabel);
    return queue;
}

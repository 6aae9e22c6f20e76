#pragma once

#include "platform/runtime/DispatchQueue.h"

// The importer's one serial queue for the whole process, made on first use: its workers choose the names of the
// files they copy into a set's folder on it, so that no two of them choose the same name.
pt::DispatchQueue PTImporterSerialQueue();

inline const QString PTImporterSerialQueueLabel = QStringLiteral("com.pictern.importer.serial.queue");

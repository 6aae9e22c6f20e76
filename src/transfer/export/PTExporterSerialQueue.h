#pragma once

#include "platform/runtime/DispatchQueue.h"

// The exporters' one serial queue for the whole process, made on first use: every export names and writes its
// files on it, so that no two exports, nor two outputs of one, write at once or choose the same name.
pt::DispatchQueue PTExporterSerialQueue();

inline const QString PTExporterSerialQueueLabel = QStringLiteral("com.pictern.exporter.serial.queue");

#pragma once

#include "platform/runtime/Error.h"

#include <QByteArray>
#include <QString>

// Files that must never be found half-written (settings of a library, presets, markers): the new contents go to a
// hidden file beside the old one, are synced to the disk, and only then renamed over it. A full disk or a failed
// sync leaves the old file as it was.
namespace pt::wholeFile {

// Replaces the file at path with the data; the error (domain "NSPOSIXErrorDomain", the errno value) says what
// failed, and nothing is left of the attempt.
Result<void> replace(const QString& path, const QByteArray& data);

} // namespace pt::wholeFile

#pragma once

#include "platform/runtime/Error.h"

#include <QByteArray>
#include <QString>

// Files that must never be found half-written (settings of a library, presets, markers): the new contents go to a
// hidden file beside the old one, are synced to the disk, and only then renamed over it. A full disk or a failed
// sync leaves the old file as it was.
//
// A file kept as a link (a preset or an autostart entry linked into a dotfiles folder) is written where the link
// leads: every link of a chain is followed to the final name, which is replaced while the links stay links; a
// dangling link's target is created. The new file keeps the old one's permission bits and, where the user may,
// its group, so a private file stays private; a file made new gets 0666 less the umask.
namespace pt::wholeFile {

// A file of a library package is written in the package: a link there (a package from elsewhere) is replaced by
// the new file, never followed out of it.
enum class Links { WriteThrough, Replace };

// Replaces the file at path (or at the end of the links path names) with the data; the error (domain
// "NSPOSIXErrorDomain", the errno value) says what failed, and nothing is left of the attempt.
Result<void> replace(const QString& path, const QByteArray& data, Links links = Links::WriteThrough);

} // namespace pt::wholeFile

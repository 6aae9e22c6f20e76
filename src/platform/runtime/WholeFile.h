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

// Replaces the file at path (or at the end of the links path names) with the data; the error (domain
// "NSPOSIXErrorDomain", the errno value) says what failed, and nothing is left of the attempt.
Result<void> replace(const QString& path, const QByteArray& data);

// The same for the entry `name` of an open folder, whatever the entry is: a link there is replaced by the file,
// never followed (the files of a library package, PackageWriter). `path` names the file in an error.
Result<void> replaceIn(int folder, const QByteArray& name, const QByteArray& data, const QString& path);

// The error these answer for an errno value.
Error failure(int errorNumber, const QString& path);

} // namespace pt::wholeFile

#pragma once

#include "platform/runtime/Error.h"

#include <QStringList>

#include <functional>

// Copying a file or a whole folder in the background, as the library backup does.
namespace asyncCopy {

inline const QString ErrorDomain = QStringLiteral("PTFileCopyErrorDomain"); // codes are errno values

enum class Stage { Undefined = 0, Preflighting = 1, Running = 2, Complete = 3 };
enum class Outcome { Pending, Done, Cancelled, Failed };

struct CopyStatus {
    Stage stage = Stage::Undefined;
    qint64 objectsCompleted = 0;
    qint64 totalObjects = 0;
    Outcome outcome = Outcome::Pending; // set on the Complete report
    pt::Error error;                    // with Outcome::Failed
};

using StatusHandler = std::function<void(const CopyStatus&)>;
using CancelBlock = std::function<void()>;

// True when either path is the other or lies inside it, links resolved: a copy between the two would copy a
// folder into itself, or replace the folder that holds its own source and so delete the source.
bool pathsOverlap(const QString& first, const QString& second);

// "<pid>@<host>": the part of the hidden names a copy under way makes beside its destination that names the
// process making it, so that a later process can tell what a dead one left.
QString ownerTag();
// The path of a hidden item of this process beside the given path, named as a copy names what it makes there
// (".<name>.<kind>-<owner tag>-<32 hex digits>", the kind in lower-case letters): a later process removes it with
// removeAbandonedCopies once this one has died, and nothing takes it for a library or a file of the user's.
QString ownedPathBeside(const QString& path, const QString& kind);
// True when the name is one a copy under way gives what it makes beside its destination (its staging, and what is
// named after that), whichever process made it and whether that still runs.
bool isCopyStagingName(const QString& name);
// Removes from the folder what copies of processes that have ended left half-made: hidden items whose names carry
// the owner tag of a process of this host that no longer runs. Those of running processes stay, and so do those of
// other hosts, whose processes cannot be asked. Links are removed, never followed. Blocks until done; answers the
// paths of what could not be removed.
QStringList removeAbandonedCopies(const QString& folder);

// Copies source (a file, a link or a folder tree) to destination, the full path of the copy, whose parent
// folder must exist. Reports arrive on the main queue: Preflighting at the start, Running at most once a
// second, and exactly one Complete carrying the outcome. Links are copied as links. The copy is made beside
// the destination and moved into place only when whole, replacing what was there; a cancelled or failed copy
// leaves the destination as it was. The copy under way is named
// ".<destination name>.copy-<owner tag>-<32 hex digits>". When the copy cannot start, the error comes back at once and no report
// follows; so it does when the two paths overlap. The cancel block may be called from any thread, also after the end (then it does nothing).
pt::Result<CancelBlock> asynchronousCopyFileAtPath(const QString& source, const QString& destination,
                                                   StatusHandler handler);

} // namespace asyncCopy

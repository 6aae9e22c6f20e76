#pragma once

#include <QString>

// Writes back to the disk all that the file system holding the folder has not written yet, so that files made
// seconds before stand there as a library's files do: a file not yet written back has no blocks, and its removal frees
// none, while a file system that discards freed blocks at once (ext4 mounted with "discard") makes the removal of a
// stored file wait for the disk. A removal timed without this meets one or the other by chance.
void writeBack(const QString& folder);

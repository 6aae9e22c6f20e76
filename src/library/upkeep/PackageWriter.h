#pragma once

#include "library/upkeep/PackageRemover.h"
#include "platform/plist/PropertyList.h"

#include <QByteArray>
#include <QString>

// The one way a file inside a library package, or a bundle Pictern makes, is written: whole (staged, synced and
// renamed into place, the old file's mode kept, as wholeFile::replace writes), relative to the package, through
// folders opened without following links below it. A package from elsewhere may hold a link where the library
// holds a file (META, ".backup", a swatches file) or a folder: a link in the file's place is replaced by the file
// and what it names stays as it was; a file below a linked folder is not written at all. The package itself may
// be reached through a link of the user's. An entry is renamed the same way: a link as a link, never what it names,
// and nothing below a linked folder. One thread at a time.
class PackageWriter {
public:
    explicit PackageWriter(const QString& packagePath);

    // Replaces the file at the path (absolute, or relative to the package) with the data. An error (domain
    // "NSPOSIXErrorDomain") when the path lies outside the package or below a link, or the write failed; the old
    // file then stays as it was.
    pt::Result<void> write(const QString& path, const QByteArray& data);
    pt::Result<void> writePropertyList(const QString& path, const QVariant& value,
                                       pt::PropertyList::Format format = pt::PropertyList::Format::Xml);
    // Gives the entry at `from` the path `to` (each absolute, or relative to the package), never over an entry
    // that has that path already (the error's code is then EEXIST). An error, and nothing renamed, when either
    // lies outside the package or below a link.
    pt::Result<void> rename(const QString& from, const QString& to);

private:
    // Opens the folders as the remover does, the same way for writes as for removals.
    PackageRemover folders_;
};

#pragma once

#include "library/ImportTyping.h"

#include <QString>
#include <QVector>

#include <sys/types.h>

// The entries of one folder, read by their bytes. QDir leaves out names that are no valid UTF-8; here they come
// back apart, under a readable stand-in path, so that the import can tell about them instead of passing over them.
// Sorted by name, "." and ".." left out; empty for a folder that does not read. Safe from any thread.
class PTImportFolderListing {
public:
    struct Entry {
        QString name;
        QString path;
        // A folder, or a link to one.
        bool folder = false;
        // A regular file by the listing's own type: no link, nothing to look up before it is opened.
        bool file = false;
        // A link by the listing's own type, and the type of what it leads to (0 for nothing: dangling, a loop).
        bool link = false;
        mode_t linkTarget = 0;
        // False for a link that leads nowhere, or an entry of no type that could not be looked up.
        bool exists = true;
        // For a link to a regular file of this same folder, named without a slash as icon themes make them: that
        // file's path. The file lies where the link does, and is read by this path without following a link.
        QString linkedFile;
    };

    explicit PTImportFolderListing(const QString& folder);

    const QVector<Entry>& entries() const { return entries_; }
    // PTImportFolderContents bits of what the entries are, as PTImportAnalyseFolder finds them.
    int contents(PTImportOptions options) const;
    // The names that do not decode, their bytes replaced: no file can be opened by these paths.
    const QVector<Entry>& undecodable() const { return undecodable_; }

private:
    QVector<Entry> entries_;
    QVector<Entry> undecodable_;
};

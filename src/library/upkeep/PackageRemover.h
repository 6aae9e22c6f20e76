#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// The one way an entry inside a library package goes: relative to the package, never following a link below it.
// A package from elsewhere (a copied folder, a shared drive, a library switched to) may hold a link where the
// library holds a folder or a file, to the user's documents say; the link goes as a link and what it names stays,
// and nothing below a linked folder is touched. The package itself may be reached through a link of the user's.
// The folder holding the last entry stays open for the next, so that a batch in one folder opens it once. One
// thread at a time.
class PackageRemover {
public:
    explicit PackageRemover(const QString& libraryPath);
    ~PackageRemover();
    PackageRemover(const PackageRemover&) = delete;
    PackageRemover& operator=(const PackageRemover&) = delete;

    // Removes the entry at the path (absolute, or relative to the package): a file or a link as itself, a folder
    // with everything in it. False when it is not there, or not all of it went, or the path lies outside the
    // package or below a link.
    bool remove(const QString& path);
    // Removes the entry at the path when it is no folder (a file, or a link whatever it names).
    bool removeFile(const QString& path);
    // Removes the folder at the path when it is empty.
    bool removeIfEmpty(const QString& path);
    // The descriptor of the folder at the path, opened without following links below the package, or -1 when
    // that is no folder (a link is none). The remover owns it; it stays open until another folder is asked for.
    int folder(const QString& path);
    // The parts of the path relative to the package, or none when it lies outside or is the package itself.
    QByteArrayList partsOf(const QString& path) const;
    // The descriptor of the folder the first `count` parts name (the package itself for none), opened as folder()
    // opens it; -1 when that is no folder.
    int folderOf(const QByteArrayList& parts, qsizetype count);

private:
    enum class Kind { File, EmptyFolder, Anything };
    // The open folder and the entry's name when the path names an entry right inside the folder the last entry
    // was in (a batch of one set folder's files), so that no path is cleaned or split again.
    bool inLastFolder(const QString& path, int& parent, QByteArray& name) const;
    bool removeEntry(const QString& path, Kind kind);

    QString package_;
    int packageFd_ = -1;
    QByteArray openPath_;
    int openFd_ = -1;
    // The path, as given, of the folder of the last entry asked for, when that is the open folder.
    QString lastParent_;
};

/*
 * Reads a folder by raw bytes with opendir and readdir, then sorts each entry into one of two
 * lists. Names that decode and encode back to the same bytes go to the readable list; the rest go
 * to the undecodable one. A link whose text names a regular file listed in the same folder is
 * resolved from the listing alone. Other links, and entries the file system gives no type, are
 * looked up through fstatat, which follows links. Both lists end sorted by name, and contents()
 * folds both of them into the folder's content bits.
 */
#include "transfer/import/PTImportFolderListing.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The text of the link of this name in the folder when it may name an entry of the same folder; empty otherwise.
QByteArray shortLinkText(int folder, const QByteArray& link)
{
    // A target longer than one file name cannot be an entry of this folder.
    char target[NAME_MAX + 1];
    const ssize_t length = ::readlinkat(folder, link.constData(), target, sizeof target);
    // readlinkat adds no terminating zero and returns the bytes it wrote. A length equal to the
    // buffer may be cut off, so it is refused, and so are errors (-1) and empty results.
    return length > 0 && length < ssize_t(sizeof target) ? QByteArray(target, length) : QByteArray();
}

} // namespace

PTImportFolderListing::PTImportFolderListing(const QString& folder)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    // An unreadable folder leaves both lists empty.
    if (!dir)
        return;
    const QDir parent(folder);
    struct Read {
        QByteArray bytes;
        unsigned char type;
    };
    std::vector<Read> read;
    QSet<QByteArray> regularFiles;
    // All names are gathered before any is classified, because a link may name a file listed after
    // it.
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        read.push_back({QByteArray(entry->d_name), entry->d_type});
        // Only entries typed as regular files can be link targets. A file system that reports
        // DT_UNKNOWN leaves this set empty, so its links go through fstatat.
        if (entry->d_type == DT_REG)
            regularFiles.insert(read.back().bytes);
    }
    for (const Read& entry : read) {
        const QString name = QFile::decodeName(entry.bytes);
        bool isFolder = entry.type == DT_DIR;
        mode_t target = 0;
        bool exists = true;
        QString linkedFile;
        // A link to a file beside it is known from the listing. Other links, and file systems that give no type,
        // are asked about the target.
        const QByteArray linked = entry.type == DT_LNK ? shortLinkText(::dirfd(dir), entry.bytes) : QByteArray();
        const QString linkedName = regularFiles.contains(linked) ? QFile::decodeName(linked) : QString();
        // The linked name must decode and encode back to its bytes; otherwise the path built from
        // it would not reach the file.
        if (!linkedName.isEmpty() && QFile::encodeName(linkedName) == linked) {
            target = S_IFREG;
            linkedFile = parent.filePath(linkedName);
        } else if (entry.type == DT_LNK || entry.type == DT_UNKNOWN) {
            struct stat status;
            // Flags 0 follow the link. A dangling link or a loop fails, giving exists false and
            // target 0.
            exists = ::fstatat(::dirfd(dir), entry.bytes.constData(), &status, 0) == 0;
            target = exists ? status.st_mode & S_IFMT : 0;
            isFolder = S_ISDIR(target);
        }
        // Only links record a target type. An entry of unknown type that turns out to be a folder
        // gets folder set, but file stays false.
        const bool link = entry.type == DT_LNK;
        (QFile::encodeName(name) == entry.bytes ? entries_ : undecodable_)
            .append({name, parent.filePath(name), isFolder, entry.type == DT_REG, link, link ? target : 0, exists,
                     linkedFile});
    }
    ::closedir(dir);
    // QString order compares UTF-16 units, so uppercase names sort before lowercase.
    const auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(entries_.begin(), entries_.end(), byName);
    std::sort(undecodable_.begin(), undecodable_.end(), byName);
}

int PTImportFolderListing::contents(PTImportOptions options) const
{
    // Scanning stops as soon as both bits are found. Undecodable entries count as well, so a
    // folder holding only such names still reports them.
    constexpr int All = PTImportFolderContents::AcceptedFile | PTImportFolderContents::SubFolder;
    int bits = 0;
    for (const QVector<Entry>* entries : {&entries_, &undecodable_})
        for (auto entry = entries->cbegin(); entry != entries->cend() && bits != All; ++entry)
            bits = PTImportFolderContentsWith(bits, entry->name, entry->exists, entry->folder, options);
    return bits;
}

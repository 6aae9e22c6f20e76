/*
 * Sorts import paths by file type, decides what a drop of paths makes, and reads how big an image
 * is from its header alone. One table links each extension to a type, a display name and the
 * option bit that accepts it; every lookup of type, bit, name or extension scans that table.
 * PTImportPathsTakenOnce removes repeated paths and paths inside other given folders.
 * PTImportAnalysePaths picks a group, a set or both from the paths or from a single folder's
 * entries. PTImportAnalyseFolder lists a folder directly and feeds each entry to
 * PTImportFolderContentsWith until both result bits are set.
 */
#include "library/ImportTyping.h"

#include "library/ImageHeaderProbe.h"
#include "library/ImportNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// One row of the table: the extension in lower case, the type's display name, the type, and the
// bit that accepts it.
struct TypeEntry {
    const char* extension;
    const char* name;
    PTImportFileType type;
    PTImportOptions bit;
};

// Each lookup returns the first row that matches. Other has no row, so its bit is 0 and its name
// is empty. PTImportExtensions lists the extensions in this order.
constexpr TypeEntry Types[] = {
    {"svg", "SVG", PTImportFileType::SVG, PTImportOption::AcceptSVG},
    {"png", "PNG", PTImportFileType::PNG, PTImportOption::AcceptPNG},
    {"gif", "GIF", PTImportFileType::GIF, PTImportOption::AcceptGIF},
    {"otf", "OTF", PTImportFileType::OTF, PTImportOption::AcceptOTF},
    {"ttf", "TTF", PTImportFileType::TTF, PTImportOption::AcceptTTF},
    {"icns", "ICNS", PTImportFileType::ICNS, PTImportOption::AcceptICNS},
    {"pdf", "PDF", PTImportFileType::PDF, PTImportOption::AcceptPDF},
    {"webp", "WebP", PTImportFileType::WebP, PTImportOption::AcceptWebP},
    {"ico", "ICO", PTImportFileType::ICO, PTImportOption::AcceptICO},
};

// Only what Pictern itself opens as one file. Elsewhere a folder is a folder, whatever it ends in: icon themes name
// their folders after applications ("org.example.App").
const QStringList PackageExtensions{QStringLiteral("ptlibrary"), QStringLiteral("pictern")};

QString localPath(const QString& pathOrURL)
{
    const QUrl url(pathOrURL);
    return url.isLocalFile() ? url.toLocalFile() : pathOrURL;
}

// Reads only the head of the file. SVG, OTF, TTF, PDF and Other carry no header size, so their
// width and height stay zero.
std::optional<QSize> headerSize(const QString& path, PTImportFileType type)
{
    switch (type) {
    case PTImportFileType::PNG:
        return imageHeaderProbe::pngSize(imageHeaderProbe::readHead(path));
    case PTImportFileType::GIF:
        return imageHeaderProbe::gifSize(imageHeaderProbe::readHead(path));
    case PTImportFileType::ICNS:
        return imageHeaderProbe::icnsSize(imageHeaderProbe::readHead(path));
    case PTImportFileType::ICO:
        return imageHeaderProbe::icoSize(imageHeaderProbe::readHead(path));
    case PTImportFileType::WebP:
        return imageHeaderProbe::webpSize(imageHeaderProbe::readHead(path));
    default:
        return std::nullopt;
    }
}

// Full paths of every entry, hidden and system ones included; the list is empty when the folder
// cannot be listed.
QStringList contentsOf(const QString& folder)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        paths << dir.filePath(name);
    return paths;
}

} // namespace

PTImportOptions PTDefaultImportOptions()
{
    return 0x143DC;
}

bool PTImportOptionsContain(PTImportOptions options, PTImportOptions mask)
{
    // Any one bit of the mask is enough, not all of them. A mask of 0 never matches, so a path of
    // type Other is never accepted.
    return (options & mask) != 0;
}

PTImportFileType PTImportFileTypeForExtension(const QString& extension)
{
    // The extension is lowered first, so "PNG" and "Png" both give PNG.
    const QString lower = extension.toLower();
    for (const TypeEntry& entry : Types) {
        if (lower == QLatin1String(entry.extension))
            return entry.type;
    }
    return PTImportFileType::Other;
}

PTImportOptions PTImportOptionForFileType(PTImportFileType type)
{
    for (const TypeEntry& entry : Types) {
        if (entry.type == type)
            return entry.bit;
    }
    return 0;
}

QStringList PTImportExtensions()
{
    QStringList extensions;
    for (const TypeEntry& entry : Types)
        extensions << QLatin1String(entry.extension);
    return extensions;
}

QString PTImportFileTypeName(PTImportFileType type)
{
    for (const TypeEntry& entry : Types) {
        if (entry.type == type)
            return QLatin1String(entry.name);
    }
    return QString();
}

QStringList PTImportPathsTakenOnce(const QStringList& paths, PTImportOptions options)
{
    const bool descend = PTImportOptionsContain(options, PTImportOption::DescendIntoFolders);
    // A path is known by what it is called and, links resolved, by what it is.
    const auto namesOf = [](const QString& path) {
        const QFileInfo info(localPath(path));
        QStringList names{QDir::cleanPath(info.absoluteFilePath())};
        if (const QString canonical = info.canonicalFilePath(); !canonical.isEmpty() && canonical != names.first())
            names << canonical;
        return names;
    };
    QSet<QString> folders;
    // Packages are never recorded as folders, so files inside a package that are also given are
    // kept.
    if (descend) {
        for (const QString& path : paths) {
            if (!QFileInfo(localPath(path)).isDir() || PTImportIsPackage(localPath(path)))
                continue;
            const QStringList names = namesOf(path);
            folders.unite(QSet<QString>(names.begin(), names.end()));
        }
    }
    QSet<QString> taken;
    QStringList kept;
    for (const QString& path : paths) {
        const QStringList names = namesOf(path);
        bool within = false;
        // Walking up the parents keeps this linear in the number of paths, however many folders were given.
        for (const QString& name : names) {
            // Climbs the parents until one is a given folder or the root, whose path() is itself.
            // "/a/b/c.png" checks "/a/b", then "/a", then "/". A folder is not its own parent, so
            // a given folder is itself kept.
            for (QString parent = QFileInfo(name).path(); !within; parent = QFileInfo(parent).path()) {
                within = folders.contains(parent);
                if (parent == QFileInfo(parent).path())
                    break;
            }
        }
        // The first of any repeats is the one kept, and the input order is preserved.
        if (within || std::any_of(names.begin(), names.end(), [&](const QString& name) { return taken.contains(name); }))
            continue;
        taken.unite(QSet<QString>(names.begin(), names.end()));
        kept << path;
    }
    return kept;
}

std::optional<PTImportPathInfo> PTImportPathInfoForPath(const QString& path, int flags)
{
    const QFileInfo info(path);
    // exists() follows links, so a dangling link gives nothing.
    if (!info.exists())
        return std::nullopt;
    return PTImportPathInfoForExisting(path, info.isFile(), flags);
}

PTImportPathInfo PTImportPathInfoForExisting(const QString& path, bool regularFile, int flags)
{
    const QFileInfo info(path);
    PTImportPathInfo result;
    // The type is always worked out, because the pixel size needs it even when Type is not asked
    // for.
    const PTImportFileType type = PTImportFileTypeForExtension(info.suffix());
    if (flags & PTImportPathInfoFlag::Name)
        result.name = info.completeBaseName();
    if (flags & PTImportPathInfoFlag::Type)
        result.type = type;
    if (flags & PTImportPathInfoFlag::PixelSize) {
        // Folders and other non-regular paths never have a header read, whatever their extension.
        if (const std::optional<QSize> size = regularFile ? headerSize(path, type) : std::nullopt) {
            result.width = size->width();
            result.height = size->height();
        }
    }
    return result;
}

bool PTImportPathIsAccepted(const QString& path, PTImportOptions options)
{
    const std::optional<PTImportPathInfo> info = PTImportPathInfoForPath(path, PTImportPathInfoFlag::Type);
    // Asks only for the type, so no header is read. A path that does not exist is never accepted.
    return info && PTImportOptionsContain(options, PTImportOptionForFileType(info->type));
}

bool PTImportTypeExpands(PTImportFileType type, PTImportOptions options)
{
    switch (type) {
    case PTImportFileType::OTF:
    case PTImportFileType::TTF:
        return true;
    case PTImportFileType::SVG:
        return PTImportOptionsContain(options, PTImportOption::ExpandSpriteSheets);
    case PTImportFileType::ICNS:
        return PTImportOptionsContain(options, PTImportOption::ExpandICNS);
    case PTImportFileType::ICO:
        return PTImportOptionsContain(options, PTImportOption::ExpandICO);
    default:
        return false;
    }
}

PTImportOptions PTImportOptionsForURLs(PTImportOptions options, const QStringList& paths)
{
    // A path of type Other adds 0, so the options are unchanged by it.
    for (const QString& path : paths)
        options |= PTImportOptionForFileType(PTImportFileTypeForExtension(QFileInfo(localPath(path)).suffix()));
    return options;
}

PTImportKind PTImportAnalysePaths(const QStringList& pathsOrURLs, PTImportOptions options, QString* suggestedName)
{
    QStringList paths;
    for (const QString& path : pathsOrURLs)
        paths << localPath(path);
    // No paths: the kind is Nothing and the suggested name is cleared.
    if (paths.isEmpty()) {
        if (suggestedName)
            *suggestedName = QString();
        return PTImportKind::Nothing;
    }
    const QFileInfo single(paths.first());
    const bool singleFolder = paths.size() == 1 && single.isDir();
    if (suggestedName) {
        // A single folder names the import after itself. Otherwise the folder holding the last
        // path gives the name: ["/x/Icons/a.png"] gives "Icons".
        const QString name = singleFolder ? single.fileName() : QFileInfo(QFileInfo(paths.last()).absolutePath()).fileName();
        *suggestedName = PTImportOptionsContain(options, PTImportOption::KeepFileNames) ? name : PTPrettifyName(name);
    }
    // Without this option, any drop that has paths makes a set.
    if (!PTImportOptionsContain(options, PTImportOption::FoldersBecomeGroupsAndSets))
        return PTImportKind::Set;
    // One existing folder is judged by its entries. One existing file gives no entries and so
    // makes a set. Several paths, or one missing path, are judged as they are.
    const QStringList entries = paths.size() == 1 && single.exists() ? (single.isDir() ? contentsOf(paths.first()) : QStringList())
                                                                      : paths;
    bool files = false;
    bool folders = false;
    for (const QString& entry : entries) {
        // Acceptance is tested before being a folder, so a folder named "x.svg" counts as a file
        // here.
        if (PTImportPathIsAccepted(entry, options))
            files = true;
        else if (QFileInfo(entry).isDir())
            folders = true;
    }
    // Any folder makes a group, adding a set when accepted files sit beside it. Files alone, or
    // nothing recognised, make a set.
    if (folders)
        return files ? PTImportKind::GroupAndSet : PTImportKind::Group;
    return PTImportKind::Set;
}

int PTImportAnalyseFolder(const QString& folder, PTImportOptions options)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return 0;
    int bits = 0;
    // The listing's types spare a status per file; links and file systems that give none are asked.
    while (bits != (PTImportFolderContents::AcceptedFile | PTImportFolderContents::SubFolder)) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        bool exists = true;
        bool isFolder = entry->d_type == DT_DIR;
        // fstatat is called with no flags, so it follows links. A dangling link counts as not
        // existing and is never a folder.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat status;
            exists = ::fstatat(::dirfd(dir), entry->d_name, &status, 0) == 0;
            isFolder = exists && S_ISDIR(status.st_mode);
        }
        bits = PTImportFolderContentsWith(bits, QFile::decodeName(entry->d_name), exists, isFolder, options);
    }
    ::closedir(dir);
    return bits;
}

int PTImportFolderContentsWith(int found, const QString& name, bool exists, bool isFolder, PTImportOptions options)
{
    const auto accepted = [&] {
        const PTImportFileType type = PTImportFileTypeForExtension(QFileInfo(name).suffix());
        return PTImportOptionsContain(options, PTImportOptionForFileType(type));
    };
    // Only the first accepted entry adds AcceptedFile, and it returns straight away. An accepted
    // folder found first therefore counts as a file only; after that, entries can add only
    // SubFolder.
    if (!(found & PTImportFolderContents::AcceptedFile) && exists && accepted())
        return found | PTImportFolderContents::AcceptedFile;
    return isFolder ? found | PTImportFolderContents::SubFolder : found;
}

bool PTImportIsPackage(const QString& path)
{
    const QFileInfo info(path);
    // The path must be a folder. Its suffix is compared without regard to case, so "Lib.PTLIBRARY"
    // counts as a package.
    return info.isDir() && PackageExtensions.contains(info.suffix(), Qt::CaseInsensitive);
}

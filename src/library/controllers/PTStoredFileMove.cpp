#include "library/controllers/PTStoredFileMove.h"

#include "library/PTLibraryController.h"
#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/ConcurrentPackageRemoval.h"
#include "library/upkeep/PTLibraryShell.h"
#include "library/upkeep/PTRemovalJournal.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often the removal of a batch's files tells how far it got: about 30 times a second.
constexpr int ProgressIntervalMs = 33;

// An entry that was to go and stayed, by the folder the user finds it in (links resolved): a folder itself, a file
// the folder holding it.
struct Kept {
    QString folder;
    bool isFolder = false;
};

// Where the entry the remover left stays; nothing when it is not there (gone already, or never made).
std::optional<Kept> keptEntry(const QString& path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    const bool isFolder = S_ISDIR(status.st_mode);
    const QString folder = isFolder ? path : QFileInfo(path).path();
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    return Kept{resolved.isEmpty() ? folder : resolved, isFolder};
}

// The deepest folder that holds all the folders, or is one of them.
QString commonFolder(const QSet<QString>& folders)
{
    QString common = *folders.cbegin();
    for (const QString& folder : folders) {
        while (common != u'/' && folder != common && !folder.startsWith(common + u'/'))
            common = QFileInfo(common).path();
    }
    return common;
}

// "a file", "5 files and a folder".
QString countedEntries(qsizetype files, qsizetype folders)
{
    const auto counted = [](qsizetype count, const QString& singular, const QString& plural) {
        return count == 1 ? QStringLiteral("a ") + singular : QStringLiteral("%1 %2").arg(count).arg(plural);
    };
    QStringList parts;
    if (files > 0)
        parts << counted(files, QStringLiteral("file"), QStringLiteral("files"));
    if (folders > 0)
        parts << counted(folders, QStringLiteral("folder"), QStringLiteral("folders"));
    return parts.join(QStringLiteral(" and "));
}

} // namespace

bool PTStoredFileMove::placeInto(const QString& source, const QString& folder, const QString& name,
                                 Placement placement)
{
    if (folder.isEmpty() || source.isEmpty() || !QFileInfo(source).isFile())
        return false;
    const QString target = QDir(folder).filePath(name);
    if (placement == Placement::Link
        && ::linkat(AT_FDCWD, QFile::encodeName(source).constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                    AT_SYMLINK_FOLLOW) == 0)
        return true;
    return QFile::copy(source, target);
}

PTStoredFileMove::Restore PTStoredFileMove::fileValues(const PTItem* item)
{
    return [fileName = item->newFileName(), type = item->type(), date = item->date(), unicode = item->unicode(),
            width = item->width(), height = item->height()](PTItem* item) {
        item->setNewFileName(fileName);
        item->setType(type);
        item->setDate(date);
        item->setUnicode(unicode);
        item->setWidth(width);
        item->setHeight(height);
    };
}

// What the saves of one change share: the journal, the worker that removes their files, and how many saves have
// not ended yet; the change ends when the last has.
struct PTStoredFileMove::Batches {
    std::shared_ptr<PTRemovalJournal> journal;
    // One worker for the change, so that each save's files go once those of the saves before it have gone.
    pt::DispatchQueue files = pt::DispatchQueue::serial(QStringLiteral("stored file removals"));
    int pending = 0;
    bool ending = false;
    bool failed = false;
    std::function<void(bool stored)> completion;
    std::function<void(qsizetype removed)> progress;
    qsizetype removed = 0;
    // What stayed on the disk, so far.
    QSet<QString> keptFolders;
    qsizetype keptFiles = 0;
    qsizetype keptFolderCount = 0;

    // The change's journal, made with its first record.
    PTRemovalJournal& journalled()
    {
        if (!journal)
            journal = std::make_shared<PTRemovalJournal>();
        return *journal;
    }

    void kept(const QVector<Kept>& entries)
    {
        for (const Kept& entry : entries) {
            keptFolders.insert(entry.folder);
            ++(entry.isFolder ? keptFolderCount : keptFiles);
        }
    }

    // Says what stayed, and where (main thread).
    void tellKept() const
    {
        const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed();
        if (keptFolders.isEmpty() || !shell)
            return;
        const QString& message = keptFiles + keptFolderCount == 1 ? KeptMessage : KeptManyMessage;
        shell->postNotice(KeptTitle, message.arg(countedEntries(keptFiles, keptFolderCount),
                                                 QDir::toNativeSeparators(commonFolder(keptFolders))));
    }

    // Files of a batch have gone (main thread).
    void gone(qsizetype count)
    {
        removed += count;
        if (progress && count > 0)
            progress(removed);
    }

    // A save and its files were dealt with (main thread).
    void ended()
    {
        if (--pending > 0 || !ending)
            return;
        // What stayed would stay again at the next launch: the journal goes all the same, and the notice says
        // where the files are.
        if (!failed && journal)
            journal->finish();
        tellKept();
        // The completion may hold what holds these batches.
        if (const auto then = std::exchange(completion, {}))
            then(!failed);
    }
};

PTStoredFileMove::PTStoredFileMove() : batches_(std::make_shared<Batches>()) {}

void PTStoredFileMove::removeOnceStored(const QString& path)
{
    if (!path.isEmpty())
        removeOnceStored(QStringList{path});
}

void PTStoredFileMove::removeOnceStored(const QStringList& paths)
{
    // Without a library there is no folder: nothing to remove.
    if (paths.isEmpty() || !PTLibraryController::currentLibrary())
        return;
    batches_->journalled().record(paths);
    for (const QString& path : paths)
        if (!path.isEmpty())
            removals_.append(path);
}

void PTStoredFileMove::recordWholeRemoval(const QStringList& itemUris, const QStringList& setFolders,
                                          const QStringList& groupUris)
{
    if ((itemUris.isEmpty() && setFolders.isEmpty() && groupUris.isEmpty()) || !PTLibraryController::currentLibrary())
        return;
    batches_->journalled().recordWhole(itemUris, setFolders, groupUris);
}

void PTStoredFileMove::replaceOnceStored(PTItem* item, const QString& oldFile, Restore restore)
{
    const QString newFile = item->fileURL().toLocalFile();
    if (oldFile != newFile)
        removeOnceStored(oldFile);
    // The save gives a new item its permanent identity; the completion finds it only under that one.
    if (item->objectID().isTemporary())
        if (auto obtained = item->context()->obtainPermanentIDs({item}); !obtained)
            qCWarning(lcLibrary).noquote() << obtained.error().toString();
    replacements_.append({item->objectID(), newFile, std::move(restore)});
}

void PTStoredFileMove::setRemovalProgressHandler(std::function<void(qsizetype removed)> handler)
{
    batches_->progress = std::move(handler);
}

void PTStoredFileMove::saveSoFar()
{
    startSave(false);
}

void PTStoredFileMove::save(std::function<void(bool stored)> completion)
{
    batches_->completion = std::move(completion);
    startSave(true);
}

bool PTStoredFileMove::keptFiles() const
{
    return !batches_->keptFolders.isEmpty();
}

void PTStoredFileMove::startSave(bool last)
{
    ++batches_->pending;
    batches_->ending = batches_->ending || last;
    // Until the store holds the change it names the old paths, and a crash must find them there.
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    PTSaveManagedObjectContextWithCompletion([batches = batches_,
                                              removals = std::make_shared<const QStringList>(std::exchange(removals_, {})),
                                              libraryPath = library ? library->path() : QString(),
                                              replacements = std::exchange(replacements_, {})](const pt::Error& error) {
        if (error.isNull()) {
            batches->files.async([batches, removals, libraryPath] {
                qsizetype told = 0;
                const QStringList stayed = ConcurrentPackageRemoval::remove(
                    libraryPath, *removals, ProgressIntervalMs, [&told, batches](qsizetype removed) {
                        told += removed;
                        pt::DispatchQueue::main().async([batches, removed] { batches->gone(removed); });
                    });
                QVector<Kept> kept;
                for (const QString& path : stayed)
                    if (const std::optional<Kept> entry = keptEntry(path))
                        kept.append(*entry);
                const qsizetype untold = removals->size() - told;
                if (!kept.isEmpty())
                    qCWarning(lcLibrary) << "kept" << kept.size() << "files or folders that could not be removed";
                pt::DispatchQueue::main().async([batches, untold, kept] {
                    batches->kept(kept);
                    batches->gone(untold);
                    batches->ended();
                });
            });
            return;
        }
        // The journal stays: should a later save store the change after all, the next launch removes the files.
        batches->failed = true;
        if (!removals->isEmpty())
            qCWarning(lcLibrary) << "kept" << removals->size() << "old files or folders: the change was not stored";
        restore(replacements, *batches);
        batches->ended();
    });
}

void PTStoredFileMove::restore(const QVector<Replacement>& replacements, Batches& batches)
{
    pt::store::ObjectContext* context = PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr;
    QStringList kept;
    for (const Replacement& replacement : replacements) {
        PTItem* item = context ? PTItem::from(context->existingObjectWithID(replacement.item)) : nullptr;
        // An item deleted or changed again since belongs to a later change.
        if (!item || item->isDeleted() || item->fileURL().toLocalFile() != replacement.newFile)
            continue;
        replacement.restore(item);
        if (item->fileURL().toLocalFile() != replacement.newFile)
            kept << replacement.newFile;
    }
    if (kept.isEmpty())
        return;
    // A failed write keeps its changes, and a save already queued behind it may store the new name after all:
    // the new file stays beside the old one, and the next launch removes whichever no stored item names.
    batches.journalled().record(kept);
    qCWarning(lcLibrary) << "kept" << kept.size() << "new files beside the old ones: the change was not stored";
}

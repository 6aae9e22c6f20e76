#include "library/controllers/PTStoredFileMove.h"

#include "library/PTLibraryController.h"
#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTRemovalJournal.h"
#include "library/upkeep/PackageRemover.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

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

namespace {

// Removes the paths from `from` on, a turn of the main queue at a time so that a large removal never holds the
// interface; the journal goes with the last of them. One remover serves every turn: the folder of a batch's files
// is opened once.
void removeInTurns(std::shared_ptr<const QStringList> paths, qsizetype from, std::shared_ptr<PackageRemover> remover,
                   std::shared_ptr<PTRemovalJournal> journal, std::function<void()> then)
{
    const qsizetype end = std::min(paths->size(), from + PTStoredFileMove::RemovalsPerTurn);
    for (qsizetype i = from; i < end; ++i)
        remover->remove(paths->at(i));
    if (end < paths->size()) {
        pt::DispatchQueue::main().async([paths, end, remover, journal, then = std::move(then)]() mutable {
            removeInTurns(paths, end, remover, journal, std::move(then));
        });
        return;
    }
    if (journal)
        journal->finish();
    then();
}

} // namespace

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
    if (!journal_)
        journal_ = std::make_shared<PTRemovalJournal>();
    journal_->record(paths);
    for (const QString& path : paths)
        if (!path.isEmpty())
            removals_.append(path);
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

void PTStoredFileMove::save(std::function<void(bool stored)> completion)
{
    // Until the store holds the change it names the old paths, and a crash must find them there.
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    PTSaveManagedObjectContextWithCompletion([removals = std::make_shared<const QStringList>(removals_),
                                              remover = std::make_shared<PackageRemover>(library ? library->path() : QString()),
                                              journal = journal_,
                                              replacements = replacements_,
                                              completion = std::move(completion)](const pt::Error& error) {
        if (error.isNull()) {
            removeInTurns(removals, 0, remover, journal, [completion] {
                if (completion)
                    completion(true);
            });
            return;
        }
        // The journal stays: should a later save store the change after all, the next launch removes the files.
        if (!removals->isEmpty())
            qCWarning(lcLibrary) << "kept" << removals->size() << "old files or folders: the change was not stored";
        pt::store::ObjectContext* context = PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr;
        for (const Replacement& replacement : replacements) {
            PTItem* item = context ? PTItem::from(context->existingObjectWithID(replacement.item)) : nullptr;
            // An item deleted or changed again since belongs to a later change.
            if (!item || item->isDeleted() || item->fileURL().toLocalFile() != replacement.newFile)
                continue;
            replacement.restore(item);
            if (item->fileURL().toLocalFile() != replacement.newFile)
                remover->removeFile(replacement.newFile);
        }
        if (completion)
            completion(false);
    });
}

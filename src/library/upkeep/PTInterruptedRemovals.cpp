#include "library/upkeep/PTInterruptedRemovals.h"

#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/upkeep/PTRemovalJournal.h"
#include "library/upkeep/PackageRemover.h"
#include "library/upkeep/PackageSetFolder.h"
#include "platform/runtime/Logging.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

using pt::store::ObjectContext;

namespace {

QString folderName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The recorded files that no item of their folder's set names.
void removeUnnamedFiles(ObjectContext& context, const QString& libraryPath, const QStringList& files)
{
    QHash<QString, QStringList> byFolder;
    for (const QString& file : files)
        byFolder[folderName(QFileInfo(file).path())] << QFileInfo(file).fileName();
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        PackageSetFolder folder(libraryPath, it.key());
        if (!folder.isOpen())
            continue;
        QSet<QString> named;
        if (PTCollection* set = PTCollection::withIdentifier(context, it.key()))
            for (PTItem* item : set->items())
                named.insert(item->newFileName());
        for (const QString& file : it.value())
            if (!named.contains(file))
                folder.remove(file);
    }
}

// The recorded set folders of sets no longer stored.
void removeFoldersOfGoneSets(ObjectContext& context, const QString& libraryPath, const QStringList& folders)
{
    for (const QString& path : folders) {
        const QString name = folderName(path);
        if (!PTCollection::withIdentifier(context, name))
            PackageSetFolder(libraryPath, name).removeWithContents();
    }
}

} // namespace

void PTInterruptedRemovals::tidy(std::function<void()> done)
{
    const auto tidying = [](ObjectContext& worker, const QStringList& journals, const QString& libraryPath) {
        PackageRemover package(libraryPath);
        for (const QString& journal : journals) {
            const std::optional<PTRemovalJournal::Entries> entries = PTRemovalJournal::read(journal, libraryPath);
            if (entries) {
                qCInfo(lcLibrary).noquote() << "ending an interrupted removal of" << entries->files.size()
                                            << "files and" << entries->folders.size() << "set folders";
                removeUnnamedFiles(worker, libraryPath, entries->files);
                removeFoldersOfGoneSets(worker, libraryPath, entries->folders);
            }
            // Ended, or not a journal we made: it goes now (a link, not what it names).
            package.remove(journal);
        }
        return std::function<void()>();
    };
    PTJournalFile::tidy(PTRemovalJournal::FolderName, PTRemovalJournal::Extension, tidying, std::move(done));
}

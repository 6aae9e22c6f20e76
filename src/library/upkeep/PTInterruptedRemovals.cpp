#include "library/upkeep/PTInterruptedRemovals.h"

#include "library/controllers/PTCollectionController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/upkeep/PTLibraryShell.h"
#include "library/upkeep/PTRemovalJournal.h"
#include "library/upkeep/PackageRemover.h"
#include "library/upkeep/PackageSetFolder.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Logging.h"
#include "platform/store/StoreCoordinator.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

using pt::store::ObjectContext;

namespace {

// What the sets and groups named by the journals held when the launch took them out.
struct Whole {
    qsizetype sets = 0;
    qsizetype groups = 0;
    qsizetype items = 0;

    bool isEmpty() const { return sets == 0 && groups == 0; }
    QString text() const
    {
        QStringList parts;
        if (sets > 0)
            parts << (sets == 1 ? QStringLiteral("1 set") : QStringLiteral("%1 sets").arg(sets));
        if (groups > 0)
            parts << (groups == 1 ? QStringLiteral("1 group") : QStringLiteral("%1 groups").arg(groups));
        const QString icons = items == 1 ? QStringLiteral("1 icon") : QStringLiteral("%1 icons").arg(items);
        return parts.join(QStringLiteral(" and ")) + QStringLiteral(" with ") + icons;
    }
};

// Takes the set out with its items, as the removal would have.
void removeSet(ObjectContext& context, PTCollection* set, Whole& whole)
{
    const QVector<PTItem*> items = set->items();
    // From the last item on: each leaves the end of the set's list, which stays cheap to shorten.
    for (auto item = items.crbegin(); item != items.crend(); ++item) {
        (*item)->setLicence(nullptr);
        (*item)->setCollection(nullptr);
        context.deleteObject(*item);
    }
    whole.items += items.size();
    set->setLicence(nullptr);
    set->setGroup(nullptr);
    context.deleteObject(set);
    ++whole.sets;
}

// Takes the group out with every group and set below it; what may not go (the Miscellaneous set) moves to the
// top level. A looped tree is walked once.
void removeGroup(ObjectContext& context, PTGroup* top, Whole& whole)
{
    QVector<PTGroup*> pending{top};
    QSet<PTGroup*> seen;
    while (!pending.isEmpty()) {
        PTGroup* group = pending.takeLast();
        if (seen.contains(group))
            continue;
        seen.insert(group);
        for (PTCollection* set : group->sets()) {
            if (set->removeable())
                removeSet(context, set, whole);
            else
                set->setGroup(nullptr);
        }
        for (PTGroup* child : group->groups()) {
            pending.append(child);
            child->setGroup(nullptr);
        }
        group->setGroup(nullptr);
        context.deleteObject(group);
        ++whole.groups;
    }
}

// Finishes what the journal's removal took whole: its sets, then its groups.
void removeWhole(ObjectContext& context, const PTRemovalJournal::Entries& entries, Whole& whole)
{
    for (const QString& folder : entries.wholeSets) {
        PTCollection* set = PTCollection::withIdentifier(context, QFileInfo(folder).fileName());
        if (set && !set->isDeleted() && set->removeable())
            removeSet(context, set, whole);
    }
    const std::shared_ptr<pt::store::StoreCoordinator> coordinator = context.sharedCoordinator();
    for (const QString& uri : entries.wholeGroups) {
        const std::optional<pt::store::ObjectID> id = coordinator->objectIDForUri(uri);
        PTGroup* group = id ? PTGroup::from(context.existingObjectWithID(*id)) : nullptr;
        if (group && !group->isDeleted())
            removeGroup(context, group, whole);
    }
}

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

void tell(const Whole& whole, bool stored)
{
    // The sets list shows what the main context's controllers hold; a worker's removal reaches it only so.
    if (stored)
        PTCollectionController::sharedController().purgeAndNotify({});
    if (const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed())
        shell->postNotice(stored ? PTInterruptedRemovals::FinishedTitle : PTInterruptedRemovals::NotFinishedTitle,
                          (stored ? PTInterruptedRemovals::FinishedMessage : PTInterruptedRemovals::NotFinishedMessage)
                              .arg(whole.text()));
}

} // namespace

void PTInterruptedRemovals::tidy(std::function<void()> done)
{
    const auto tidying = [](ObjectContext& worker, const QStringList& journals, const QString& libraryPath) {
        PackageRemover package(libraryPath);
        QVector<PTRemovalJournal::Entries> read;
        Whole whole;
        for (const QString& journal : journals) {
            const std::optional<PTRemovalJournal::Entries> entries = PTRemovalJournal::read(journal, libraryPath);
            if (!entries) {
                // Not a journal we made: it goes now (a link, not what it names).
                package.remove(journal);
                continue;
            }
            read.append(*entries);
            removeWhole(worker, *entries, whole);
        }
        // The files go only once the store no longer names them; else all stays, the journals too, for the next
        // launch to try again.
        const bool stored = whole.isEmpty() || worker.save();
        // Said as soon as the store holds it, behind the merge of the save: the files of tens of thousands of
        // icons take their time to go.
        if (!whole.isEmpty())
            pt::DispatchQueue::main().async([whole, stored] { tell(whole, stored); });
        if (stored) {
            for (const PTRemovalJournal::Entries& entries : std::as_const(read)) {
                qCInfo(lcLibrary).noquote() << "ending an interrupted removal of" << entries.files.size()
                                            << "files and" << entries.folders.size() + entries.wholeSets.size()
                                            << "set folders";
                removeUnnamedFiles(worker, libraryPath, entries.files);
                removeFoldersOfGoneSets(worker, libraryPath, entries.folders + entries.wholeSets);
            }
            for (const QString& journal : journals)
                package.remove(journal);
        }
        return std::function<void()>();
    };
    PTJournalFile::tidy(PTRemovalJournal::FolderName, PTRemovalJournal::Extension, tidying, std::move(done));
}

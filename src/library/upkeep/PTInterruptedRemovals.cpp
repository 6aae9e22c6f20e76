#include "library/upkeep/PTInterruptedRemovals.h"

#include "library/PTLibraryController.h"
#include "library/controllers/PTCollectionController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/store/ContextAdditions.h"
#include "library/upkeep/PTLibraryShell.h"
#include "library/upkeep/PTRemovalJournal.h"
#include "library/upkeep/PackageRemover.h"
#include "library/upkeep/PackageSetFolder.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Logging.h"
#include "platform/store/StoreCoordinator.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

using pt::store::ObjectContext;

namespace {

// What the items, sets and groups named by the journals held when the launch took them out.
struct Whole {
    qsizetype sets = 0;
    qsizetype groups = 0;
    // The items of those sets, and the items chosen on their own.
    qsizetype items = 0;
    qsizetype chosenItems = 0;

    bool isEmpty() const { return sets == 0 && groups == 0 && chosenItems == 0; }
    void add(const Whole& other)
    {
        sets += other.sets;
        groups += other.groups;
        items += other.items;
        chosenItems += other.chosenItems;
    }
    static QString icons(qsizetype count)
    {
        return count == 1 ? QStringLiteral("1 icon") : QStringLiteral("%1 icons").arg(count);
    }
    QString text() const
    {
        QStringList parts;
        if (sets > 0)
            parts << (sets == 1 ? QStringLiteral("1 set") : QStringLiteral("%1 sets").arg(sets));
        if (groups > 0)
            parts << (groups == 1 ? QStringLiteral("1 group") : QStringLiteral("%1 groups").arg(groups));
        if (parts.isEmpty())
            return icons(chosenItems);
        const QString containers = parts.join(QStringLiteral(" and ")) + QStringLiteral(" with ") + icons(items);
        if (chosenItems == 0)
            return containers;
        return containers + QStringLiteral(" and ")
            + (chosenItems == 1 ? QStringLiteral("1 other icon") : QStringLiteral("%1 other icons").arg(chosenItems));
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

// Takes the items out, and answers their files, which go once the store no longer names them.
QStringList removeItems(ObjectContext& context, const QString& libraryPath, const QStringList& uris, Whole& whole)
{
    const std::shared_ptr<pt::store::StoreCoordinator> coordinator = context.sharedCoordinator();
    QVector<pt::store::ObjectID> ids;
    ids.reserve(uris.size());
    for (const QString& uri : uris)
        if (const std::optional<pt::store::ObjectID> id = coordinator->objectIDForUri(uri))
            ids.append(*id);
    // A read for the rows of many: a selection of tens of thousands is not read an item at a time.
    constexpr qsizetype ItemsPerRead = 1000;
    for (qsizetype i = 0; i < ids.size(); i += ItemsPerRead)
        contextAdditions::loadObjectsWithIDs(context, ids.mid(i, ItemsPerRead));
    const QDir sets(QDir(libraryPath).filePath(PTLibraryController::SetsFolderName));
    QStringList files;
    for (const pt::store::ObjectID& id : std::as_const(ids)) {
        // One the read left a fault is gone from the store already (its save ended before the kill).
        PTItem* item = PTItem::from(context.objectWithID(id));
        if (!item || item->isFault() || item->isDeleted())
            continue;
        if (PTCollection* set = item->collection())
            if (const QString file = item->filePathIn(sets.filePath(set->computedIdentifier())); !file.isEmpty())
                files << file;
        item->setLicence(nullptr);
        item->setCollection(nullptr);
        context.deleteObject(item);
        ++whole.chosenItems;
    }
    return files;
}

// Finishes what the journal's removal took whole: its items, its sets, then its groups. Answers the files of the
// items it took out.
QStringList removeWhole(ObjectContext& context, const QString& libraryPath, const PTRemovalJournal::Entries& entries,
                        Whole& whole)
{
    const QStringList files = removeItems(context, libraryPath, entries.wholeItems, whole);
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
    return files;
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

// What the launch did with the removals it found: finished, left for a later launch, or given up for good.
enum class Outcome { Finished, Postponed, Kept };

void tell(const Whole& whole, Outcome outcome)
{
    // The sets list shows what the main context's controllers hold; a worker's removal reaches it only so.
    if (outcome == Outcome::Finished)
        PTCollectionController::sharedController().purgeAndNotify({});
    const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed();
    if (!shell)
        return;
    switch (outcome) {
    case Outcome::Finished:
        shell->postNotice(PTInterruptedRemovals::FinishedTitle, PTInterruptedRemovals::FinishedMessage.arg(whole.text()));
        break;
    case Outcome::Postponed:
        shell->postNotice(PTInterruptedRemovals::NotFinishedTitle,
                          PTInterruptedRemovals::PostponedMessage.arg(whole.text()));
        break;
    case Outcome::Kept:
        shell->postNotice(PTInterruptedRemovals::NotFinishedTitle,
                          PTInterruptedRemovals::NotFinishedMessage.arg(whole.text()));
        break;
    }
}

} // namespace

void PTInterruptedRemovals::tidy(std::function<void()> done)
{
    const auto tidying = [](ObjectContext& worker, const QStringList& journals, const QString& libraryPath) {
        PackageRemover package(libraryPath);
        QVector<PTRemovalJournal::Entries> read;
        // What each journal's removal took whole, in the order of `read`.
        QVector<Whole> wholes;
        QStringList made;
        for (const QString& journal : journals) {
            std::optional<PTRemovalJournal::Entries> entries = PTRemovalJournal::read(journal, libraryPath);
            if (!entries) {
                // Not a journal we made: it goes now (a link, not what it names).
                package.remove(journal);
                continue;
            }
            made << journal;
            Whole whole;
            entries->files += removeWhole(worker, libraryPath, *entries, whole);
            read.append(*entries);
            wholes.append(whole);
        }
        Whole whole;
        for (const Whole& each : std::as_const(wholes))
            whole.add(each);
        // The files go only once the store no longer names them; else all stays, the journals too, for the next
        // launch to try again.
        const bool stored = whole.isEmpty() || worker.save();
        if (!stored) {
            // A failed write keeps its changes: none of them may reach the store by a later save.
            worker.reset();
            // What is said to stay, stays: the journals no longer name it for a later launch. Where they cannot
            // be changed (a read-only library), a later launch finishes the removal, and that is what is said.
            Whole postponed, given;
            for (qsizetype i = 0; i < made.size(); ++i) {
                if (wholes[i].isEmpty())
                    continue;
                const bool struck = PTJournalFile::strike(made[i], libraryPath, PTRemovalJournal::wholeRecordKinds());
                (struck ? given : postponed).add(wholes[i]);
            }
            pt::DispatchQueue::main().async([postponed, given] {
                if (!given.isEmpty())
                    tell(given, Outcome::Kept);
                if (!postponed.isEmpty())
                    tell(postponed, Outcome::Postponed);
            });
            return std::function<void()>();
        }
        // Said as soon as the store holds it, behind the merge of the save: the files of tens of thousands of
        // icons take their time to go.
        if (!whole.isEmpty())
            pt::DispatchQueue::main().async([whole] { tell(whole, Outcome::Finished); });
        for (const PTRemovalJournal::Entries& entries : std::as_const(read)) {
            qCInfo(lcLibrary).noquote() << "ending an interrupted removal of" << entries.files.size() << "files and"
                                        << entries.folders.size() + entries.wholeSets.size() << "set folders";
            removeUnnamedFiles(worker, libraryPath, entries.files);
            removeFoldersOfGoneSets(worker, libraryPath, entries.folders + entries.wholeSets);
        }
        for (const QString& journal : made)
            package.remove(journal);
        return std::function<void()>();
    };
    PTJournalFile::tidy(PTRemovalJournal::FolderName, PTRemovalJournal::Extension, tidying, std::move(done));
}

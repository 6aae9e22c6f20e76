#include "library/upkeep/PTInterruptedImports.h"

#include "library/controllers/PTCollectionController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/upkeep/PTImportJournal.h"
#include "library/upkeep/PTLibraryShell.h"
#include "library/upkeep/PackageRemover.h"
#include "library/upkeep/PackageSetFolder.h"
#include "platform/runtime/Defaults.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/StoreCoordinator.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QVector>

#include <optional>
#include <utility>

using pt::store::ManagedObject;
using pt::store::ObjectContext;
using pt::store::ObjectID;

namespace {

struct Kept {
    qint64 items = 0;
    QSet<ObjectID> sets;
};

QString counted(qint64 count, const QString& one, const QString& several)
{
    return count == 1 ? one : several.arg(count);
}

QString keptText(const Kept& kept)
{
    if (kept.items == 0)
        return PTInterruptedImports::NothingKeptMessage;
    const QString items = counted(kept.items, QStringLiteral("1 icon"), QStringLiteral("%1 icons"));
    const QString sets = counted(kept.sets.size(), QStringLiteral("1 set"), QStringLiteral("%1 sets"));
    return (kept.items == 1 ? PTInterruptedImports::KeptOneMessage : PTInterruptedImports::KeptMessage).arg(items, sets);
}

// The stored sets the import made for itself alone, which go whatever they hold.
QVector<PTCollection*> temporarySets(ObjectContext& context, const QStringList& temporaries)
{
    QVector<PTCollection*> sets;
    const std::shared_ptr<pt::store::StoreCoordinator> coordinator = context.sharedCoordinator();
    for (const QString& uri : temporaries) {
        const std::optional<ObjectID> id = coordinator->objectIDForUri(uri);
        if (PTCollection* set = PTCollection::from(id ? context.existingObjectWithID(*id) : nullptr))
            sets << set;
    }
    return sets;
}

// Set folder name and file names in it.
using FilesByFolder = QHash<QString, QStringList>;

// What the launch removes from the disk.
struct Leftovers {
    // Files no stored item names: they go whether the tidy is stored or not.
    FilesByFolder unnamed;
    // Files of the import's own temporary sets, which go once the store no longer holds those sets.
    FilesByFolder ofTemporaries;
    // Names of set folders that go when empty, once the tidy is stored.
    QStringList folders;
};

// Sorts the copied files into those no stored item of their folder's set names, those the import's own temporary
// sets name, and the ones that stay, which it counts. Only files made after the import began are its own: a name
// it found taken was another file's.
void findUnnamedFiles(ObjectContext& context, const QString& libraryPath, const PTImportJournal::Entries& entries,
                      const QSet<QString>& temporaryFolders, Kept& kept, Leftovers& leftovers)
{
    QHash<QString, QSet<QString>> byFolder;
    for (const QString& file : entries.files)
        byFolder[QFileInfo(QFileInfo(file).path()).fileName()].insert(QFileInfo(file).fileName());
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        PackageSetFolder folder(libraryPath, it.key());
        if (!folder.isOpen())
            continue;
        const bool temporary = temporaryFolders.contains(it.key());
        PTCollection* set = PTCollection::withIdentifier(context, it.key());
        QSet<QString> named;
        for (PTItem* item : set ? set->items() : QVector<PTItem*>())
            named.insert(item->newFileName());
        for (const QString& file : it.value()) {
            const std::optional<QDateTime> changed = folder.changeTime(file);
            if (!changed || !entries.began.isValid() || *changed < entries.began)
                continue;
            if (!named.contains(file)) {
                leftovers.unnamed[it.key()] << file;
            } else if (temporary) {
                leftovers.ofTemporaries[it.key()] << file;
            } else {
                ++kept.items;
                kept.sets.insert(set->objectID());
            }
        }
        // The folder of a set that was never stored, or that goes now.
        if (!set || temporary)
            leftovers.folders << it.key();
    }
}

void removeFiles(const QString& libraryPath, const FilesByFolder& files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        PackageSetFolder folder(libraryPath, it.key());
        for (const QString& file : it.value())
            folder.remove(file);
    }
}

// Removes the sets and groups the import made that hold nothing; their folders go with the leftovers. Children
// were made after their parents: walking backwards removes a group's empty sets and groups before the group is
// looked at. Answers how many sets and groups went.
qsizetype removeEmptyContainers(ObjectContext& context, const QStringList& containers, Leftovers& leftovers)
{
    qsizetype removed = 0;
    const std::shared_ptr<pt::store::StoreCoordinator> coordinator = context.sharedCoordinator();
    for (auto uri = containers.crbegin(); uri != containers.crend(); ++uri) {
        const std::optional<ObjectID> id = coordinator->objectIDForUri(*uri);
        ManagedObject* object = id ? context.existingObjectWithID(*id) : nullptr;
        if (PTCollection* set = PTCollection::from(object); set && set->items().isEmpty()) {
            leftovers.folders << set->computedIdentifier();
            context.deleteObject(set);
            ++removed;
        } else if (PTGroup* group = PTGroup::from(object);
                   group && group->sets().isEmpty() && group->groups().isEmpty()) {
            context.deleteObject(group);
            ++removed;
        }
    }
    return removed;
}

// The journals of one kind that were read, and what the library keeps of their work.
struct Interrupted {
    qsizetype count = 0;
    Kept kept;
    // What the store still holds when the tidy cannot be stored: the temporary sets too.
    Kept held;
};

void tell(const Interrupted& interrupted, PTImportJournal::Kind kind, const QString& informativeText)
{
    const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed();
    if (!shell || interrupted.count == 0)
        return;
    const bool copy = kind == PTImportJournal::Kind::Copy;
    const QString& one = copy ? PTInterruptedImports::CopyAlertMessage : PTInterruptedImports::AlertMessage;
    const QString& several =
        copy ? PTInterruptedImports::CopyAlertMessageForSeveral : PTInterruptedImports::AlertMessageForSeveral;
    shell->presentAlert(interrupted.count == 1 ? one : several.arg(interrupted.count), informativeText);
}

QStringList journalsToldInSettings()
{
    QStringList names;
    for (const QVariant& name : pt::Defaults::standard().arrayForKey(PTInterruptedImports::ToldJournalsKey))
        names << name.toString();
    return names;
}

// Main thread.
void noteToldInSettings(const QStringList& told, const QStringList& finished)
{
    if (told.isEmpty() && finished.isEmpty())
        return;
    QVariantList names;
    for (const QString& name : journalsToldInSettings() + told) {
        if (!finished.contains(name) && !names.contains(name))
            names << name;
    }
    if (names.isEmpty())
        pt::Defaults::standard().remove(PTInterruptedImports::ToldJournalsKey);
    else
        pt::Defaults::standard().set(PTInterruptedImports::ToldJournalsKey, names);
}

} // namespace

namespace {

// The journals noted at launch, until the launch's tidy takes them.
std::optional<QStringList>& journalsAtLaunch()
{
    static std::optional<QStringList> journals;
    return journals;
}

} // namespace

void PTInterruptedImports::noteJournalsAtLaunch()
{
    journalsAtLaunch() = PTJournalFile::journals(PTImportJournal::FolderName, PTImportJournal::Extension);
}

void PTInterruptedImports::tidy(std::function<void()> done)
{
    const auto tidying = [toldBefore = journalsToldInSettings()](ObjectContext& worker, const QStringList& journals,
                                                                 const QString& libraryPath) {
        Interrupted imports;
        Interrupted copies;
        qsizetype containersRemoved = 0;
        Leftovers leftovers;
        QStringList withTemporaries;
        QStringList made;
        QStringList untold;
        // Journal names the settings hold as told.
        QStringList toldInSettings;
        PackageRemover package(libraryPath);
        for (const QString& journal : journals) {
            const std::optional<PTImportJournal::Entries> entries = PTImportJournal::read(journal, libraryPath);
            if (!entries) {
                // Not a journal we made: it goes now (a link, not what it names), or it stays for good.
                package.remove(journal);
                continue;
            }
            // An interruption the user was told of at an earlier launch is tidied without a word.
            const QString name = QFileInfo(journal).fileName();
            if (toldBefore.contains(name))
                toldInSettings << name;
            const bool told = entries->told || toldBefore.contains(name);
            Interrupted saidBefore;
            Interrupted& interrupted =
                told ? saidBefore : entries->kind == PTImportJournal::Kind::Copy ? copies : imports;
            ++interrupted.count;
            made << journal;
            if (!told)
                untold << journal;
            const QVector<PTCollection*> temporaries = temporarySets(worker, entries->temporaries);
            QSet<QString> temporaryFolders;
            for (PTCollection* set : temporaries)
                temporaryFolders.insert(set->identifier());
            findUnnamedFiles(worker, libraryPath, *entries, temporaryFolders, interrupted.kept, leftovers);
            if (!temporaries.isEmpty())
                withTemporaries << journal;
            for (PTCollection* set : temporaries) {
                for (PTItem* item : set->items()) {
                    ++interrupted.held.items;
                    interrupted.held.sets.insert(set->objectID());
                    item->setCollection(nullptr);
                    worker.deleteObject(item);
                }
                worker.deleteObject(set);
            }
            containersRemoved += temporaries.size() + removeEmptyContainers(worker, entries->containers, leftovers);
        }
        // Files go only once the store no longer names them; a file no stored item names goes in any case.
        removeFiles(libraryPath, leftovers.unnamed);
        if (worker.save()) {
            removeFiles(libraryPath, leftovers.ofTemporaries);
            for (const QString& name : std::as_const(leftovers.folders))
                PackageSetFolder(libraryPath, name).removeIfEmpty();
            for (const QString& journal : std::as_const(made))
                package.remove(journal);
            return std::function<void()>([imports, copies, containersRemoved, toldInSettings] {
                noteToldInSettings({}, toldInSettings);
                // The sets list shows what the main context's controllers hold; a worker's removal reaches it only so.
                if (containersRemoved > 0)
                    PTCollectionController::sharedController().purgeAndNotify({});
                tell(imports, PTImportJournal::Kind::Import, keptText(imports.kept));
                tell(copies, PTImportJournal::Kind::Copy, keptText(copies.kept));
            });
        }
        // A failed write keeps its changes: none of them may reach the store by a later save.
        worker.reset();
        // The temporary sets stay with their icons, and are said to be kept: no later launch takes them then.
        // Where the journals cannot be changed (a read-only library), a later launch tidies, and that is said.
        bool struck = true;
        for (const QString& journal : std::as_const(withTemporaries))
            struck = PTJournalFile::strike(journal, libraryPath, {PTImportJournal::temporaryRecordKind()}) && struck;
        // The launch that finishes the tidy tells nothing new: the journal says it was told, else the user's settings.
        QStringList unmarked;
        for (const QString& journal : std::as_const(untold)) {
            if (!PTImportJournal::markTold(journal, libraryPath))
                unmarked << QFileInfo(journal).fileName();
        }
        const auto said = [struck](Interrupted& interrupted) {
            interrupted.held.items += interrupted.kept.items;
            interrupted.held.sets.unite(interrupted.kept.sets);
            return struck ? keptText(interrupted.held) : PTInterruptedImports::NotTidiedMessage;
        };
        const QString saidOfImports = said(imports);
        const QString saidOfCopies = said(copies);
        return std::function<void()>([imports, copies, saidOfImports, saidOfCopies, unmarked] {
            noteToldInSettings(unmarked, {});
            tell(imports, PTImportJournal::Kind::Import, saidOfImports);
            tell(copies, PTImportJournal::Kind::Copy, saidOfCopies);
        });
    };
    const QStringList journals = journalsAtLaunch()
                                     ? *std::exchange(journalsAtLaunch(), std::nullopt)
                                     : PTJournalFile::journals(PTImportJournal::FolderName, PTImportJournal::Extension);
    PTJournalFile::tidy(journals, tidying, std::move(done));
}

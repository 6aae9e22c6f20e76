#pragma once

#include "platform/store/ObjectID.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class PTItem;

// A change of library files that the store must never outrun: the new file is put in before the old one goes, and a
// file or folder the store names goes only in the completion of the save that stops naming it. A kill before that
// completion, or a failed save, leaves the store naming files that are there. What is to go is journaled first
// (PTRemovalJournal), so that a kill after the save leaves nothing the next launch does not remove. Files go through
// the package's remover (PackageRemover): a link in the package goes as a link, never followed, on a worker of the
// change's own, so the interface never waits for the disk; a batch's files go on several threads at once
// (ConcurrentPackageRemoval), so that the disk's wait for one file holds up none of the others. A large change may be
// saved in batches as it goes (saveSoFar): each batch's files go once its save succeeded, while the change goes on. A
// file that stays (it lies below a link, in a package whose sets folder is kept on another disk, or the disk refused)
// is said in a notice that tells where it is: never a silent leftover. Main thread.
class PTStoredFileMove {
public:
    enum class Placement { Copy, Link };
    static inline const QString KeptTitle = QStringLiteral("Files Not Deleted");
    // %1: what stays ("5 files", "a file and a folder"); %2: the folder it stays in.
    static inline const QString KeptMessage =
        QStringLiteral("The library no longer uses %1, but it could not be deleted from the disk: it is still in “%2”.");
    static inline const QString KeptManyMessage = QStringLiteral(
        "The library no longer uses %1, but they could not be deleted from the disk: they are still in “%2”.");
    // Gives the item back the values it had before the change.
    using Restore = std::function<void(PTItem* item)>;

    PTStoredFileMove();

    // Puts the file into the folder under the name. A link is made where both lie on one file system (no bytes are
    // copied, and the old name can go later); else, and for copies, the bytes are copied. A missing source is a
    // failure like a missing folder (no library): nothing would stand under the name.
    static bool placeInto(const QString& source, const QString& folder, const QString& name, Placement placement);

    // Gives an item back the file name, type, date, unicode and size the item has now.
    static Restore fileValues(const PTItem* item);

    // The file or folder goes once the save succeeded; when it fails, it stays. Call it before the change that
    // stops the store naming the path returns to the event loop, where a save may run.
    void removeOnceStored(const QString& path);
    // The same for many paths, journaled in one write.
    void removeOnceStored(const QStringList& paths);
    // Journals the items, the sets (by their folders) and the groups a removal takes whole with all they hold,
    // before its first save: the next launch finishes a removal cut short (PTInterruptedRemovals).
    void recordWholeRemoval(const QStringList& itemUris, const QStringList& setFolders, const QStringList& groupUris);
    // The item names its new file now instead of the old file, which goes once the save succeeded. When the save
    // fails, an item that still names the new file is restored, and both files stay until the next launch removes
    // the one no stored item names: the failed write kept the change, which a later save may still store.
    void replaceOnceStored(PTItem* item, const QString& oldFile, Restore restore);
    bool isEmpty() const { return removals_.isEmpty() && replacements_.isEmpty(); }
    // Told (main queue) how many of the files and folders to go have gone so far, as they go, a few times a second.
    void setRemovalProgressHandler(std::function<void(qsizetype removed)> handler);
    // Starts the save path for the change so far, which goes on meanwhile: what was recorded until now is dealt
    // with as save() deals with it, once this save has ended. The journal stays until save() ends the change.
    void saveSoFar();
    // Starts the save path that ends the change; the completion (main queue) is told whether every save of the
    // change stored it, once the files of all of them were dealt with.
    void save(std::function<void(bool stored)> completion = {});
    // Whether a file or folder that was to go stayed on the disk (the notice said so); known once the completion
    // of save() runs.
    bool keptFiles() const;

private:
    struct Replacement {
        pt::store::ObjectID item;
        QString newFile;
        Restore restore;
    };
    struct Batches;

    void startSave(bool last);
    static void restore(const QVector<Replacement>& replacements, Batches& batches);

    std::shared_ptr<Batches> batches_;
    QStringList removals_;
    QVector<Replacement> replacements_;
};

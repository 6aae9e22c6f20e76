#pragma once

#include "library/PTFileNamer.h"
#include "library/controllers/PTReplacementImport.h"
#include "library/upkeep/PTQuitHold.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/OperationQueue.h"
#include "platform/store/ObjectContext.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class PTCollection;
class PTGroup;
class PTStoredFileMove;
class PTImportJournal;
class PTLicence;

// Reads an exchange bundle (see PTTernExporter) into the current library: licences are matched by name or made,
// groups and sets are made anew with their links, and items in batches side by side, each stored with its set,
// its licence and its file copied into the set's folder. New top-level groups and sets follow the existing ones.
// Until it ends, the folder import's journal records the groups, sets and files it made, so that the launch after
// an interruption keeps the whole items and tidies the rest away. A bundle comes from outside: a broken or hostile
// one may fail or import less, but never writes outside the library's set folders nor reads outside its own
// "icons" folder; its icons pass the check dropped files pass, and those it could not take are listed with the
// reason. A quit asked while it runs waits for it (PTQuitHold). Made and started on the main thread; keeps itself
// alive until its completion ran.
class PTTernImporter : public std::enable_shared_from_this<PTTernImporter> {
public:
    static inline const QString ErrorDomain = QStringLiteral("PTTernImporterErroDomain");
    enum ErrorCode { UnsupportedVersion = 0, Corrupt = 1 };
    static constexpr int MaxConcurrentOperationCount = 10;
    // Item records are read in batches of about this size, side by side.
    static constexpr int BatchSize = 100;
    // What a META may hold, read and inflated: its groups, sets and licences within a fixed room, and a record of
    // at most MetaBytesPerIcon for each file of the "icons" folder. A real item's record takes about 500 bytes (the
    // 83,385 icons of the Papirus theme, in 63 sets, write a META of 41 MB), so a bundle's META never comes near it;
    // one that swells past it is corrupt, and is refused once that much has been inflated, whatever it would swell
    // to. Never more than MaxMetaSize.
    static constexpr qint64 MetaBytesBesideIcons = qint64(16) << 20;
    static constexpr qint64 MetaBytesPerIcon = 4096;
    static constexpr qint64 MaxMetaSize = qint64(512) << 20;
    static qint64 metaSizeLimit(qint64 iconFiles);
    // Longest field the library can use, in UTF-8 bytes: names, file names and references, and free text
    // (descriptions, tags, licence texts and URLs). A record with a longer field is skipped.
    static constexpr qint64 MaxNameBytes = 255;
    static constexpr qint64 MaxTextBytes = 64 * 1024;
    // Records may name one file more than once; beyond the bytes of the "icons" folder, this much more may be
    // copied. A bundle whose records would copy more, or more than the disk has free, is corrupt.
    static constexpr qint64 SharedFileAllowance = qint64(64) << 20;

    using Completion = std::function<void(const QVector<pt::store::ObjectID>& objects)>;
    using ErrorHandler = std::function<void(const pt::Error& error)>;

    // A folder with the extension "pictern" (exactly) that holds a file "META".
    static bool isPathATern(const QString& path);
    // A warning alert for the error's code.
    static void presentError(const pt::Error& error);
    // Asks for a bundle with an open panel and imports it.
    static void openTernFromOpenPanel();
    // Imports the bundles one after another under one progress sheet, then selects the new top-level groups and
    // sets in the source list and calls the completion (when given).
    static void importRorevAtURLs(const QStringList& paths, std::function<void()> completion);

    static std::shared_ptr<PTTernImporter> create(const QString& path);
    ~PTTernImporter();
    // Receives the new top-level groups and sets (none after an error), on the main queue.
    void setCompletionHandler(Completion completion) { completion_ = std::move(completion); }
    void setErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }
    void begin();
    // Lets the controllers of the main context see the imported objects; sent after the completion ran.
    static void purge();
    // Records left out because a field was longer than the library can use.
    qint64 skippedRecordCount() const { return skipped_; }
    // The icons the import could not take, each with the reason; complete once the completion runs.
    QVector<PTReplacementImport::Unreadable> unreadableIcons() const;

private:
    PTTernImporter() = default;

    void readMeta();
    // Keeps the records of each section whose fields fit the caps; counts the others.
    void keepRecordsWithinCaps(const QJsonObject& meta);
    // The sizes of the files of the "icons" folder, by name; none for a linked folder, from which nothing is copied.
    QHash<QString, qint64> iconFileSizes() const;
    // The bytes the item records would copy from the files of those sizes; -1 when that is more than the bundle
    // holds or the disk has free.
    qint64 plannedCopyBytes(const QHash<QString, qint64>& sizes) const;
    bool chargeCopy(qint64 bytes);
    void reject(const QString& path, const QString& reason);
    // Removes what an import that broke off made: its sets' folders and every object it made.
    void rollBack(pt::store::ObjectContext& context);
    void handleErrorWithCode(ErrorCode code);
    // Deletes the sets made for the bundle's icons that none of them came into: they would stand empty. Their
    // folders go once the save that answers is stored.
    PTStoredFileMove dropSetsLeftEmpty(pt::store::ObjectContext& context);
    void finished();
    void unarchiveLicences();
    void unarchiveGroups();
    void unarchiveSets();
    void processUnarchiveOfItems(const QVector<QJsonObject>& records);
    void queueSection(void (PTTernImporter::*step)(), std::shared_ptr<pt::Operation>& previous);
    // Runs the work in a worker context whose saves reach the main context.
    void inWorkerContext(const std::function<void(pt::store::ObjectContext&)>& work);

    pt::store::ManagedObject* objectForIdentifier(const QString& identifier, const QString& entityName,
                                                  pt::store::ObjectContext& context, bool create);
    PTGroup* groupForIdentifier(const QString& identifier, pt::store::ObjectContext& context);
    PTCollection* setForIdentifier(const QString& identifier, pt::store::ObjectContext& context, bool create);
    PTLicence* licenceForIdentifier(const QString& identifier, pt::store::ObjectContext& context);
    // Where the icon of an item record lies in the bundle, or would lie when its file names a path: the list of
    // icons not taken names it so. The bundle itself when neither its file nor its name can name a file.
    QString iconPath(const QJsonObject& record) const;
    // Copies the icon's file into the set's folder when it passes the check a dropped file passes: the name the copy
    // got, or empty once the icon is listed as not taken.
    QString copyIcon(const QString& source, const QString& file, qint64 type, const QString& folder);
    QVector<QJsonObject> records(const QString& section) const { return sections_.value(section); }

    QString path_;
    Completion completion_;
    ErrorHandler errorHandler_;
    std::unique_ptr<pt::OperationQueue> queue_;
    std::shared_ptr<pt::store::StoreCoordinator> coordinator_;
    std::unique_ptr<PTImportJournal> journal_;
    // Names the copies of all the item batches: many icons of one name cost a lookup each, not one per name taken.
    PTFileNamer namer_;
    // From begin() until what the import kept, or its roll-back, is stored.
    std::optional<PTQuitHold> hold_;

    struct Created {
        std::mutex mutex;
        QHash<QString, pt::store::ObjectID> map;
        QVector<pt::store::ObjectID> order;
    };
    // Licences list only those made here in `order`; items use only `order`.
    Created groups_, sets_, licences_, items_;
    QVector<pt::store::ObjectID> libraryLicences_;
    QString libraryPath_;
    QHash<QString, QVector<QJsonObject>> sections_;
    // The sets that item records name (made by one operation, read once the queue is done).
    QSet<pt::store::ObjectID> setsOfItems_;
    std::atomic<qint64> skipped_ = 0;
    mutable std::mutex unreadableMutex_;
    QVector<PTReplacementImport::Unreadable> unreadable_;
    // Bytes the copies may still write; below zero once a copy would have written more than planned.
    std::atomic<qint64> copyBudget_ = 0;
};

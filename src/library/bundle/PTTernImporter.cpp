/*
 * Imports exchange bundles into the current library. It reads a bundle's gzipped JSON META, bounds
 * it and the planned copies against the icon files and free disk space, then rebuilds licences,
 * groups, sets and items in worker contexts, copying each accepted icon file into its set's
 * folder. begin saves the main context and queues readMeta, which chains the licence, group and
 * set sections one after another and then splits the items into batches that run side by side;
 * finished runs once the queue is empty. Identifier maps, creation orders and the unreadable list
 * are shared by the workers under mutexes. copyBudget_ is an atomic byte budget: once it drops
 * below zero the import counts as broken off and finished rolls it back.
 */
#include "library/bundle/PTTernImporter.h"

#include "foundation/DataAdditions.h"
#include "foundation/RegularFile.h"
#include "library/store/ContextAdditions.h"
#include "library/entities/EntityValues.h"
#include "library/ImportNaming.h"
#include "library/entities/PTCollection.h"
#include "library/controllers/PTCollectionController.h"
#include "library/entities/PTGroup.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTItem.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PTLibraryShell.h"
#include "library/entities/PTLicence.h"
#include "library/controllers/PTLicenceController.h"
#include "library/store/PTStoreFunctions.h"
#include "library/controllers/PTTagController.h"
#include "library/bundle/PTBundleFileCopy.h"
#include "library/bundle/PTImporter2Relations.h"
#include "library/bundle/PTSourceListSelection.h"
#include "library/bundle/PTTernExporter.h"
#include "library/controllers/PTStoredFileMove.h"
#include "library/upkeep/PTImportJournal.h"
#include "library/upkeep/PTImportValidation.h"
#include "library/upkeep/PTQuitHold.h"
#include "library/upkeep/PackageRemover.h"
#include "platform/runtime/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>

#include <cmath>
#include <limits>

#include <unistd.h>

using pt::store::ObjectContext;
using pt::store::ObjectID;

namespace {

const QString SingleImportTitle = QStringLiteral("Importing Pictern, please wait...");
const QString MultipleImportTitle = QStringLiteral("Importing Picterns...");
// %1 is filled with the number of paths given to importRorevAtURLs.
const QString MultipleImportSubTitle = QStringLiteral("Importing %1 Rorev.");
const QString ImportCompleteTitle = QStringLiteral("Import Complete");
// Delay between showing the completion title and ending the sheet session in finishRun.
constexpr double SheetLingerSeconds = 1.0;

// Keys of the four META sections; readMeta and keepRecordsWithinCaps visit them in this order.
const QString LicencesKey = QStringLiteral("licences");
const QString GroupsKey = QStringLiteral("groups");
const QString SetsKey = QStringLiteral("sets");
const QString ItemsKey = QStringLiteral("items");

// Why an icon the bundle lists was not taken.
const QString MissingReason = QStringLiteral("missing from the bundle");
// Reasons passed to reject, listed later by presentCorruptImages; those with %1 take a field name
// or a copy error text.
const QString OutsideReason = QStringLiteral("its file lies outside the bundle's icons folder");
const QString NotRegularReason = QStringLiteral("not a regular file");
const QString OverCapReason = QStringLiteral("its %1 is longer than the library can use");
const QString CopyFailedReason = QStringLiteral("copy failed: %1");
// Why a set the bundle defines did not come in as the bundle has it (%1: the field).
const QString SetUnnamedReason = QStringLiteral("a set's %1 is longer than the library can use, so its icons came "
                                                "into a set named “Untitled Set”");
// Used for a set over the caps whose identifier is empty or named by no kept item.
const QString SetLeftOutReason =
    QStringLiteral("a set's %1 is longer than the library can use, so the set was left out");

// Fields of a record; a value of the wrong type counts as absent.
std::optional<QString> stringField(const QJsonObject& record, const QString& key)
{
    // Absent keys and values of any other JSON type both give nullopt, so callers cannot tell them
    // apart.
    const QJsonValue value = record.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// A non-empty string, the form every reference to another record takes.
QString referenceField(const QJsonObject& record, const QString& key)
{
    // Absent or non-string values become the empty string, which every caller reads as "no
    // reference".
    return stringField(record, key).value_or(QString());
}

// Gives nullopt for non-numbers, NaN, infinities and magnitudes over 2^53; a fractional value is
// truncated toward zero, so 3.7 gives 3 and -3.7 gives -3.
std::optional<qint64> integerField(const QJsonObject& record, const QString& key)
{
    constexpr double Limit = 9007199254740992.0; // 2^53: every integer below is exact in a double
    const QJsonValue value = record.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::abs(value.toDouble()) > Limit)
        return std::nullopt;
    return qint64(value.toDouble());
}

// Parses with the exporter's format in local time; absent text or text that does not parse gives a
// null QDateTime.
QDateTime dateFromArchivedFormat(const std::optional<QString>& text)
{
    if (!text)
        return {};
    const QDateTime date = QDateTime::fromString(*text, PTTernExporter::DateFormat);
    return date.isValid() ? date : QDateTime();
}

// Fields read as names or references, and as free text.
const QStringList NameFields{QStringLiteral("name"),    QStringLiteral("identifier"), QStringLiteral("parent"),
                             QStringLiteral("licence"), QStringLiteral("file"),       QStringLiteral("date"),
                             QStringLiteral("unicode")};
// Fields held to MaxTextBytes; fields in neither list are not size-checked.
const QStringList TextFields{QStringLiteral("description"), QStringLiteral("tags"), QStringLiteral("text"),
                             QStringLiteral("url")};

// Values that are not strings always fit, matching the rule that a wrongly typed field counts as
// absent.
bool fitsIn(const QJsonValue& value, qint64 maxBytes)
{
    if (!value.isString())
        return true;
    const QString text = value.toString();
    // UTF-8 never takes fewer bytes than UTF-16 code units: long texts are refused before any conversion.
    return text.size() <= maxBytes && text.toUtf8().size() <= maxBytes;
}

// The first field of the record longer than the library can use; empty when all fit.
QString fieldOverCaps(const QJsonObject& record)
{
    // Name fields are tried before text fields, so a record over the caps in both reports a name
    // field such as "name".
    for (const auto& [keys, maxBytes] : {std::pair(&NameFields, PTTernImporter::MaxNameBytes),
                                         std::pair(&TextFields, PTTernImporter::MaxTextBytes)}) {
        for (const QString& key : *keys)
            if (!fitsIn(record.value(key), maxBytes))
                return key;
    }
    // An empty answer means the record is kept whole.
    return {};
}

// Clamps at the qint64 maximum instead of wrapping: max − 10 plus 20 gives max. Callers use it to
// sum file sizes.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    return a > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max() : a + b;
}

// Matching key for licence names: " MIT Licence " becomes "mitlicence". Only spaces are removed
// inside the name; tabs stay.
QString proposedKeyForString(const QString& string)
{
    return string.toLower().trimmed().remove(QLatin1Char(' '));
}

// State shared along one chain of bundle imports; each completion captures it through a
// shared_ptr, so it lives until the last bundle is done.
struct ImportRun {
    // Paths still to import; the head is the bundle being imported.
    QStringList remaining;
    // Top-level groups and sets reported by each importer, selected at the end.
    QVector<ObjectID> collected;
    QVector<PTReplacementImport::Unreadable> unreadable;
    std::shared_ptr<PTProgressSheet> sheet;
    std::function<void()> completion;
};

// Runs once after the last bundle. The title changes at once; the rest runs on the main queue
// after SheetLingerSeconds.
void finishRun(const std::shared_ptr<ImportRun>& run)
{
    if (run->sheet)
        run->sheet->setTitle(ImportCompleteTitle);
    pt::dispatchAfter(SheetLingerSeconds, pt::DispatchQueue::main(), [run] {
        if (run->sheet)
            run->sheet->endSession();
        // The unreadable icons of every bundle in the run are shown together, once.
        const std::shared_ptr<PTReplacementImport> issues = PTReplacementImport::installed();
        if (issues && !run->unreadable.isEmpty())
            issues->presentCorruptImages(run->unreadable);
        QVector<pt::store::ManagedObject*> objects;
        // IDs whose objects no longer exist in the main context are skipped rather than selected.
        if (ObjectContext* context = PTMainManagedObjectContext()) {
            for (const ObjectID& id : std::as_const(run->collected)) {
                if (pt::store::ManagedObject* object = context->existingObjectWithID(id))
                    objects.append(object);
            }
        }
        if (const std::shared_ptr<PTSourceListSelection> selection = PTSourceListSelection::installed())
            selection->selectItems(objects, false);
        if (run->completion)
            run->completion();
    });
}

// Imports the bundles one after another: the next importer is made only inside the previous one's
// completion.
void importNext(const std::shared_ptr<ImportRun>& run)
{
    if (run->remaining.isEmpty()) {
        finishRun(run);
        return;
    }
    // Takes the head without removing it; the completion removes it once that bundle is done.
    auto importer = PTTernImporter::create(run->remaining.first());
    importer->setErrorHandler(&PTTernImporter::presentError);
    // The completion holds the importer only weakly: the importer stores the completion, so a
    // strong capture would keep both alive for good.
    importer->setCompletionHandler([run, importer = std::weak_ptr(importer)](const QVector<ObjectID>& objects) {
        run->collected += objects;
        if (const std::shared_ptr<PTTernImporter> self = importer.lock())
            run->unreadable += self->unreadableIcons();
        // Purges and notifies the controllers after each bundle, before the next starts.
        PTTernImporter::purge();
        run->remaining.removeFirst();
        importNext(run);
    });
    importer->begin();
}

} // namespace

// Needs both the exact, case-sensitive suffix "pictern" and a META file inside the folder; a
// folder with the suffix but no META is not a bundle.
bool PTTernImporter::isPathATern(const QString& path)
{
    const QFileInfo info(path);
    return info.suffix() == PTTernExporter::Extension && QFileInfo(QDir(path).filePath(PTTernExporter::MetaFile)).isFile();
}

// Shows one alert per error: the two codes of this domain get their own texts, and any other error
// an alert with empty title and text. Without an installed shell nothing is shown.
void PTTernImporter::presentError(const pt::Error& error)
{
    const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed();
    if (!shell)
        return;
    if (error.domain == ErrorDomain && error.code == UnsupportedVersion)
        shell->presentAlert(QStringLiteral("Unsupported Tern Version"),
                            QStringLiteral("The Tern file you are trying to import is unsupported and cannot be imported."));
    else if (error.domain == ErrorDomain && error.code == Corrupt)
        shell->presentAlert(QStringLiteral("Corrupt Tern"),
                            QStringLiteral("It appears the Tern file you are trying to import is corrupt."));
    else
        shell->presentAlert(QString(), QString());
}

// Lets the user pick bundles and imports them with no completion; a cancelled panel gives no paths
// and does nothing.
void PTTernImporter::openTernFromOpenPanel()
{
    const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed();
    if (!shell)
        return;
    PTLibraryShell::PanelRequest request;
    request.allowedExtensions = {PTTernExporter::Extension};
    request.packageExtensions = PTTernExporter::PackageExtensions;
    // Plain folders lead to the bundles; other packages (libraries) are neither.
    request.shouldShowFilename = [](const QString& path) {
        const QFileInfo info(path);
        return info.suffix() == PTTernExporter::Extension ||
               (info.isDir() && !PTTernExporter::PackageExtensions.contains(info.suffix(), Qt::CaseInsensitive));
    };
    const QStringList paths = shell->runOpenPanelForPaths(request);
    if (!paths.isEmpty())
        importRorevAtURLs(paths, nullptr);
}

// Opens one progress sheet for the whole run; fewer than two paths, including none, count as a
// single import. An empty list still runs finishRun, so the completion runs.
void PTTernImporter::importRorevAtURLs(const QStringList& paths, std::function<void()> completion)
{
    auto run = std::make_shared<ImportRun>();
    run->remaining = paths;
    run->completion = std::move(completion);
    if (const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed()) {
        // The subtitle with the count is shown only for two or more paths.
        const bool single = paths.size() < 2;
        run->sheet = shell->makeProgressSheet(single ? SingleImportTitle : MultipleImportTitle);
        if (run->sheet) {
            run->sheet->setSubTitle(single ? QString() : MultipleImportSubTitle.arg(paths.size()));
            run->sheet->beginSession();
        }
    }
    importNext(run);
}

// The constructor is private, so make_shared cannot reach it; the pointer is wrapped directly,
// which shared_from_this needs later.
std::shared_ptr<PTTernImporter> PTTernImporter::create(const QString& path)
{
    std::shared_ptr<PTTernImporter> importer(new PTTernImporter());
    importer->path_ = path;
    return importer;
}

PTTernImporter::~PTTernImporter() = default;

// Returns a copy under the mutex, since worker batches may still be appending through reject.
QVector<PTReplacementImport::Unreadable> PTTernImporter::unreadableIcons() const
{
    std::lock_guard lock(unreadableMutex_);
    return unreadable_;
}

// Called from worker contexts running side by side, hence the lock.
void PTTernImporter::reject(const QString& path, const QString& reason)
{
    std::lock_guard lock(unreadableMutex_);
    unreadable_.append({path, reason});
}

// Call once, on the main thread: it builds the queue, the journal and the quit hold, then queues
// readMeta only after the main context has been saved.
void PTTernImporter::begin()
{
    queue_ = std::make_unique<pt::OperationQueue>(QStringLiteral("com.pictern.tern.importer"));
    queue_->setMaxConcurrentOperationCount(MaxConcurrentOperationCount);
    // Without a current library the path stays empty, and plannedCopyBytes then finds no storage
    // and counts free space as unlimited.
    if (const PTLibraryController* library = PTLibraryController::currentLibrary())
        libraryPath_ = library->path();
    journal_ = std::make_unique<PTImportJournal>();
    // The quit hold lasts until the end lambda in finished releases it after the final save.
    hold_.emplace();
    auto self = shared_from_this();
    // Runs after the save, or at once when there is no main context; coordinator_ stays null then
    // and readMeta fails with Corrupt.
    const auto start = [self] {
        if (ObjectContext* context = PTMainManagedObjectContext()) {
            self->coordinator_ = context->sharedCoordinator();
            for (PTLicence* licence : PTLicenceController::sharedController().licences()) {
                // Unnamed library licences are never matched by name, so they are left out here.
                if (!licence->name().isEmpty())
                    self->libraryLicences_.append(licence->objectID());
            }
        }
        self->queue_->addOperation([self] { self->readMeta(); });
        // Registered right after readMeta, so finished runs once readMeta and every operation it
        // queued have finished.
        self->queue_->notifyWhenEmpty([self] { self->finished(); });
    };
    // The workers read the store file alone: the library's licences are matched there once the main context's
    // changes (the licences of a first run among them) are stored.
    if (PTMainManagedObjectContext())
        PTSaveManagedObjectContextWithCompletion([start](const pt::Error&) { start(); });
    else
        start();
}

// Runs on the queue. Any failure goes to handleErrorWithCode, which cancels what is queued;
// nothing has been created by then.
void PTTernImporter::readMeta()
{
    if (!coordinator_)
        return handleErrorWithCode(Corrupt);
    // The icon sizes are read first because the allowed size of META, compressed and uncompressed,
    // grows with the number of icon files.
    const QHash<QString, qint64> icons = iconFileSizes();
    const qint64 limit = metaSizeLimit(icons.size());
    // The bundle's own file, never a link to one elsewhere: a bundle from outside is untrusted.
    const pt::Result<QByteArray> read =
        regularFile::read(QDir(path_).filePath(PTTernExporter::MetaFile), limit, regularFile::Links::Refuse);
    // A missing, unreadable, over-limit or empty META all count as Corrupt.
    if (!read || read->isEmpty())
        return handleErrorWithCode(Corrupt);
    const QByteArray& data = *read;
    // Data that is not gzip is reported as an unsupported version rather than as corrupt.
    if (!dataAdditions::isGzippedData(data))
        return handleErrorWithCode(UnsupportedVersion);
    // The same limit bounds the unzipped JSON.
    const pt::Result<QByteArray> json = dataAdditions::gunzippedData(data, limit);
    if (!json) {
        qCWarning(lcLibrary).noquote() << "bundle: META not read:" << json.error().toString();
        return handleErrorWithCode(Corrupt);
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return handleErrorWithCode(Corrupt);
    const QJsonObject meta = document.object();
    // A section may be absent, but one present with any type other than an object rejects the
    // whole bundle.
    for (const QString& key : {LicencesKey, GroupsKey, SetsKey, ItemsKey}) {
        if (meta.contains(key) && !meta.value(key).isObject())
            return handleErrorWithCode(Corrupt);
    }
    keepRecordsWithinCaps(meta);
    // −1 means the items would copy more than the bundle holds or the disk has free.
    const qint64 planned = plannedCopyBytes(icons);
    if (planned < 0)
        return handleErrorWithCode(Corrupt);
    copyBudget_ = planned;
    // Links each section's operation to the one before, so licences, then groups, then sets finish
    // before the items are split.
    std::shared_ptr<pt::Operation> previous;
    queueSection(&PTTernImporter::unarchiveLicences, previous);
    queueSection(&PTTernImporter::unarchiveGroups, previous);
    queueSection(&PTTernImporter::unarchiveSets, previous);
    auto self = shared_from_this();
    // Splits the items once the sets exist. Batches go onto the same queue and run side by side up
    // to MaxConcurrentOperationCount.
    auto items = pt::BlockOperation::create([self] {
        const QVector<QJsonObject> records = self->records(ItemsKey);
        QVector<QJsonObject> batch;
        for (qsizetype i = 0; i < records.size(); ++i) {
            batch.append(records[i]);
            // A batch closes at each multiple of BatchSize after zero and at the last record, so
            // the first batch holds indices 0 to BatchSize and later ones BatchSize each. With no
            // item records, no batch is queued.
            if ((i > 0 && i % BatchSize == 0) || i == records.size() - 1) {
                self->queue_->addOperation([self, batch] { self->processUnarchiveOfItems(batch); });
                batch.clear();
            }
        }
    });
    items->addDependency(previous);
    queue_->addOperation(items);
}

// Queues one section step after the previous operation and makes it the new previous one; self
// keeps the importer alive while the step waits.
void PTTernImporter::queueSection(void (PTTernImporter::*step)(), std::shared_ptr<pt::Operation>& previous)
{
    auto self = shared_from_this();
    auto operation = pt::BlockOperation::create([self, step] { (self.get()->*step)(); });
    if (previous)
        operation->addDependency(previous);
    queue_->addOperation(operation);
    previous = operation;
}

// Cancels everything still queued; the error reaches the handler on the main queue, and with no
// handler it is dropped.
void PTTernImporter::handleErrorWithCode(ErrorCode code)
{
    queue_->cancelAllOperations();
    if (!errorHandler_)
        return;
    auto self = shared_from_this();
    pt::DispatchQueue::main().async([self, code] { self->errorHandler_(pt::Error(ErrorDomain, code)); });
}

// Fills sections_ with the records that fit the caps. Records of other JSON types are dropped
// without counting. Items over the caps are listed by their icon path, sets with their field, and
// licences and groups only counted.
void PTTernImporter::keepRecordsWithinCaps(const QJsonObject& meta)
{
    qint64 skipped = 0;
    // The sets left out, by identifier, with the field that was too long.
    QHash<QString, QString> setsOverCaps;
    for (const QString& key : {LicencesKey, GroupsKey, SetsKey, ItemsKey}) {
        QVector<QJsonObject>& kept = sections_[key];
        const QJsonObject section = meta.value(key).toObject();
        for (auto it = section.constBegin(); it != section.constEnd(); ++it) {
            if (!it.value().isObject())
                continue;
            const QJsonObject record = it.value().toObject();
            const QString over = fieldOverCaps(record);
            if (over.isEmpty()) {
                kept.append(record);
                continue;
            }
            ++skipped;
            if (key == ItemsKey)
                reject(iconPath(record), OverCapReason.arg(over));
            else if (key == SetsKey)
                setsOverCaps.insert(referenceField(record, QStringLiteral("identifier")), over);
        }
    }
    // Items that name a set left out come into a set made without a name: the list says so, once per set.
    QSet<QString> named;
    // Collects the parents named by kept items, to tell which left-out sets still get a set made
    // by unarchiveSets.
    for (const QJsonObject& record : std::as_const(sections_[ItemsKey]))
        named.insert(referenceField(record, QStringLiteral("parent")));
    for (auto it = setsOverCaps.cbegin(); it != setsOverCaps.cend(); ++it)
        reject(path_, (!it.key().isEmpty() && named.contains(it.key()) ? SetUnnamedReason : SetLeftOutReason).arg(*it));
    skipped_ = skipped;
    if (skipped > 0)
        qCWarning(lcLibrary) << "bundle:" << skipped << "records with fields over the size caps skipped";
}

// Allows MetaBytesBesideIcons plus MetaBytesPerIcon per icon file, capped at MaxMetaSize. The
// inner min caps the count before multiplying, so the product cannot overflow.
qint64 PTTernImporter::metaSizeLimit(qint64 iconFiles)
{
    return std::min(MaxMetaSize, MetaBytesBesideIcons + std::min(iconFiles, MaxMetaSize / MetaBytesPerIcon) * MetaBytesPerIcon);
}

// Maps each file name directly in the icons folder to its size. A linked icons folder gives an
// empty map, and links inside it are left out, so they add neither to the META limit nor to the
// budget.
QHash<QString, qint64> PTTernImporter::iconFileSizes() const
{
    const QString icons = QDir(path_).filePath(PTTernExporter::IconsFolder);
    QHash<QString, qint64> sizes;
    if (QFileInfo(icons).isSymLink())
        return sizes;
    for (const QFileInfo& info : QDir(icons).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        sizes.insert(info.fileName(), info.size());
    return sizes;
}

// Sums the icon sizes of items that have a parent, limited to the bundle's icon bytes plus
// SharedFileAllowance and by the library disk's free space. Names that are not in the map count 0.
// An item naming a file already counted counts it again, so one file listed by many items can push
// the total past the limit.
qint64 PTTernImporter::plannedCopyBytes(const QHash<QString, qint64>& sizes) const
{
    qint64 held = 0;
    for (const qint64 size : sizes)
        held = saturatingAdd(held, size);
    const QStorageInfo storage(libraryPath_);
    // When the library's storage cannot be queried, free space counts as unlimited.
    const qint64 free = storage.isValid() ? storage.bytesAvailable() : std::numeric_limits<qint64>::max();
    const qint64 limit = std::min(saturatingAdd(held, SharedFileAllowance), free);
    qint64 planned = 0;
    for (const QJsonObject& record : records(ItemsKey)) {
        if (!referenceField(record, QStringLiteral("parent")).isEmpty())
            planned = saturatingAdd(planned, sizes.value(referenceField(record, QStringLiteral("file"))));
        // Checked after each item, so the answer is −1 as soon as the running total passes the
        // limit.
        if (planned > limit) {
            qCWarning(lcLibrary) << "bundle: records would copy more than the bundle holds or the disk has free";
            return -1;
        }
    }
    return planned;
}

// The path shown for a rejected icon; it falls back to the bundle's own path when neither the file
// name nor the record's name is usable.
QString PTTernImporter::iconPath(const QJsonObject& record) const
{
    // A file named with a path ("../x.svg") is listed by its last part; one with no usable name by the icon's.
    const auto usable = [](const QString& name) { return entityValues::isPlainFileName(name) && fitsIn(name, MaxNameBytes); };
    QString name = QFileInfo(referenceField(record, QStringLiteral("file"))).fileName();
    if (!usable(name))
        name = referenceField(record, QStringLiteral("name"));
    if (!usable(name))
        return path_;
    return QDir(QDir(path_).filePath(PTTernExporter::IconsFolder)).filePath(name);
}

// fetch_sub returns the value before subtracting, so a charge succeeds only if the budget stays at
// zero or more. Budget 100: charging 60 leaves 40; charging 50 then fails and leaves −10, which
// ends later batches and makes finished roll back. A negative charge returns bytes.
bool PTTernImporter::chargeCopy(qint64 bytes)
{
    return copyBudget_.fetch_sub(bytes) >= bytes;
}

void PTTernImporter::inWorkerContext(const std::function<void(ObjectContext&)>& work)
{
    contextAdditions::runInWorkerContext(coordinator_, work);
}

// Matches each bundle licence by name key to a named library licence from begin; matched ones are
// reused and not added to licences_.order, so a roll-back keeps them. Each record that matches no
// library licence makes a new one, even when an earlier record had the same name, and an empty
// name always makes one.
void PTTernImporter::unarchiveLicences()
{
    inWorkerContext([this](ObjectContext& context) {
        QHash<QString, ObjectID> names;
        for (const ObjectID& id : std::as_const(libraryLicences_)) {
            PTLicence* licence = PTLicence::from(context.existingObjectWithID(id));
            const QString key = licence ? proposedKeyForString(licence->name()) : QString();
            if (!key.isEmpty())
                names.insert(key, id);
        }
        for (const QJsonObject& record : records(LicencesKey)) {
            const QString name = referenceField(record, QStringLiteral("name"));
            const QString key = proposedKeyForString(name);
            ObjectID resolved = key.isEmpty() ? ObjectID() : names.value(key);
            if (resolved.isNull()) {
                PTLicence* licence = PTLicence::insert(context);
                licence->setName(name);
                licence->setUrl(referenceField(record, QStringLiteral("url")));
                licence->setText(referenceField(record, QStringLiteral("text")));
                (void)context.obtainPermanentIDs({licence});
                resolved = licence->objectID();
                std::lock_guard lock(licences_.mutex);
                licences_.order.append(resolved);
            }
            const QString identifier = referenceField(record, QStringLiteral("identifier"));
            std::lock_guard lock(licences_.mutex);
            // Bundle identifiers map to the reused or new licence; records without an identifier
            // cannot be referred to by sets or items.
            if (!identifier.isEmpty())
                licences_.map.insert(identifier, resolved);
        }
    });
}

// Finds or makes the group or set for a bundle identifier; any entity name but the group's goes to
// the set maps. The lock covers lookup and creation, so two workers asking for one identifier get
// one object. An empty identifier is never looked up, and with create set it makes a new object
// each time.
pt::store::ManagedObject* PTTernImporter::objectForIdentifier(const QString& identifier, const QString& entityName,
                                                              ObjectContext& context, bool create)
{
    Created& created = entityName == PTGroup::EntityName ? groups_ : sets_;
    std::lock_guard lock(created.mutex);
    if (!identifier.isEmpty()) {
        if (auto found = created.map.constFind(identifier); found != created.map.constEnd())
            return context.existingObjectWithID(*found);
    }
    if (!create)
        return nullptr;
    pt::store::ManagedObject* object = context.insert(entityName);
    if (PTCollection* set = PTCollection::from(object))
        PTSetNewObjectDefaults(set); // a set made only because items name it still needs its own folder
    if (auto made = context.obtainPermanentIDs({object}); !made)
        qCWarning(lcLibrary).noquote() << "bundle: no permanent ID:" << made.error().toString();
    // Recorded in the journal so it can be cleaned up if the import does not finish.
    journal_->recordContainer(object->objectID());
    if (!identifier.isEmpty())
        created.map.insert(identifier, object->objectID());
    // Creation order drives rollBack and the sort numbers given in finished.
    created.order.append(object->objectID());
    return object;
}

PTGroup* PTTernImporter::groupForIdentifier(const QString& identifier, ObjectContext& context)
{
    return PTGroup::from(objectForIdentifier(identifier, PTGroup::EntityName, context, true));
}

PTCollection* PTTernImporter::setForIdentifier(const QString& identifier, ObjectContext& context, bool create)
{
    return PTCollection::from(objectForIdentifier(identifier, PTCollection::EntityName, context, create));
}

// Looks up only licences this import mapped; an empty or unknown identifier gives null.
PTLicence* PTTernImporter::licenceForIdentifier(const QString& identifier, ObjectContext& context)
{
    std::lock_guard lock(licences_.mutex);
    if (auto found = licences_.map.constFind(identifier); !identifier.isEmpty() && found != licences_.map.constEnd())
        return PTLicence::from(context.existingObjectWithID(*found));
    return nullptr;
}

// Groups are made in one worker context. A parent identifier not yet seen makes its group at once,
// so a child may precede its parent; a parent that no group record defines becomes an unnamed
// group.
void PTTernImporter::unarchiveGroups()
{
    inWorkerContext([this](ObjectContext& context) {
        PTImporter2Relations relations;
        for (const QJsonObject& record : records(GroupsKey)) {
            PTGroup* group = groupForIdentifier(referenceField(record, QStringLiteral("identifier")), context);
            if (!group)
                continue;
            group->setName(referenceField(record, QStringLiteral("name")));
            // A missing or non-numeric sort becomes 0, whereas sets keep their default sort.
            group->setSort(integerField(record, QStringLiteral("sort")).value_or(0));
            group->setInformativeText(referenceField(record, QStringLiteral("description")));
            const QString parent = referenceField(record, QStringLiteral("parent"));
            if (PTGroup* parentGroup = parent.isEmpty() ? nullptr : groupForIdentifier(parent, context))
                relations.addRelationshipBetween(group->objectID(), parentGroup->objectID(),
                                                 PTImporter2Relations::GroupToParentGroup);
        }
        // The groups are stored in their parents (a loop in the bundle's links is dropped).
        relations.propagateRelationshipsIntoContext(context);
    });
}

// Sets are filled after groups. A parent group that no group record defined is made here, with no
// name.
void PTTernImporter::unarchiveSets()
{
    inWorkerContext([this](ObjectContext& context) {
        PTImporter2Relations relations;
        for (const QJsonObject& record : records(SetsKey)) {
            PTCollection* set = setForIdentifier(referenceField(record, QStringLiteral("identifier")), context, true);
            if (!set)
                continue;
            set->setName(referenceField(record, QStringLiteral("name")));
            set->setInformativeText(referenceField(record, QStringLiteral("description")));
            set->setDate(dateFromArchivedFormat(stringField(record, QStringLiteral("date"))));
            if (const std::optional<qint64> sort = integerField(record, QStringLiteral("sort")))
                set->setSort(*sort);
            // Applied again after the name and the other fields are set.
            PTSetNewObjectDefaults(set);
            if (PTLicence* licence = licenceForIdentifier(referenceField(record, QStringLiteral("licence")), context))
                relations.addRelationshipBetween(set->objectID(), licence->objectID(), PTImporter2Relations::SetToLicence);
            const QString parent = referenceField(record, QStringLiteral("parent"));
            if (PTGroup* group = parent.isEmpty() ? nullptr : groupForIdentifier(parent, context))
                relations.addRelationshipBetween(set->objectID(), group->objectID(), PTImporter2Relations::SetToGroup);
        }
        relations.propagateRelationshipsIntoContext(context);
        // Sets that items name but the bundle does not define are made here, once, before the item batches run
        // side by side: otherwise each batch could make its own.
        for (const QJsonObject& record : records(ItemsKey)) {
            const QString parent = referenceField(record, QStringLiteral("parent"));
            if (PTCollection* set = parent.isEmpty() ? nullptr : setForIdentifier(parent, context, true))
                setsOfItems_.insert(set->objectID());
        }
    });
}

// Handles one batch in its own worker context: the checks and item creation come first, then
// licences, tags, sets and file copies. A budget already below zero means the import was broken
// off, and the batch does nothing.
void PTTernImporter::processUnarchiveOfItems(const QVector<QJsonObject>& records)
{
    const QString icons = QDir(path_).filePath(PTTernExporter::IconsFolder);
    if (copyBudget_ < 0)
        return;
    // Nothing is read through a linked "icons" folder.
    const bool iconsLinked = QFileInfo(icons).isSymLink();
    inWorkerContext([&](ObjectContext& context) {
        struct Made {
            PTItem* item;
            const QJsonObject* record;
            QString file;
            qint64 size;
        };
        QVector<Made> made;
        QVector<pt::store::ManagedObject*> items;
        for (const QJsonObject& record : records) {
            // The file must lie directly in "icons": a name with a path in it, or a link, could read from
            // anywhere on the disk.
            const QString file = referenceField(record, QStringLiteral("file"));
            if (!entityValues::isPlainFileName(file)) {
                reject(iconPath(record), OutsideReason);
                continue;
            }
            // Built from a plain name, so it lies directly in the icons folder.
            const QFileInfo sourceInfo(QDir(icons).filePath(file));
            // A link whose target is missing does not "exist" but is still a link; it falls
            // through to the next check and is listed as not regular instead of missing.
            if (!iconsLinked && !sourceInfo.exists() && !sourceInfo.isSymLink()) {
                reject(sourceInfo.filePath(), MissingReason);
                continue;
            }
            if (iconsLinked || sourceInfo.isSymLink() || !sourceInfo.isFile()) {
                reject(sourceInfo.filePath(), NotRegularReason);
                continue;
            }
            PTItem* item = PTItem::insert(context);
            item->setName(referenceField(record, QStringLiteral("name")));
            item->setDate(dateFromArchivedFormat(stringField(record, QStringLiteral("date"))));
            item->setUnicode(referenceField(record, QStringLiteral("unicode")));
            item->setWidth(integerField(record, QStringLiteral("width")).value_or(0));
            item->setHeight(integerField(record, QStringLiteral("height")).value_or(0));
            if (const std::optional<qint64> type = integerField(record, QStringLiteral("type")))
                item->setType(*type);
            item->setInformativeText(referenceField(record, QStringLiteral("description")));
            // The record pointer stays valid: it points into the batch vector, which outlives this
            // context.
            made.append({item, &record, file, sourceInfo.size()});
            items.append(item);
        }
        // One store transaction for the whole batch.
        if (auto obtained = context.obtainPermanentIDs(items); !obtained)
            qCWarning(lcLibrary).noquote() << "bundle: no permanent IDs:" << obtained.error().toString();
        {
            std::lock_guard lock(items_.mutex);
            // Order is taken under the items mutex since batches run side by side; rollBack
            // deletes these items.
            for (const Made& m : made)
                items_.order.append(m.item->objectID());
        }
        // Sets and their folders, looked up once per batch.
        QHash<QString, std::pair<PTCollection*, QString>> sets;
        PTImporter2Relations relations;
        for (const Made& m : made) {
            PTItem* item = m.item;
            if (PTLicence* licence = licenceForIdentifier(referenceField(*m.record, QStringLiteral("licence")), context))
                relations.addRelationshipBetween(item->objectID(), licence->objectID(),
                                                 PTImporter2Relations::ItemToLicence);
            // A "tags" string is split on commas and applied; without one the tags are chosen
            // automatically.
            if (const std::optional<QString> tags = stringField(*m.record, QStringLiteral("tags")))
                PTTagController::applyTagsStringArray(tags->split(QLatin1Char(',')), {item}, false);
            else
                PTTagController::autoApplyTagsToItem(item);
            const QString parent = referenceField(*m.record, QStringLiteral("parent"));
            // Items without a parent stay in the store with no set, no file copy and no charge.
            if (parent.isEmpty())
                continue;
            auto found = sets.constFind(parent);
            if (found == sets.constEnd()) {
                PTCollection* set = setForIdentifier(parent, context, false);
                // Unknown parents are cached as null too, so each parent is looked up once per
                // batch; nothing is made here, since unarchiveSets already made every named set.
                found = sets.insert(parent, {set, set ? set->formattedDirectory() : QString()});
            }
            const auto& [set, folder] = *found;
            if (!set)
                continue;
            // A broken-off import is rolled back as a whole.
            if (!chargeCopy(m.size)) {
                context.deleteObject(item);
                continue;
            }
            // Copies under the record's file name; the answer is the name used in the folder, or
            // empty on failure.
            const QString copied = copyIcon(QDir(icons).filePath(m.file), m.file, item->type(), folder);
            // A file that grew while it was copied is charged too.
            if (copied.isEmpty() || !chargeCopy(QFileInfo(QDir(folder).filePath(copied)).size() - m.size)) {
                context.deleteObject(item);
                continue;
            }
            item->setNewFileName(copied);
            relations.addRelationshipBetween(item->objectID(), set->objectID(), PTImporter2Relations::ItemToSet);
        }
        // Stored with its set, its licence and its file: a batch stored before an interruption is whole.
        relations.propagateRelationshipsIntoContext(context);
    });
}

// Copies one icon file into a set folder and returns the name it got there, or empty after
// rejecting it. An empty folder skips opening, so the default error text is the one listed.
QString PTTernImporter::copyIcon(const QString& source, const QString& file, qint64 type, const QString& folder)
{
    QString error = QStringLiteral("the set has no folder");
    qint64 size = 0;
    const int input = folder.isEmpty() ? -1 : PTBundleFileCopy::openRegularFile(source, &size, &error);
    if (input < 0) {
        reject(source, CopyFailedReason.arg(error));
        return QString();
    }
    // Checked and copied through one descriptor, so that what is copied is what was checked.
    if (const std::optional<QString> reason = PTImportValidation::checkIcon(input, size, source, type)) {
        ::close(input);
        reject(source, *reason);
        return QString();
    }
    // The namer picks a free name in the folder, and the journal notes each copied file so that an
    // unfinished import can remove it.
    QVector<PTBundleFileCopy::Copy> copies{{input, size, file}};
    PTBundleFileCopy::copyIntoFolder(copies, folder, &namer_, [this](const QString& copy) { journal_->recordFile(copy); });
    ::close(input);
    if (copies.first().fileName.isEmpty())
        reject(source, CopyFailedReason.arg(copies.first().error));
    return copies.first().fileName;
}

// Undoes a broken-off import in the main context: first the folders of the sets it made, inside
// the library package, then every object it made, items first. Objects already gone are skipped.
void PTTernImporter::rollBack(ObjectContext& context)
{
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    PackageRemover package(library ? library->path() : QString());
    for (const ObjectID& id : std::as_const(sets_.order)) {
        PTCollection* set = PTCollection::from(context.existingObjectWithID(id));
        if (const QString folder = set ? set->formattedDirectory() : QString(); !folder.isEmpty())
            package.remove(folder);
    }
    for (const ObjectID& id : items_.order + sets_.order + groups_.order + licences_.order) {
        if (pt::store::ManagedObject* object = context.existingObjectWithID(id))
            context.deleteObject(object);
    }
}

// Called from the queue's empty notification, so it runs on a worker; the rest is handed to the
// main queue by way of a global high-priority queue.
void PTTernImporter::finished()
{
    // The queue is empty: drop it here, so that the last reference to the importer, wherever it goes, never
    // waits for the queue from one of the queue's own operations.
    queue_.reset();
    auto self = shared_from_this();
    pt::DispatchQueue::global(pt::QueuePriority::High).async([self] {
        pt::DispatchQueue::main().async([self] {
            QVector<ObjectID> result;
            // The budget goes negative only when a charge failed, so that alone decides between
            // rolling back and keeping.
            const bool brokenOff = self->copyBudget_ < 0;
            // The journal goes once what the import kept, or its roll-back, is stored for good.
            std::shared_ptr<PTImportJournal> journal = std::move(self->journal_);
            // A quit asked meanwhile goes on then too.
            const auto end = [self, journal](const pt::Error&) {
                journal->finish();
                self->hold_.reset();
            };
            if (ObjectContext* context = PTMainManagedObjectContext(); context && brokenOff) {
                self->rollBack(*context);
                PTSaveManagedObjectContextWithCompletion(end);
            } else if (context) {
                PTStoredFileMove files = self->dropSetsLeftEmpty(*context);
                // Groups and sets made by this import, as recorded in creation order.
                const QVector<ObjectID> created = self->groups_.order + self->sets_.order;
                // New groups and sets reached the main context through merges, with their parents; only the
                // objects that were at the top level before count.
                qint64 count = 0;
                // Counts the top-level objects that existed before; each new top-level object then
                // gets the next sort number. With 3 old and 2 new, the new ones get 4 and 5.
                for (pt::store::ManagedObject* object : PTGroupController::sharedController().objectsForGroup(nullptr, true))
                    count += created.contains(object->objectID()) ? 0 : 1;
                for (const ObjectID& id : created) {
                    pt::store::ManagedObject* object = context->existingObjectWithID(id);
                    // Objects deleted by dropSetsLeftEmpty or placed in a parent are skipped, so
                    // only new top-level groups and sets are reported and sorted.
                    if (!object || object->isDeleted() || PTGroupController::parentOf(object))
                        continue;
                    result.append(id);
                    PTGroupController::setSortOf(object, ++count);
                }
                PTSaveManagedObjectContextWithCompletion(end);
                // The folders of the sets dropped go once a save has stored that the store no longer names them.
                if (!files.isEmpty())
                    files.save();
            } else {
                // With no main context, only the journal and the hold are ended, and the result is
                // empty.
                end(pt::Error());
            }
            // A broken-off import reports Corrupt after its roll-back save has started; the
            // completion still runs, with an empty result.
            if (brokenOff && self->errorHandler_)
                self->errorHandler_(pt::Error(ErrorDomain, Corrupt));
            if (self->completion_)
                self->completion_(result);
        });
    });
}

// Deletes each set named by items that ended with none, including sets the bundle defined whose
// items all failed. Licence and group are cleared first, and the folder is removed only once the
// save is stored.
PTStoredFileMove PTTernImporter::dropSetsLeftEmpty(ObjectContext& context)
{
    PTStoredFileMove files;
    for (const ObjectID& id : std::as_const(setsOfItems_)) {
        PTCollection* set = PTCollection::from(context.existingObjectWithID(id));
        if (!set || set->isDeleted() || !set->items().isEmpty())
            continue;
        files.removeOnceStored(set->formattedDirectory());
        set->setLicence(nullptr);
        set->setGroup(nullptr);
        context.deleteObject(set);
    }
    return files;
}

// Purges the collection, group and licence controllers, processes the main context's pending
// changes, then notifies licence and collection observers; importNext runs it after each bundle.
void PTTernImporter::purge()
{
    PTCollectionController::sharedController().purge();
    PTGroupController::sharedController().purge();
    PTLicenceController::sharedController().purge();
    if (PTHasManagedObjectContext())
        PTMainManagedObjectContext()->processPendingChanges();
    PTLicenceController::sharedController().notifyObserversOfDidChange();
    PTCollectionController::sharedController().notifyObserversOfDidChange();
}

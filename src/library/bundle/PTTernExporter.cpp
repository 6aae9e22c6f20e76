/*
 * Exports a set or a group, with everything below it, into a bundle folder. A save panel or a
 * given path picks the target, and the main queue builds the exporter and its progress sheet.
 * begin() clears the target, makes the icons folder, saves the main context and queues the root
 * object. Each queued operation loads its object in a context of its own and writes a JSON record
 * for it: a set also writes its items and copies their icon files, and a group queues its child
 * groups and sets. The records collect in per-kind hashes, each under its own mutex and keyed by
 * identifier. When the queue empties, finished() writes the gzipped META index, then reports on
 * the main queue.
 */
#include "library/bundle/PTTernExporter.h"

#include "foundation/DataAdditions.h"
#include "foundation/StringAdditions.h"
#include "library/store/ContextAdditions.h"
#include "library/entities/EntityValues.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PTLibraryShell.h"
#include "library/upkeep/PackageWriter.h"
#include "library/entities/PTLicence.h"
#include "library/store/PTStoreFunctions.h"
#include "library/bundle/PTBundleFileCopy.h"
#include "platform/runtime/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>


namespace {

// The sheet's titles: the completion handler picks Failed when there is a failure reason,
// Incomplete when any icon copy failed, and Complete otherwise.
const QString ExportingTitle = QStringLiteral("Exporting Tern, please wait...");
const QString ExportCompleteTitle = QStringLiteral("Export Complete");
const QString ExportIncompleteTitle = QStringLiteral("Export Incomplete");
const QString ExportFailedTitle = QStringLiteral("Export Failed");
// How long the sheet shows its final title before its session ends.
constexpr double SheetLingerSeconds = 1.0;

QString formattedDate(const QDateTime& date)
{
    // The C locale keeps the date text the same whatever the user's language; the time is written
    // as local time.
    return QLocale::c().toString(date.toLocalTime(), PTTernExporter::DateFormat);
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The sort is written only when the object's stored "sort" value is not null, so unsorted objects
// carry no sort key at all.
void insertSort(QJsonObject& record, const pt::store::ManagedObject& object, qint64 sort)
{
    if (!object.value(QStringLiteral("sort")).isNull())
        record.insert(QStringLiteral("sort"), double(sort));
}

// A description that is empty or only whitespace is left out of the record.
void insertDescription(QJsonObject& record, const QString& description)
{
    if (!isBlank(description))
        record.insert(QStringLiteral("description"), description);
}

// True when replacing the path would delete the current library or a folder that holds it.
bool holdsLibrary(const QString& path)
{
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    // With no current library open there is nothing to protect.
    if (!library)
        return false;
    // Both paths are made absolute and cleaned, so "a/../b" and trailing slashes compare equal.
    // The '/' added before startsWith keeps a candidate "/x/Li" from matching a library at
    // "/x/Lib". A candidate of "/" holds everything.
    const QString libraryPath = QDir::cleanPath(QFileInfo(library->path()).absoluteFilePath());
    const QString candidate = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return libraryPath == candidate || libraryPath.startsWith(candidate + QLatin1Char('/')) || candidate == u"/";
}

} // namespace

void PTTernExporter::exportManagedObject(pt::store::ManagedObject* object)
{
    // Only sets and groups are exported; any other object does nothing.
    if (!PTCollection::from(object) && !PTGroup::from(object))
        return;
    const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed();
    if (!shell)
        return;
    const QString name = PTCollection::from(object) ? PTCollection::from(object)->name() : PTGroup::from(object)->name();
    PTLibraryShell::PanelRequest request;
    request.proposedName = QStringLiteral("%1.%2").arg(stringAdditions::normalizedString(name), Extension);
    request.allowedExtensions = {Extension};
    request.packageExtensions = PackageExtensions;
    const QString path = shell->runSavePanel(request);
    // The panel's path is passed as confirmed, so an existing bundle there may be replaced unless
    // it holds the library.
    if (!path.isEmpty())
        exportManagedObjectToPath(object, path, path);
}

QString PTTernExporter::bundlePathForPath(const QString& path, const QString& confirmedPath)
{
    // The stem drops the suffix, or keeps the whole file name when there is none: "/x/Icons.zip"
    // gives "/x/Icons", and the target is that stem plus Extension.
    const QFileInfo info(path);
    const QString stem = QDir(info.absolutePath()).filePath(info.suffix().isEmpty() ? info.fileName()
                                                                                    : info.completeBaseName());
    const QString target = stem + u'.' + Extension;
    // Replacement counts as confirmed only when confirmedPath, made absolute and cleaned, is the
    // target itself.
    const bool confirmed = !confirmedPath.isEmpty() && QDir::cleanPath(QFileInfo(confirmedPath).absoluteFilePath()) ==
                                                           QDir::cleanPath(target);
    // exists() follows links, so isSymLink() also catches a dangling link under the name.
    // Otherwise numbered names are tried from 2: "Icons 2", "Icons 3", and so on, with no upper
    // bound, until one is free.
    if ((!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) || (confirmed && !holdsLibrary(target)))
        return target;
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 %2.%3").arg(stem).arg(n).arg(Extension);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

void PTTernExporter::exportManagedObjectToPath(pt::store::ManagedObject* object, const QString& path,
                                               const QString& confirmedPath)
{
    // Only the ID crosses to the main queue. There the object is looked up again in the main
    // context, and the export is dropped when it is gone.
    const QString target = bundlePathForPath(path, confirmedPath);
    const pt::store::ObjectID id = object->objectID();
    pt::DispatchQueue::main().async([id, target] {
        pt::store::ObjectContext* context = PTMainManagedObjectContext();
        pt::store::ManagedObject* object = context ? context->existingObjectWithID(id) : nullptr;
        if (!object)
            return;
        const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed();
        // The sheet is shared with the completion handler and the delayed endSession, so it lives
        // until both are done.
        std::shared_ptr<PTProgressSheet> sheet(shell ? shell->makeProgressSheet(ExportingTitle) : nullptr);
        if (sheet)
            sheet->beginSession();
        auto exporter = create(object, target);
        // Weak: the exporter owns its completion.
        exporter->setCompletionHandler([sheet, weak = std::weak_ptr<PTTernExporter>(exporter)] {
            const std::shared_ptr<PTTernExporter> exporter = weak.lock();
            // When the exporter is already gone, the export is reported as complete, with no
            // failures.
            const int failed = exporter ? exporter->failedCopies() : 0;
            const QString failure = exporter ? exporter->failureReason() : QString();
            if (sheet) {
                sheet->setTitle(!failure.isEmpty() ? ExportFailedTitle
                                : failed           ? ExportIncompleteTitle
                                                   : ExportCompleteTitle);
                pt::dispatchAfter(SheetLingerSeconds, pt::DispatchQueue::main(), [sheet] { sheet->endSession(); });
            }
            const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed();
            // A failure alert takes the place of the incomplete one; a clean export shows no
            // alert.
            if (shell && !failure.isEmpty())
                shell->presentAlert(QCoreApplication::translate("PTTernExporter", "The export failed"), failure);
            else if (shell && failed)
                shell->presentAlert(QCoreApplication::translate("PTTernExporter", "The export is incomplete"),
                                    QCoreApplication::translate("PTTernExporter",
                                                                "%1 icon files could not be copied into the bundle.")
                                        .arg(QString::number(failed)));
        });
        // After this lambda returns, the exporter is kept alive only by the references to itself
        // that its own queued work holds.
        exporter->begin();
    });
}

std::shared_ptr<PTTernExporter> PTTernExporter::create(pt::store::ManagedObject* object, const QString& path)
{
    std::shared_ptr<PTTernExporter> exporter(new PTTernExporter());
    exporter->path_ = path;
    // The icons folder lies inside the bundle, and every set's icons share it.
    exporter->iconsPath_ = QDir(path).filePath(IconsFolder);
    if (pt::store::ObjectContext* context = object->context()) {
        // Workers find the object in the store only under its permanent ID.
        if (auto made = context->obtainPermanentIDs({object}); !made)
            qCWarning(lcLibrary).noquote() << "bundle: no permanent ID:" << made.error().toString();
        // Without a context the coordinator stays null, so every queued operation returns at once
        // and the bundle gets a META with empty sections.
        exporter->coordinator_ = context->sharedCoordinator();
    }
    // This is read after the permanent IDs are obtained, so it holds the permanent ID when one was
    // made.
    exporter->objectID_ = object->objectID();
    return exporter;
}

void PTTernExporter::begin()
{
    queue_ = std::make_unique<pt::OperationQueue>(QStringLiteral("com.pictern.tern.exporter"));
    auto self = shared_from_this();
    // The check comes before anything is removed, so a refused export leaves the disk untouched.
    if (holdsLibrary(path_)) {
        qCWarning(lcLibrary).noquote() << "bundle: refusing to replace the library or a folder holding it:" << path_;
        fail(QCoreApplication::translate("PTTernExporter", "The bundle would replace the library."));
        return;
    }
    const QFileInfo existing(path_);
    // A link is checked first and removed itself, never followed; a folder is removed with
    // everything in it.
    if (existing.isSymLink() || existing.isFile())
        QFile::remove(path_);
    else if (existing.isDir())
        QDir(path_).removeRecursively();
    // mkpath makes both the bundle folder and the icons folder inside it.
    if (!QDir().mkpath(iconsPath_)) {
        fail(QCoreApplication::translate("PTTernExporter", "The folder \"%1\" could not be created.")
                 .arg(QDir::toNativeSeparators(path_)));
        return;
    }
    // The save comes first so that the workers' contexts on the shared coordinator see the latest
    // changes; a save error is ignored and the export goes on.
    PTSaveManagedObjectContextWithCompletion([self](const pt::Error&) {
        self->queueObject(self->objectID_, true);
        // Children are queued from inside a running operation, before it ends, so the queue is not
        // empty until the whole tree is exported.
        self->queue_->notifyWhenEmpty([self] { self->finished(); });
    });
}

void PTTernExporter::fail(const QString& reason)
{
    // Completion runs later on the main queue, after begin() has returned.
    failureReason_ = reason;
    pt::DispatchQueue::main().async([self = shared_from_this()] {
        if (self->completion_)
            self->completion_();
    });
}

void PTTernExporter::queueObject(const pt::store::ObjectID& id, bool ignoreParent)
{
    auto self = shared_from_this();
    queue_->addOperation([self, id, ignoreParent] {
        if (!self->coordinator_)
            return;
        // Each operation uses a context of its own on the shared coordinator and resets it at the
        // end.
        pt::store::ObjectContext context(pt::store::ObjectContext::Kind::Confinement, self->coordinator_);
        pt::store::ManagedObject* object = context.existingObjectWithID(id);
        // A missing object, or one of another kind, writes nothing.
        if (PTCollection* set = PTCollection::from(object)) {
            // ignoreParent is true only for the root, so its record has no parent pointing outside
            // the bundle.
            self->exportCollection(set, ignoreParent);
        } else if (PTGroup* group = PTGroup::from(object)) {
            self->exportGroup(group, ignoreParent);
            // Children are queued by ID and loaded again in their own operations, because these
            // pointers belong to a context that is reset below.
            for (PTGroup* child : group->groups())
                self->queueObject(child->objectID(), false);
            for (PTCollection* set : group->sets())
                self->queueObject(set->objectID(), false);
        }
        contextAdditions::resetAndBreakCycles(context);
    });
}

void PTTernExporter::exportGroup(PTGroup* group, bool ignoreParent)
{
    // Identifiers are stable across operations, so a child's "parent" matches its parent's
    // "identifier" whichever of them is exported first.
    const QString identifier = identifierForObjectID(group->objectID());
    QJsonObject record{{QStringLiteral("name"), group->name()}, {QStringLiteral("identifier"), identifier}};
    insertSort(record, *group, group->sort());
    insertDescription(record, group->informativeText());
    if (group->group() && !ignoreParent)
        record.insert(QStringLiteral("parent"), identifierForObjectID(group->group()->objectID()));
    store(groupsMutex_, groups_, record);
}

void PTTernExporter::exportCollection(PTCollection* set, bool ignoreParent)
{
    const QString identifier = identifierForObjectID(set->objectID());
    QJsonObject record{{QStringLiteral("name"), set->name()}, {QStringLiteral("identifier"), identifier}};
    insertSort(record, *set, set->sort());
    insertDescription(record, set->informativeText());
    const QDateTime date = set->date();
    // A set without a valid date is stamped with the time of the export.
    record.insert(QStringLiteral("date"), formattedDate(date.isValid() ? date : QDateTime::currentDateTime()));
    if (set->group() && !ignoreParent)
        record.insert(QStringLiteral("parent"), identifierForObjectID(set->group()->objectID()));
    // The licence record is stored once, in its own section; the set refers to it by identifier,
    // or by an empty string when it has none.
    record.insert(QStringLiteral("licence"), computeLicence(set->licence()));

    const QString folder = set->formattedDirectory();
    for (PTItem* item : set->items()) {
        const QString itemIdentifier = identifierForObjectID(item->objectID());
        QJsonObject itemRecord{
            {QStringLiteral("name"), item->name()},
            {QStringLiteral("width"), double(item->width())},
            {QStringLiteral("height"), double(item->height())},
            {QStringLiteral("type"), double(item->type())},
            {QStringLiteral("identifier"), itemIdentifier},
            {QStringLiteral("parent"), identifier},
            {QStringLiteral("unicode"), item->unicode()},
            {QStringLiteral("licence"), computeLicence(item->licence())},
        };
        if (item->date().isValid())
            itemRecord.insert(QStringLiteral("date"), formattedDate(item->date()));
        if (!item->tagsString().isEmpty())
            itemRecord.insert(QStringLiteral("tags"), item->tagsString());
        insertDescription(itemRecord, item->informativeText());
        // With no set folder, or no file name on the item, there is no source, and the item counts
        // as a failed copy.
        const QString source = folder.isEmpty() || item->newFileName().isEmpty()
                                   ? QString()
                                   : QDir(folder).filePath(item->newFileName());
        // A source that is missing or is not a regular file also counts as failed. A failed item's
        // record is dropped, but the set's record is still stored.
        const QString file = source.isEmpty() || !QFileInfo(source).isFile()
                                 ? QString()
                                 : PTBundleFileCopy::copyIntoFolder(source, item->newFileName(), iconsPath_, nullptr,
                                                                    &namer_);
        if (file.isEmpty()) {
            ++failedCopies_;
            qCWarning(lcLibrary).noquote() << "bundle: icon not copied:" << source;
            continue;
        }
        // "file" holds the name the copy got, which differs from newFileName when that name was
        // taken.
        itemRecord.insert(QStringLiteral("file"), file);
        store(itemsMutex_, items_, itemRecord);
    }
    store(setsMutex_, sets_, record);
}

QString PTTernExporter::computeLicence(PTLicence* licence)
{
    // No licence gives an empty string rather than a null one, as with the fields below.
    if (!licence)
        return QString(u""_qs);
    const QString identifier = identifierForObjectID(licence->objectID());
    std::lock_guard lock(licencesMutex_);
    // The record is made the first time a licence is seen; later sets and items only reuse its
    // identifier.
    if (!licences_.contains(identifier)) {
        // Missing fields are written as empty strings, never null, so that readers find strings throughout.
        licences_.insert(identifier, QJsonObject{
                                         {QStringLiteral("name"), licence->name().isNull() ? u""_qs : licence->name()},
                                         {QStringLiteral("identifier"), identifier},
                                         {QStringLiteral("url"), licence->url().isNull() ? u""_qs : licence->url()},
                                         {QStringLiteral("text"), licence->text().isNull() ? u""_qs : licence->text()},
                                     });
    }
    return identifier;
}

QString PTTernExporter::identifierForObjectID(const pt::store::ObjectID& id)
{
    // A null ID gives an empty identifier and is never put in the map.
    if (id.isNull())
        return {};
    // Keyed by URI path, the same object always maps to the same identifier; a new object gets a
    // fresh one from newIdentifier().
    const QString key = id.uriPath();
    std::lock_guard lock(identifiersMutex_);
    auto found = identifiers_.constFind(key);
    if (found != identifiers_.constEnd())
        return *found;
    const QString identifier = entityValues::newIdentifier();
    identifiers_.insert(key, identifier);
    return identifier;
}

void PTTernExporter::store(std::mutex& mutex, QHash<QString, QJsonObject>& records, const QJsonObject& record)
{
    std::lock_guard lock(mutex);
    // A record with an identifier already stored replaces the earlier one.
    records.insert(record.value(QStringLiteral("identifier")).toString(), record);
}

// The records are copied under the lock into one JSON object, keyed by identifier.
QJsonObject PTTernExporter::section(std::mutex& mutex, const QHash<QString, QJsonObject>& records)
{
    std::lock_guard lock(mutex);
    QJsonObject result;
    for (auto it = records.constBegin(); it != records.constEnd(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

void PTTernExporter::finished()
{
    auto self = shared_from_this();
    queue_->addOperation([self] {
        // This runs as a queue operation added after all the others, off the main thread.
        QString failure = self->writeMeta();
        pt::DispatchQueue::main().async([self, failure] {
            // Dropped here, so that the last reference to the exporter never waits for the queue from one of
            // the queue's own operations.
            self->queue_.reset();
            self->failureReason_ = failure;
            // A bundle without META is no bundle: nothing to show.
            if (const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed(); shell && failure.isEmpty())
                shell->showFilesInFileManager({self->path_});
            if (self->completion_)
                self->completion_();
        });
    });
}

QString PTTernExporter::writeMeta()
{
    const QString version = QCoreApplication::applicationVersion();
    const QJsonObject meta{
        {QStringLiteral("version"), FormatVersion},
        {QStringLiteral("build"), QJsonObject{{QStringLiteral("version"), version}, {QStringLiteral("build"), version}}},
        {QStringLiteral("date"), formattedDate(QDateTime::currentDateTime())},
    };
    const QJsonObject root{
        {QStringLiteral("meta"), meta},
        {QStringLiteral("groups"), section(groupsMutex_, groups_)},
        {QStringLiteral("sets"), section(setsMutex_, sets_)},
        {QStringLiteral("licences"), section(licencesMutex_, licences_)},
        {QStringLiteral("items"), section(itemsMutex_, items_)},
    };
    const pt::Result<QByteArray> gzipped =
        dataAdditions::gzippedDataWithCompressionLevel(QJsonDocument(root).toJson(QJsonDocument::Compact), 1.0f);
    if (!gzipped) {
        qCWarning(lcLibrary).noquote() << "bundle: META not compressed:" << gzipped.error().toString();
        return gzipped.error().localizedDescription();
    }
    // On failure the localized reason is returned, and the completion handler shows it in the
    // failure alert.
    if (auto written = PackageWriter(path_).write(MetaFile, *gzipped); !written) {
        const QString reason = written.error().localizedDescription();
        qCWarning(lcLibrary).noquote() << "bundle: META not written:" << reason;
        return QCoreApplication::translate("PTTernExporter", "The bundle's index could not be written: %1").arg(reason);
    }
    return {};
}

#include "transfer/import/PTImporter2.h"

#include "browser/PTBrowserShell.h"
#include "foundation/StringAdditions.h"
#include "foundation/SystemError.h"
#include "foundation/WebP.h"
#include "library/ImageHeaderProbe.h"
#include "library/ImportNaming.h"
#include "library/bundle/PTBundleFileCopy.h"
#include "library/bundle/PTImporter2Relations.h"
#include "library/bundle/PTSourceListSelection.h"
#include "library/controllers/PTTagController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/store/ContextAdditions.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PDFDocumentCheck.h"
#include "library/upkeep/PTImportJournal.h"
#include "library/upkeep/PTLibraryShell.h"
#include "platform/graphics/ImageFileReader.h"
#include "platform/runtime/Logging.h"
#include "platform/store/StoreError.h"
#include "svg/dom/PTSVGXmlReader.h"
#include "svg/parse/PTSVGParser.h"
#include "transfer/import/PTImportExpansion.h"
#include "transfer/import/PTImportFolderListing.h"
#include "transfer/import/PTImportLeftOut.h"
#include "transfer/import/PTImporterSerialQueue.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using pt::store::ManagedObject;
using pt::store::ObjectContext;
using pt::store::ObjectID;

namespace {

// The success notice for a single icon.
const QString NoticeOneMessage = QStringLiteral("1 icon has successfully been imported.");
const QString NotAnImage = QStringLiteral("not an image");
const QString SetRemoved = QStringLiteral("its set was removed during the import");
const QString LeadsOutside = QStringLiteral("link leads outside the imported folders");
const QString NotUTF8 = QStringLiteral("name is not valid UTF-8");
// A library or a bundle met among the icons is opened on its own, never entered by an import.
const QString PackageLeftAlone = QStringLiteral("a library or a bundle, which is opened on its own, not imported as icons");
constexpr int MaxLinkHops = 40;

bool isDiskFull(const pt::Error& error)
{
    return error.domain == pt::store::StoreErrorDomain && error.code == pt::store::StoreDiskFull;
}

QString diskFullReason()
{
    return diskFullSentence(QStringLiteral("import"));
}

// Why what a failed save of the import held was not imported, when its set was not taken away meanwhile.
QString notStoredReason(const pt::Error& error)
{
    return isDiskFull(error) ? diskFullReason() : QStringLiteral("not stored: %1").arg(error.localizedDescription());
}

// Whether a copy failed for want of room: the copy tells the system's words for its errno.
bool isDiskFullText(const QString& error)
{
    return error == QString::fromLocal8Bit(std::strerror(ENOSPC)) || error == QString::fromLocal8Bit(std::strerror(EDQUOT));
}

// Selects in the source list those of the sets that still exist; a click on the notice may come long after.
void selectSets(const QVector<ObjectID>& ids)
{
    ObjectContext* context = PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr;
    const std::shared_ptr<PTSourceListSelection> selection = PTSourceListSelection::installed();
    if (!context || !selection)
        return;
    QVector<ManagedObject*> sets;
    for (const ObjectID& id : ids)
        if (ManagedObject* set = context->existingObjectWithID(id); set && !set->isDeleted())
            sets.append(set);
    if (!sets.isEmpty())
        selection->selectItems(sets, false);
}

// The item type of each file type an item can hold.
constexpr std::pair<PTImportFileType, qint64> ItemTypes[]{
    {PTImportFileType::SVG, PTItem::SVG},   {PTImportFileType::PNG, PTItem::PNG},
    {PTImportFileType::GIF, PTItem::GIF},   {PTImportFileType::ICNS, PTItem::ICNS},
    {PTImportFileType::PDF, PTItem::PDF},   {PTImportFileType::WebP, PTItem::WEBP},
    {PTImportFileType::ICO, PTItem::ICO}};

qint64 itemTypeForFileType(PTImportFileType type)
{
    for (const auto& [file, item] : ItemTypes)
        if (file == type)
            return item;
    return PTItem::SVG;
}

// Why a link leads nowhere: a loop, or a target that does not exist.
QString brokenLinkReason(const QString& path)
{
    QSet<QString> seen;
    QString current = path;
    for (int hop = 0; hop < MaxLinkHops && QFileInfo(current).isSymLink(); ++hop) {
        if (seen.contains(current))
            return QStringLiteral("link loop");
        seen.insert(current);
        current = QFileInfo(current).symLinkTarget();
    }
    return QFileInfo(current).isSymLink() ? QStringLiteral("link loop") : QStringLiteral("dangling link");
}

// The SVG engine reads no file past its size cap, nor one that is not XML: it would be an icon no view draws. A
// document with nothing to draw (a sheet of symbols) is still one. Read from the start whatever the file's offset;
// the bytes read go into `read` when given.
std::optional<QString> svgInvalidReason(int file, qint64 size, QByteArray* read)
{
    if (size > PTSVGParser::MaximumFileSize)
        return QStringLiteral("too large for an SVG document (%1)")
            .arg(QLocale().formattedDataSize(size, 1, QLocale::DataSizeSIFormat));
    const QString notSVG = QStringLiteral("not an SVG document");
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const ssize_t got = ::pread(file, data.data() + done, size_t(size - done), done);
        if (got < 0 && errno == EINTR)
            continue;
        // A file that ends before its size said is no document read whole.
        if (got <= 0)
            return notSVG;
        done += got;
    }
    // The engine refuses a document only when its XML reader does: neither the shapes nor the tree need be built
    // to know.
    if (!PTSVGXmlReader::isReadable(data))
        return notSVG;
    if (read)
        *read = std::move(data);
    return std::nullopt;
}

QString unreadable(int errorNumber)
{
    return QStringLiteral("unreadable: %1").arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
}

// Not blocking: a pipe put in the place of a file would wait for a writer. A file that was no link is refused if
// it became one since: the link was never checked against the chosen folders.
int openSource(const QString& path, bool followLink = true)
{
    return ::open(QFile::encodeName(path).constData(),
                  O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
}

// The same, relative to the open folder when the path names a file in it: its name is looked up there alone, not
// along the folder's whole path again.
int openSource(const QString& path, bool followLink, int folder, const QString& folderPath)
{
    const qsizetype name = folderPath.size() + 1;
    if (folder < 0 || path.size() <= name || !path.startsWith(folderPath) || path[name - 1] != u'/' ||
        path.indexOf(u'/', name) >= 0)
        return openSource(path, followLink);
    return ::openat(folder, QFile::encodeName(path.sliced(name)).constData(),
                    O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
}

// A folder open for the lookups of names in it, for as long as this lives.
struct OpenFolder {
    explicit OpenFolder(const QString& path)
        : fd(path.isEmpty() ? -1 : ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~OpenFolder()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    const int fd;
};

std::optional<QString> bitmapInvalidReason(const QString& path, PTImportFileType type)
{
    const QByteArray head = imageHeaderProbe::readHead(path);
    std::optional<QSize> size;
    switch (type) {
    case PTImportFileType::PNG:
        size = imageHeaderProbe::pngSize(head);
        break;
    case PTImportFileType::GIF:
        size = imageHeaderProbe::gifSize(head);
        break;
    case PTImportFileType::ICO:
        size = imageHeaderProbe::icoSize(head);
        break;
    case PTImportFileType::WebP:
        size = imageHeaderProbe::webpSize(head);
        break;
    default:
        break;
    }
    if (size && qint64(size->width()) * size->height() > PTImporter2::MaxPixels)
        return QStringLiteral("too large (%1 x %2 pixels)").arg(size->width()).arg(size->height());
    if (type == PTImportFileType::WebP) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && !WebP::imageWithWebPData(file.readAll()).isNull()
                   ? std::nullopt
                   : std::optional<QString>(NotAnImage);
    }
    pt::ImageFileReader file(path);
    QImageReader& reader = file.reader();
    const QImage image = reader.read();
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return NotAnImage;
    return std::nullopt;
}

} // namespace

std::shared_ptr<PTImporter2> PTImporter2::create(ManagedObject* target, const QStringList& paths, PTImportOptions options)
{
    std::shared_ptr<PTImporter2> importer(new PTImporter2());
    importer->options_ = options;
    importer->initialPaths_ = PTImportPathsTakenOnce(paths, options);
    importer->chosenPaths_ = QSet<QString>(importer->initialPaths_.begin(), importer->initialPaths_.end());
    for (const QString& path : std::as_const(importer->initialPaths_))
        if (const QFileInfo info(path); info.isDir())
            importer->chosenFolders_ << info.canonicalFilePath();
    if (target) {
        if (target->objectID().isTemporary() && target->context())
            (void)target->context()->obtainPermanentIDs({target});
        importer->target_ = target->objectID();
    }
    return importer;
}

PTImporter2::~PTImporter2() = default;

PTImportFileType PTImporter2::fileTypeForItemType(qint64 itemType)
{
    for (const auto& [file, item] : ItemTypes)
        if (item == itemType)
            return file;
    return PTImportFileType::Other;
}

std::optional<QString> PTImporter2::invalidReason(const QString& path, PTImportFileType type)
{
    const int file = openSource(path);
    if (file < 0)
        return unreadable(errno);
    struct stat status {};
    const std::optional<QString> reason =
        ::fstat(file, &status) != 0 ? unreadable(errno) : invalidReason(file, qint64(status.st_size), path, type);
    ::close(file);
    return reason;
}

std::optional<QString> PTImporter2::invalidReason(int file, qint64 size, const QString& path, PTImportFileType type,
                                                  QByteArray* read)
{
    switch (type) {
    case PTImportFileType::SVG:
        return svgInvalidReason(file, size, read);
    case PTImportFileType::PDF:
        return pdfDocumentCheck::hasFirstPage(path) ? std::nullopt : std::optional<QString>(QStringLiteral("not a PDF document"));
    case PTImportFileType::PNG:
    case PTImportFileType::GIF:
    case PTImportFileType::ICNS:
    case PTImportFileType::ICO:
    case PTImportFileType::WebP:
        return bitmapInvalidReason(path, type);
    default:
        return QStringLiteral("not an icon file");
    }
}

void PTImporter2::refuse(const pt::Error& error)
{
    refused_ = true;
    noteStoreFailure(error);
    std::lock_guard lock(mutex_);
    storeRefusal_ = notStoredReason(error);
}

void PTImporter2::begin()
{
    queue_ = std::make_unique<pt::OperationQueue>(QStringLiteral("com.pictern.importer"));
    queue_->setMaxConcurrentOperationCount(MaxConcurrentOperationCount);
    expansions_ = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("pictern-import-XXXXXX")));
    journal_ = std::make_unique<PTImportJournal>();
    // Before the save below stores it.
    if (temporaryTarget_ && !target_.isNull())
        journal_->recordTemporaryContainer(target_);
    hold_.emplace();
    // Files that never reached the folders given (an archive's links) are listed and counted with those left out.
    rejected_ += PTImportLeftOut::take(initialPaths_);
    auto self = shared_from_this();
    PTSaveManagedObjectContextWithCompletion([self](const pt::Error& saved) {
        self->noteStoreFailure(saved);
        ObjectContext* context = PTMainManagedObjectContext();
        ManagedObject* target = context && !self->target_.isNull() ? context->existingObjectWithID(self->target_) : nullptr;
        // Removed between the user's choice and now: nothing is imported, and the notice says why.
        self->targetGone_ = !self->target_.isNull() && !target;
        Batch batch;
        batch.entries = self->initialPaths_;
        if (PTCollection* set = PTCollection::from(target)) {
            batch.parentSet = set->objectID();
            batch.parentGroup = set->group() ? set->group()->objectID() : ObjectID();
            batch.forceUseSet = true;
        } else if (PTGroup* group = PTGroup::from(target)) {
            batch.parentGroup = group->objectID();
        }
        const bool singleFolder = self->initialPaths_.size() == 1 && QFileInfo(self->initialPaths_.first()).isDir()
                                  && !PTImportIsPackage(self->initialPaths_.first());
        if (!PTImportOptionsContain(self->options_, PTImportOption::DescendIntoFolders) && singleFolder) {
            batch.parentPath = self->initialPaths_.first();
            const PTImportFolderListing listing = self->listFolder(batch.parentPath);
            for (const PTImportFolderListing::Entry& entry : listing.entries()) {
                batch.entries << entry.name;
                if (entry.file || entry.link)
                    batch.listed.insert(entry.name, entry);
            }
        }
        if ((target || self->refused_) && context)
            self->coordinator_ = context->sharedCoordinator();
        if (self->coordinator_)
            self->queueItems(batch);
        self->queue_->notifyWhenEmpty([self] { self->finished(); });
    });
}

void PTImporter2::queueItems(Batch batch)
{
    auto self = shared_from_this();
    queue_->addOperation([self, batch = std::move(batch)] { self->runBatch(batch); });
}

bool PTImporter2::firstVisit(const QString& folder)
{
    const QString canonical = canonical_.canonicalFilePath(folder);
    std::lock_guard lock(mutex_);
    if (canonical.isEmpty() || visitedFolders_.contains(canonical))
        return false;
    visitedFolders_.insert(canonical);
    return true;
}

bool PTImporter2::insideChosenFolders(const QString& path, bool mayBeLink)
{
    const QString canonical = canonical_.canonicalFilePath(path, mayBeLink);
    return !canonical.isEmpty() && std::any_of(chosenFolders_.begin(), chosenFolders_.end(), [&](const QString& root) {
               return canonical == root || canonical.startsWith(root.endsWith(u'/') ? root : root + u'/');
           });
}

PTImportFolderListing PTImporter2::listFolder(const QString& folder)
{
    PTImportFolderListing listing(folder);
    const bool descend = PTImportOptionsContain(options_, PTImportOption::DescendIntoFolders);
    for (const PTImportFolderListing::Entry& entry : listing.undecodable()) {
        const PTImportFileType type = PTImportFileTypeForExtension(QFileInfo(entry.path).suffix());
        if (entry.folder ? descend : PTImportOptionsContain(options_, PTImportOptionForFileType(type)))
            reject(entry.path, NotUTF8);
    }
    return listing;
}

void PTImporter2::reject(const QString& path, const QString& reason)
{
    std::lock_guard lock(mutex_);
    diskFull_ = diskFull_ || reason == diskFullReason();
    targetGone_ = targetGone_ || reason == SetRemoved;
    // A part an expansion wrote is listed by the file it came from: its own file is a temporary one.
    if (const auto part = expandedParts_.constFind(path); part != expandedParts_.constEnd())
        rejected_.append({part->source, QStringLiteral("%1: %2").arg(part->label, reason)});
    else
        rejected_.append({path, reason});
}

void PTImporter2::noteStoreFailure(const pt::Error& error)
{
    if (!isDiskFull(error))
        return;
    std::lock_guard lock(mutex_);
    storeRefusal_ = diskFullReason();
    diskFull_ = true;
}

QString PTImporter2::vanishedSetReason()
{
    std::lock_guard lock(mutex_);
    return storeRefusal_.isEmpty() ? SetRemoved : storeRefusal_;
}

void PTImporter2::passOver(PTImportFileType type)
{
    std::lock_guard lock(mutex_);
    switchedOff_ |= PTImportOptionForFileType(type);
}

void PTImporter2::queueFolder(const QString& folder, const PTImportFolderListing& listing, const ObjectID& group,
                              const ObjectID& set)
{
    QStringList folders;
    QStringList files;
    QHash<QString, PTImportFolderListing::Entry> listed;
    for (const PTImportFolderListing::Entry& entry : listing.entries()) {
        (entry.folder && !PTImportIsPackage(entry.path) ? folders : files) << entry.name;
        if (entry.file || entry.link)
            listed.insert(entry.name, entry);
    }
    queueItems(Batch{folders + files.mid(0, FilesPerBatch), folder, group, set, false, listed});
    for (qsizetype start = FilesPerBatch; start < files.size(); start += FilesPerBatch)
        queueItems(Batch{files.mid(start, FilesPerBatch), folder, group, set, false, listed});
}

ManagedObject* PTImporter2::insertContainer(ObjectContext& context, const QString& entity, const QString& folder,
                                            PTGroup* parent, qint64 sort, PTImporter2Relations& relations)
{
    const QString name = QFileInfo(folder).fileName();
    const QString tidy = PTImportOptionsContain(options_, PTImportOption::KeepFileNames) ? name : PTPrettifyName(name);
    ManagedObject* object = nullptr;
    if (entity == PTGroup::EntityName) {
        PTGroup* group = PTGroup::insert(context);
        group->setName(tidy);
        group->setSort(sort);
        object = group;
    } else {
        PTCollection* set = PTCollection::insert(context);
        set->setName(tidy);
        set->setSort(sort);
        PTSetNewObjectDefaults(set);
        object = set;
    }
    if (auto obtained = context.obtainPermanentIDs({object}); !obtained)
        qCWarning(lcTransfer).noquote() << "import: no permanent ID:" << obtained.error().toString();
    if (parent)
        relations.addRelationshipBetween(object->objectID(), parent->objectID(),
                                         entity == PTGroup::EntityName ? PTImporter2Relations::GroupToParentGroup
                                                                       : PTImporter2Relations::SetToGroup);
    journal_->recordContainer(object->objectID());
    std::lock_guard lock(mutex_);
    createdIDs_.append(object->objectID());
    return object;
}

PTImporter2::Entry PTImporter2::entryAtPath(const QString& path, const PTImportFolderListing::Entry* listed)
{
    if (listed && listed->file)
        return Entry{path, false, true, false, true};
    if (listed && listed->link) {
        Entry entry{path, true, listed->linkTarget != 0, S_ISDIR(listed->linkTarget), S_ISREG(listed->linkTarget)};
        entry.linkedFile = listed->linkedFile;
        return entry;
    }
    Entry entry{path};
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(encoded.constData(), &status) != 0)
        return entry;
    entry.link = S_ISLNK(status.st_mode);
    // Only a link costs a second status, of what it leads to.
    entry.exists = !entry.link || ::stat(encoded.constData(), &status) == 0;
    entry.folder = entry.exists && S_ISDIR(status.st_mode);
    entry.regular = entry.exists && S_ISREG(status.st_mode);
    return entry;
}

QString PTImporter2::itemName(const QString& fileBaseName) const
{
    return PTImportOptionsContain(options_, PTImportOption::KeepFileNames) ? fileBaseName : PTPrettifyName(fileBaseName);
}

QString PTImporter2::copyName(const QString& name, const QString& source)
{
    return stringAdditions::normalizedString(name + u'.' + QFileInfo(source).suffix());
}

void PTImporter2::runBatch(const Batch& batch)
{
    contextAdditions::runInWorkerContext(coordinator_, [&](ObjectContext& context) {
        PTGroup* group = batch.parentGroup.isNull() ? nullptr : PTGroup::from(context.existingObjectWithID(batch.parentGroup));
        PTCollection* set =
            batch.parentSet.isNull() ? nullptr : PTCollection::from(context.existingObjectWithID(batch.parentSet));
        const bool setVanished = !batch.parentSet.isNull() && !set;
        const QString folder = set ? set->formattedDirectory() : QString();
        QVector<Entry> entries;
        const QDir parent(batch.parentPath);
        for (const QString& entry : batch.entries) {
            // An entry the listing typed comes with its path, made from the same folder.
            const auto listed = batch.listed.constFind(entry);
            if (listed != batch.listed.cend())
                entries.append(entryAtPath(listed->path, &*listed));
            else
                entries.append(entryAtPath(batch.parentPath.isEmpty() ? entry : parent.filePath(entry), nullptr));
        }
        journalCopies(entries, folder);
        const OpenFolder sourceFolder(batch.parentPath);
        BatchCopies copies{folder, sourceFolder.fd, batch.parentPath};
        qint64 sort = 0;
        for (const Entry& entry : std::as_const(entries)) {
            const QString& path = entry.path;
            const PTImportFileType type = PTImportFileTypeForExtension(QFileInfo(path).suffix());
            const bool accepted = PTImportOptionsContain(options_, PTImportOptionForFileType(type));
            if (entry.link && !entry.exists) {
                if (accepted && set)
                    reject(path, brokenLinkReason(path));
                continue;
            }
            if (entry.folder && !PTImportIsPackage(path)) {
                if (!PTImportOptionsContain(options_, PTImportOption::DescendIntoFolders))
                    continue;
                // A pack's link to "/" or the home folder would bring in everything behind it.
                if (!insideChosenFolders(path, entry.link)) {
                    reject(path, LeadsOutside);
                    continue;
                }
                if (!firstVisit(path))
                    continue;
                const PTImportFolderListing listing = listFolder(path);
                // A refused import only lists what it would have taken.
                if (refused_) {
                    queueFolder(path, listing, {}, {});
                    continue;
                }
                ObjectID childGroup = batch.parentGroup;
                ObjectID childSet = batch.parentSet;
                PTImporter2Relations relations;
                if (PTImportOptionsContain(options_, PTImportOption::FoldersBecomeGroupsAndSets)) {
                    const int holds = listing.contents(options_);
                    if (holds & PTImportFolderContents::SubFolder)
                        childGroup =
                            insertContainer(context, PTGroup::EntityName, path, group, sort++, relations)->objectID();
                    // The set of the folder's own files stands beside the group made for the same folder.
                    if ((holds & PTImportFolderContents::AcceptedFile) && !batch.forceUseSet)
                        childSet = insertContainer(context, PTCollection::EntityName, path, group, sort++, relations)
                                       ->objectID();
                }
                // Stored in their parent group, so that an import cut short leaves no group or set out of place.
                // Batches of other workers fetch the new group and set from the store. Files waiting for their
                // names are copied first: the save stores their items.
                relations.propagateRelationshipsIntoContext(context);
                copyWaiting(context, copies);
                if (auto saved = context.save(); !saved) {
                    qCWarning(lcTransfer).noquote() << "import: worker not saved:" << saved.error().toString();
                    noteStoreFailure(saved.error());
                }
                queueFolder(path, listing, childGroup, childSet);
                continue;
            }
            if (entry.folder) {
                if (PTImportOptionsContain(options_, PTImportOption::DescendIntoFolders))
                    reject(path, PackageLeftAlone);
                continue;
            }
            if (!accepted && type != PTImportFileType::Other && entry.regular)
                passOver(type);
            if (!accepted || !entry.exists)
                continue;
            // A pack's link to a private file would copy it into the library; a file the user chose is taken. A link
            // to a file beside it stays inside the folder the batch lists.
            if (entry.link && entry.linkedFile.isEmpty() && !chosenPaths_.contains(path) &&
                !insideChosenFolders(path, true)) {
                reject(path, LeadsOutside);
                continue;
            }
            if (setVanished || refused_)
                reject(path, vanishedSetReason());
            else if (set && !folder.isEmpty())
                importItemAtPath(entry, context, copies);
        }
        copyWaiting(context, copies);
        if (!copies.made.isEmpty())
            storeItems(context, set, copies.made);
    });
    if (progress_) {
        auto self = shared_from_this();
        pt::DispatchQueue::main().async([self] { self->progress_(self->imported_); });
    }
}

void PTImporter2::journalCopies(QVector<Entry>& entries, const QString& folder)
{
    if (folder.isEmpty())
        return;
    QStringList copies;
    const QDir into(folder);
    for (Entry& entry : entries) {
        const QFileInfo info(entry.path);
        const PTImportFileType type = PTImportFileTypeForExtension(info.suffix());
        if (!entry.regular || !PTImportOptionsContain(options_, PTImportOptionForFileType(type))
            || PTImportTypeExpands(type, options_))
            continue;
        entry.name = itemName(info.completeBaseName());
        entry.copyName = copyName(entry.name, entry.path);
        entry.firstFileName = PTSafeFirstFileName(entry.copyName);
        copies << into.filePath(entry.firstFileName);
    }
    journal_->recordFiles(copies);
}

void PTImporter2::storeItems(ObjectContext& context, PTCollection* set, const QVector<Made>& made)
{
    QVector<ManagedObject*> items;
    for (const Made& m : made) {
        PTTagController::autoApplyTagsToItem(m.item);
        items.append(m.item);
    }
    if (auto obtained = context.obtainPermanentIDs(items); !obtained)
        qCWarning(lcTransfer).noquote() << "import: no permanent IDs:" << obtained.error().toString();
    // Each item is stored with its set in the same save: an import cut short keeps whole icons only.
    PTImporter2Relations relations;
    for (const Made& m : made)
        relations.addRelationshipBetween(m.item->objectID(), set->objectID(), PTImporter2Relations::ItemToSet);
    relations.propagateRelationshipsIntoContext(context);
    // The store refuses items whose set was removed since the batch began.
    if (auto saved = context.save(); !saved) {
        noteStoreFailure(saved.error());
        const QString reason = isDiskFull(saved.error()) || coordinator_->exists(set->objectID())
                                   ? notStoredReason(saved.error())
                                   : SetRemoved;
        for (const Made& m : made) {
            QFile::remove(m.copied);
            reject(m.source, reason);
            context.deleteObject(m.item);
        }
        imported_ -= made.size();
        return;
    }
    std::lock_guard lock(mutex_);
    storedSets_.insert(set->objectID());
    for (const Made& m : made) {
        createdIDs_.append(m.item->objectID());
        pathMap_.insert(m.item->objectID(), m.source);
        copiedMap_.insert(m.item->objectID(), m.copied);
    }
}

void PTImporter2::importItemAtPath(const Entry& file, ObjectContext& context, BatchCopies& batch)
{
    const QString& path = file.path;
    const PTImportPathInfo info = PTImportPathInfoForExisting(path, file.regular);
    if (info.type == PTImportFileType::Other)
        return;
    // Only regular files (or links to them) are read: a pipe or a device would block or never end.
    if (!file.regular) {
        reject(path, QStringLiteral("not a regular file"));
        return;
    }
    if (!PTImportTypeExpands(info.type, options_)) {
        queueCopy({path, false, {}, {}, nullptr, file.name, file.copyName, file.firstFileName, {}, file.linkedFile}, info,
                  file.link, context, batch);
        return;
    }
    // One folder per expanded file: two files of the same name write parts of the same names.
    const QString own = expansions_->filePath(QString::number(++expansionCount_));
    QString issue;
    for (const PTImportExpansion::Entry& entry : PTImportExpansion::expand(path, info.type, own, &issue)) {
        PTImportPathInfo entryInfo = PTImportPathInfoForPath(entry.path).value_or(PTImportPathInfo());
        if (entry.name)
            entryInfo.name = *entry.name;
        if (entry.temporary) {
            const QString noun = entry.unicode.isEmpty() ? QStringLiteral("part") : QStringLiteral("glyph");
            std::lock_guard lock(mutex_);
            expandedParts_.insert(entry.path, {path, QStringLiteral("%1 “%2”").arg(noun, itemName(entryInfo.name))});
        }
        queueCopy({entry.path, entry.temporary, entry.unicode, entry.tags}, entryInfo, true, context, batch);
    }
    // The parts are copied before their folder goes.
    copyWaiting(context, batch);
    // Listed with the files that could not be read: what came in of it stays.
    if (!issue.isEmpty())
        reject(path, issue);
    QDir(own).removeRecursively();
}

void PTImporter2::queueCopy(Waiting file, const PTImportPathInfo& info, bool followLink, ObjectContext& context,
                            BatchCopies& batch)
{
    // Opened once: the file is checked, read and copied through the one descriptor, or from the bytes the check read.
    int source = file.linkedFile.isEmpty()
                     ? openSource(file.path, followLink, batch.sourceFolder, batch.sourceFolderPath)
                     : openSource(file.linkedFile, false, batch.sourceFolder, batch.sourceFolderPath);
    struct stat status {};
    std::optional<QString> reason;
    QByteArray read;
    // A theme's aliases lead to one file: checked and its tags read once, then copied from its descriptor.
    std::optional<QStringList> known;
    if (source < 0 || ::fstat(source, &status) != 0)
        reason = unreadable(errno);
    else if (!S_ISREG(status.st_mode))
        reason = QStringLiteral("not a regular file");
    else if (!(known = checked_.knownValid(status)))
        reason = invalidReason(source, qint64(status.st_size), file.path, info.type, &read);
    if (reason) {
        if (source >= 0)
            ::close(source);
        reject(file.path, *reason);
        if (file.temporary)
            QFile::remove(file.path);
        return;
    }
    file.item = PTItem::insert(context);
    const QString name = file.name.isEmpty() ? itemName(info.name) : file.name;
    file.item->setName(name);
    // The same instant as local time, without the time zone file looked at again for each item.
    file.item->setDate(QDateTime::currentDateTimeUtc());
    file.item->setWidth(info.width);
    file.item->setHeight(info.height);
    file.item->setType(itemTypeForFileType(info.type));
    if (known) {
        file.fileTags = *known;
    } else {
        if (PTImportOptionsContain(options_, PTImportOption::UseFileTags))
            file.fileTags = PTTagController::fileTags(source);
        checked_.noteValid(status, file.fileTags);
    }
    if (!read.isNull()) {
        ::close(source);
        source = -1;
    }
    batch.heldBytes += read.size();
    const QString wanted = file.copyName.isEmpty() ? copyName(name, file.path) : file.copyName;
    batch.copies.append({source, qint64(status.st_size), wanted, std::move(read), file.firstFileName});
    batch.waiting.append(std::move(file));
    if (batch.waiting.size() >= CopiesPerNamingTurn || batch.heldBytes >= BytesHeldPerNamingTurn)
        copyWaiting(context, batch);
}

void PTImporter2::copyWaiting(ObjectContext& context, BatchCopies& batch)
{
    if (batch.waiting.isEmpty())
        return;
    // The batch journaled the name each copy tries first; a name found taken is journaled here.
    PTBundleFileCopy::copyIntoFolder(
        batch.copies, batch.folder, &namer_, [this](const QString& copy) { journal_->recordFile(copy); },
        PTImporterSerialQueue());
    for (qsizetype i = 0; i < batch.waiting.size(); ++i) {
        const Waiting& file = batch.waiting[i];
        const PTBundleFileCopy::Copy& copy = batch.copies[i];
        if (copy.source >= 0)
            ::close(copy.source);
        if (!copy.fileName.isEmpty() && !file.fileTags.isEmpty())
            PTTagController::applyTagsStringArray(file.fileTags, {file.item}, false);
        if (file.temporary)
            QFile::remove(file.path);
        if (copy.fileName.isEmpty()) {
            context.deleteObject(file.item);
            // The set's folder goes only with the set: the copies the batch had waiting then are the set's loss.
            reject(file.path, isDiskFullText(copy.error)         ? diskFullReason()
                              : !QFileInfo(batch.folder).isDir() ? vanishedSetReason()
                                                                 : QStringLiteral("copy failed: %1").arg(copy.error));
            continue;
        }
        file.item->setNewFileName(copy.fileName);
        if (!file.unicode.isEmpty())
            file.item->setUnicode(file.unicode);
        if (const QSet<QString> tags = PTTagController::tagsForString(file.tags); !tags.isEmpty())
            PTTagController::applyTagsStringArray(tags.values(), {file.item}, false);
        batch.made.append({file.item, file.path, QDir(batch.folder).filePath(copy.fileName)});
        incrementCount();
    }
    batch.waiting.clear();
    batch.copies.clear();
    batch.heldBytes = 0;
}

void PTImporter2::finished()
{
    // Dropped here: the last reference to the importer must never wait for the queue from one of its operations.
    queue_.reset();
    auto self = shared_from_this();
    pt::DispatchQueue::global(pt::QueuePriority::High).async([self] { self->settle(); });
}

void PTImporter2::settle()
{
    if (coordinator_) {
        // Where every set that took items still stands, so do their items: none is loaded again to be sure.
        const auto stands = [this](const ObjectID& set) { return coordinator_->exists(set); };
        if (std::all_of(storedSets_.cbegin(), storedSets_.cend(), stands)) {
            filled_ = storedSets_;
        } else {
            QVector<ObjectID> items;
            for (const ObjectID& id : std::as_const(createdIDs_))
                if (pathMap_.contains(id))
                    items.append(id);
            for (qsizetype first = 0; first < items.size(); first += ItemsPerSave)
                contextAdditions::runInWorkerContext(coordinator_, [&](ObjectContext& context) {
                    contextAdditions::loadObjectsWithIDs(context, items.mid(first, ItemsPerSave));
                    dropItemsWithoutSet(context);
                });
        }
        contextAdditions::runInWorkerContext(coordinator_, [&](ObjectContext& context) { removeEmptyContainers(context); });
    }
    for (const ObjectID& id : std::as_const(createdIDs_))
        if (!removed_.contains(id))
            kept_.append(id);
    // The merges of the saves above were queued on the main thread first, so the result sees them.
    auto self = shared_from_this();
    pt::DispatchQueue::main().async([self]() mutable { loadResultFrom(std::move(self), 0); });
}

void PTImporter2::dropItem(const ObjectID& id)
{
    QFile::remove(copiedMap_.value(id));
    reject(pathMap_.value(id), SetRemoved);
    removed_.insert(id);
}

void PTImporter2::dropItemsWithoutSet(ObjectContext& context)
{
    // The items this context holds are those just loaded.
    for (ManagedObject* object : context.registeredObjects()) {
        PTItem* item = PTItem::from(object);
        if (!item || item->isDeleted() || !pathMap_.contains(item->objectID()))
            continue;
        PTCollection* set = item->collection();
        // The set went away while its files were copied: the item would have neither set nor file.
        if (!set || set->isDeleted() || !context.existingObjectWithID(set->objectID())) {
            dropItem(item->objectID());
            context.deleteObject(item);
        } else {
            filled_.insert(set->objectID());
        }
    }
}

void PTImporter2::removeEmptyContainers(ObjectContext& context)
{
    // New sets and groups that keep something: only this import's items and sets fill them. Children were made
    // after their parents: walking backwards settles a group's sets before the group.
    for (auto it = createdIDs_.crbegin(); it != createdIDs_.crend(); ++it) {
        if (it->entity()->name() == PTItem::EntityName)
            continue;
        ManagedObject* object = context.existingObjectWithID(*it);
        if (!object)
            continue;
        const bool remove = !filled_.contains(*it);
        if (PTCollection* set = PTCollection::from(object)) {
            if (remove)
                QDir().rmdir(set->formattedDirectory());
            else if (set->group())
                filled_.insert(set->group()->objectID());
        } else if (PTGroup* group = PTGroup::from(object); group && !remove && group->group()) {
            filled_.insert(group->group()->objectID());
        }
        if (remove) {
            removed_.insert(*it);
            context.deleteObject(object);
        }
    }
}

void PTImporter2::loadResultFrom(std::shared_ptr<PTImporter2> self, qsizetype first)
{
    ObjectContext* context = PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr;
    if (!context || first >= self->kept_.size()) {
        self->complete();
        // The importer is let go of on a worker: freeing the paths and IDs of every file of a large import would
        // hold the window for tens of milliseconds. What belongs to the main thread went in complete().
        pt::DispatchQueue::global(pt::QueuePriority::Background).async([self = std::move(self)] {});
        return;
    }
    if (first == 0) {
        // Grown once: doubling a table of 65,536 paths, in whichever turn it fills, held the window for 25 ms.
        self->permPathMap_.reserve(self->kept_.size());
        self->result_.items.reserve(self->kept_.size());
    }
    const QDeadlineTimer turn(ResultMillisecondsPerTurn);
    qsizetype next = first;
    do {
        const QVector<ObjectID> ids = self->kept_.mid(next, ObjectsPerFetch);
        next += ids.size();
        self->takeResult(*context, ids);
    } while (next < self->kept_.size() && !turn.hasExpired());
    pt::DispatchQueue::main().async([self = std::move(self), next]() mutable { loadResultFrom(std::move(self), next); });
}

void PTImporter2::takeResult(ObjectContext& context, const QVector<ObjectID>& ids)
{
    contextAdditions::loadObjectsWithIDs(context, ids);
    for (const ObjectID& id : ids) {
        ManagedObject* object = context.existingObjectWithID(id);
        if (PTItem* item = PTItem::from(object)) {
            // A removal of its set that the main context has not saved yet.
            if (PTCollection* set = item->collection();
                !set || set->isDeleted() || !context.existingObjectWithID(set->objectID())) {
                dropItem(id);
                context.deleteObject(item);
                continue;
            }
            result_.items.append(item);
            permPathMap_.insert(pathMap_.value(id), id);
        } else if (PTCollection* set = PTCollection::from(object)) {
            result_.sets.append(set);
        } else if (PTGroup* group = PTGroup::from(object)) {
            result_.groups.append(group);
        }
    }
}

void PTImporter2::complete()
{
    result_.rejected = rejected_;
    for (const QString& extension : PTImportExtensions())
        if (const PTImportFileType type = PTImportFileTypeForExtension(extension);
            PTImportOptionsContain(switchedOff_, PTImportOptionForFileType(type)))
            result_.switchedOffTypes << PTImportFileTypeName(type);
    // The journal goes once what the import kept is stored for good.
    std::shared_ptr<PTImportJournal> journal = std::move(journal_);
    if (temporaryTarget_)
        result_.journal = journal;
    else if (PTHasManagedObjectContext())
        PTSaveManagedObjectContextWithCompletion([journal](const pt::Error&) { journal->finish(); });
    else
        journal->finish();
    expansions_.reset();
    if (const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed())
        postNotice(*shell);
    if (completion_)
        completion_(result_);
    // What the caller gave and took stays with the main thread, where the caller lets go of it.
    completion_ = nullptr;
    progress_ = nullptr;
    result_.journal.reset();
    // A quit asked meanwhile goes on now, once what the import cost has been told.
    hold_.reset();
}

QString PTImporter2::skippedText() const
{
    const qsizetype skipped = result_.rejected.size();
    if (skipped == 0)
        return {};
    return u' ' + (skipped == 1 ? SkippedOneMessage : SkippedMessage.arg(skipped));
}

void PTImporter2::postNotice(PTLibraryShell& shell) const
{
    if (!result_.items.isEmpty()) {
        // A click shows the sets the icons went into.
        QVector<ObjectID> sets;
        QSet<ObjectID> seen;
        for (PTItem* item : result_.items)
            if (PTCollection* set = item->collection(); set && !seen.contains(set->objectID())) {
                seen.insert(set->objectID());
                sets.append(set->objectID());
            }
        const qsizetype count = result_.items.size();
        if (diskFull_)
            shell.postNotice(StoppedTitle,
                             diskFullReason() + u' ' + (count == 1 ? StoppedOneMessage : StoppedMessage.arg(count)),
                             [sets] { selectSets(sets); });
        else
            shell.postNotice(NoticeTitle, (count == 1 ? NoticeOneMessage : NoticeMessage.arg(count)) + skippedText(),
                             [sets] { selectSets(sets); });
        return;
    }
    // An import that made nothing says so, and why: a full disk, or the user's own switches.
    if (diskFull_) {
        shell.postNotice(NothingTitle, diskFullReason());
        return;
    }
    if (targetGone_) {
        const bool group = target_.entity() && target_.entity()->name() == PTGroup::EntityName;
        shell.postNotice(NothingTitle, TargetRemovedMessage.arg(group ? QStringLiteral("group") : QStringLiteral("set")));
        return;
    }
    QStringList types = result_.switchedOffTypes;
    const QString last = types.isEmpty() ? QString() : types.takeLast();
    const QString named = types.isEmpty() ? last : types.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    if (named.isEmpty()) {
        shell.postNotice(NothingTitle, NothingMessage);
        return;
    }
    // A click opens the switches that held the files back.
    shell.postNotice(NothingTitle, SwitchedOffMessage.arg(named), [] {
        if (const std::shared_ptr<PTBrowserShell> browser = PTBrowserShell::installed())
            browser->presentPreferences(SwitchedOffPane);
    });
}

PTItem* PTImporter2::importedItemForPathURL(const QString& path) const
{
    const ObjectID id = permPathMap_.value(path);
    ObjectContext* context = PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr;
    return context && !id.isNull() ? PTItem::from(context->existingObjectWithID(id)) : nullptr;
}

#include "transfer/pasteboard/PTPasteboardMimeData.h"

#include "browser/PTBrowserTransfer.h"
#include "library/entities/PTItem.h"
#include "library/store/ContextAdditions.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/DispatchQueue.h"
#include "transfer/pasteboard/PTPasteboardItemProvider.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <utility>

PTPasteboardMimeData::PTPasteboardMimeData(const QVector<pt::store::ObjectID>& items, MakeProviders make,
                                           bool clipboard, const QStringList& excludedTypes)
    : items_(items), make_(std::move(make))
{
    if (!items_.isEmpty())
        formats_ = PTPasteboardItemProvider::writableTypes(excludedTypes);
    if (clipboard && formats_.contains(PTPasteboardItemProvider::FileURLType))
        formats_ << GnomeCopiedFilesType;
}

PTPasteboardMimeData::~PTPasteboardMimeData() = default;

QStringList PTPasteboardMimeData::formats() const
{
    return formats_;
}

bool PTPasteboardMimeData::hasFormat(const QString& type) const
{
    return formats_.contains(type);
}

void PTPasteboardMimeData::makeProviders() const
{
    while (makeNextProviders()) {
    }
}

bool PTPasteboardMimeData::makeNextProviders() const
{
    if (isRead())
        return false;
    // The library may have gone since the copy; its items went with it.
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    if (!context) {
        next_ = items_.size();
        return false;
    }
    const QVector<pt::store::ObjectID> batch = items_.mid(next_, ItemsPerFetch);
    next_ += batch.size();
    contextAdditions::loadObjectsWithIDs(*context, batch);
    for (const pt::store::ObjectID& id : batch) {
        if (PTItem* item = PTItem::from(context->existingObjectWithID(id)))
            make_(item, providers_);
    }
    return true;
}

void PTPasteboardMimeData::readOnLaterTurns(std::function<void()> listed)
{
    listedHandler_ = std::move(listed);
    whole_ = true;
    scheduleTurn();
}

void PTPasteboardMimeData::onListed(std::function<void()> listed)
{
    listedHandler_ = std::move(listed);
}

void PTPasteboardMimeData::scheduleTurn()
{
    if (turnScheduled_)
        return;
    turnScheduled_ = true;
    pt::DispatchQueue::main().async([guard = QPointer(this)] {
        if (!guard)
            return;
        guard->turnScheduled_ = false;
        const QDeadlineTimer turn(MillisecondsPerTurn);
        bool more = true;
        while ((more = guard->prepareNext()) && !turn.hasExpired()) {
        }
        if (more)
            guard->scheduleTurn();
        else if ((guard->isListed() || (guard->whole_ && guard->missing_ > 0)) && guard->listedHandler_)
            std::exchange(guard->listedHandler_, {})();
    });
}

bool PTPasteboardMimeData::isReadyFor(const QString& type)
{
    if (!isFileType(type) || isListed())
        return true;
    exporting_ = true;
    startExports();
    scheduleTurn();
    return false;
}

bool PTPasteboardMimeData::isFileType(const QString& type)
{
    return type == PTPasteboardItemProvider::FileURLType || type == GnomeCopiedFilesType;
}

void PTPasteboardMimeData::startExports()
{
    const int most = std::max(1, QThread::idealThreadCount());
    while (exporting_ && missing_ == 0 && exportsRunning_ < most && nextExport_ < providers_.size()) {
        PTPasteboardItemProvider& provider = *providers_[nextExport_++];
        const bool started = provider.prepareInBackground([guard = QPointer(this)] {
            if (!guard)
                return;
            --guard->exportsRunning_;
            guard->startExports();
            guard->scheduleTurn();
        });
        if (started)
            ++exportsRunning_;
    }
}

bool PTPasteboardMimeData::isListed() const
{
    return fileLists_.contains(PTPasteboardItemProvider::FileURLType);
}

bool PTPasteboardMimeData::prepareNext()
{
    if (whole_ && missing_ > 0)
        return false;
    if (makeNextProviders()) {
        // Each fetch's exports start as it is read, once the files are wanted.
        startExports();
        return true;
    }
    if (listNextFile(false))
        return true;
    if (!isRead() || listed_ < providers_.size() || isListed() ||
        !formats_.contains(PTPasteboardItemProvider::FileURLType))
        return false;
    fileLists_.insert(PTPasteboardItemProvider::FileURLType, fileList(PTPasteboardItemProvider::FileURLType));
    return true;
}

bool PTPasteboardMimeData::listNextFile(bool exporting) const
{
    if (!isRead() || listed_ == providers_.size())
        return false;
    PTPasteboardItemProvider& provider = *providers_[listed_];
    if (!exporting && !provider.isPrepared() && provider.needsExport())
        return false;
    ++listed_;
    // A copy that could not be made offers no file; nor does an icon whose file has gone since it was read.
    const QByteArray url = provider.dataForType(PTPasteboardItemProvider::FileURLType);
    if (url.isEmpty() || !QFileInfo::exists(provider.fileURL().toLocalFile())) {
        ++missing_;
        return true;
    }
    urls_ << url;
    uriList_.append(url).append("\r\n");
    return true;
}

QStringList PTPasteboardMimeData::itemURIs() const
{
    // Our own windows take the item type, and its receivers read the items they take: answered while a drag
    // passes over them, it reads none. An icon deleted since the copy is left out by what the context holds of it.
    const pt::store::ObjectContext* context = PTMainManagedObjectContext();
    QStringList uris;
    QSet<pt::store::ObjectID> seen;
    for (const pt::store::ObjectID& copied : items_) {
        const pt::store::ManagedObject* object = context ? context->registeredObject(copied) : nullptr;
        if (object && object->isDeleted())
            continue;
        // An icon copied before its first save is offered by the ID the save gave it.
        const pt::store::ObjectID id = object ? object->objectID() : copied;
        if (seen.contains(id))
            continue;
        seen.insert(id);
        uris << id.uriString();
    }
    return uris;
}

QVariant PTPasteboardMimeData::retrieveData(const QString& type, QMetaType /*preferredType*/) const
{
    if (!formats_.contains(type))
        return {};
    if (type == PTBrowserTransfer::ItemType)
        return PTBrowserTransfer::itemPayload(itemURIs());
    // Every item read, the files are those of the providers made, each exported once: the list cannot change, and
    // a file manager asks for it again and again during one drag.
    if (const auto built = fileLists_.constFind(type); built != fileLists_.cend())
        return *built;
    return *fileLists_.insert(type, fileList(type));
}

QByteArray PTPasteboardMimeData::fileList(const QString& type) const
{
    makeProviders();
    while (listNextFile(true)) {
    }
    if (urls_.isEmpty())
        return {};
    if (type == GnomeCopiedFilesType)
        return QByteArrayList{"copy", urls_.join('\n')}.join('\n');
    return uriList_;
}

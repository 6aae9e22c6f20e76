#include "transfer/pasteboard/PTPasteboardMimeData.h"

#include "browser/PTBrowserTransfer.h"
#include "library/entities/PTItem.h"
#include "library/store/ContextAdditions.h"
#include "library/store/PTStoreFunctions.h"
#include "transfer/pasteboard/PTPasteboardItemProvider.h"

#include <QSet>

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
    if (made_)
        return;
    made_ = true;
    for (qsizetype first = 0; first < items_.size(); first += ItemsPerFetch) {
        // The library may have gone since the copy; its items went with it.
        pt::store::ObjectContext* context = PTMainManagedObjectContext();
        if (!context)
            return;
        const QVector<pt::store::ObjectID> batch = items_.mid(first, ItemsPerFetch);
        contextAdditions::loadObjectsWithIDs(*context, batch);
        for (const pt::store::ObjectID& id : batch) {
            if (PTItem* item = PTItem::from(context->existingObjectWithID(id)))
                make_(item, providers_);
        }
    }
}

QVariant PTPasteboardMimeData::retrieveData(const QString& type, QMetaType /*preferredType*/) const
{
    if (!formats_.contains(type))
        return {};
    makeProviders();
    if (type == PTBrowserTransfer::ItemType) {
        QStringList uris;
        QSet<QString> seen;
        for (const auto& provider : providers_) {
            const QString uri = QString::fromUtf8(provider->dataForType(type));
            if (!seen.contains(uri)) {
                seen.insert(uri);
                uris << uri;
            }
        }
        return PTBrowserTransfer::itemPayload(uris);
    }
    // A copy that could not be made offers no file.
    QByteArrayList urls;
    for (const auto& provider : providers_)
        if (const QByteArray url = provider->dataForType(PTPasteboardItemProvider::FileURLType); !url.isEmpty())
            urls << url;
    if (urls.isEmpty())
        return QByteArray();
    if (type == GnomeCopiedFilesType)
        return QByteArrayList{"copy", urls.join('\n')}.join('\n');
    return urls.join("\r\n") + "\r\n";
}

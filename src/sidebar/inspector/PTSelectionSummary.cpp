/*
 * Builds the icon pane's summary of a selection one item at a time. The public add(items) seeds
 * the shared tags from the first item of the first non-empty batch, then hands each item to the
 * private add(item), which folds it into the running fields. The answers therefore cover every
 * item added so far.
 */
#include "sidebar/inspector/PTSelectionSummary.h"

#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/entities/PTLicence.h"

void PTSelectionSummary::add(const QVector<PTItem*>& items)
{
    // Read before the paths are appended, so only the first non-empty batch seeds the common tags;
    // an empty first batch leaves files_ empty and the next batch seeds instead.
    const bool first = files_.isEmpty();
    files_ += PTItem::filePaths(items);
    if (first && !items.isEmpty()) {
        commonTags_ = items.first()->tagMap();
        anyTag_ = !commonTags_.isEmpty();
    }
    for (PTItem* item : items)
        add(item);
}

void PTSelectionSummary::add(PTItem* item)
{
    const qint64 type = item->type();
    types_.append(type);
    allSVG_ = allSVG_ && type == PTItem::SVG;
    description_.add(item->informativeText());

    const QHash<QString, QString> tags = item->tagMap();
    anyTag_ = anyTag_ || !tags.isEmpty();
    // Keeps only the keys this item also carries, taking its value: common {a:"A", b:"B"} with
    // item {a:"a"} leaves {a:"a"}.
    for (auto it = commonTags_.begin(); it != commonTags_.end();) {
        const auto found = tags.constFind(it.key());
        if (found == tags.cend()) {
            it = commonTags_.erase(it);
        } else {
            it.value() = *found;
            ++it;
        }
    }

    if (const QDateTime date = item->date(); date.isValid())
        date_.add(date.toSecsSinceEpoch(), [item] { return item->humanDate(); });
    const QString typeText = item->typeString();
    type_.add(typeText, [&typeText] { return typeText; });
    // SVG and PDF items all share the key (-1, -1), so their pixel sizes never make the dimensions
    // differ.
    const bool scalable = type == PTItem::SVG || type == PTItem::PDF;
    dimensions_.add(scalable ? std::pair<qint64, qint64>(-1, -1) : std::pair(item->width(), item->height()),
                    [item] { return item->dimensionsString(); });
    // Once two different codes are known, later items are not read.
    if (unicodes_.size() < 2) {
        const QString code = item->unicode();
        if (!code.isEmpty() && !unicodes_.contains(code))
            unicodes_ << code;
    }

    PTCollection* set = item->collection();
    PTLicence* own = item->licence();
    // An item with no licence of its own counts with its set's, or as null when it has neither.
    licence_.add(own ? own : set ? set->licence() : nullptr);
    if (set)
        sets_.insert(set);
    if (!openInTypes_.contains(type)) {
        openInTypes_.insert(type);
        openInExamples_ << item->fileURL();
    }
}

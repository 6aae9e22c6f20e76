/*
 * Cuts texts and file attributes into tags and adds them to items or removes them, treating two
 * tags as one when their normalised forms match. Both fileTags overloads read the attribute
 * through tagsRead, which asks for its size first and then reads it into a buffer of that size.
 * applyTagsStringArray is the path shared by names, file tags and typed lists: it keeps each
 * item's tags and adds only tags whose normalised form is new and valid.
 */
#include "library/controllers/PTTagController.h"

#include "foundation/StringAdditions.h"
#include "library/entities/PTItem.h"

#include <QFile>

#include <sys/xattr.h>

namespace {

// Tags are short; a larger value is not a tag list.
constexpr ssize_t MaxTagsAttributeSize = 64 * 1024;

// The tags in the attribute that `get(buffer, size)` reads as getxattr does.
template <typename Get>
QStringList tagsRead(Get get)
{
    // With a null buffer and a zero size, `get` only reports the value's size, as getxattr does; a
    // missing attribute gives -1 and so no tags.
    const ssize_t size = get(nullptr, 0);
    if (size <= 0 || size > MaxTagsAttributeSize)
        return {};
    QByteArray value(size, Qt::Uninitialized);
    // A value that grew since its size was asked fails here with ERANGE and gives no tags; one
    // that shrank is cut below to the bytes read.
    const ssize_t read = get(value.data(), value.size());
    if (read <= 0)
        return {};
    value.truncate(read);
    return stringAdditions::componentsSeparatedByChars(QString::fromUtf8(value), ",");
}

} // namespace

bool PTTagController::isValid(const QString& tag)
{
    // "x" fails on its size and "12" fails as numeric, while "ab" passes.
    return !stringAdditions::isNumeric(tag) && tag.size() > 1;
}

QSet<QString> PTTagController::tagsForString(const QString& text)
{
    QSet<QString> tags;
    for (const QString& piece : stringAdditions::componentsSeparatedByChars(text, Separators)) {
        if (isValid(piece))
            tags.insert(piece);
    }
    return tags;
}

QStringList PTTagController::fileTags(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    return tagsRead([&](void* value, size_t size) { return ::getxattr(file.constData(), FileTagsAttribute, value, size); });
}

QStringList PTTagController::fileTags(int descriptor)
{
    return tagsRead([&](void* value, size_t size) { return ::fgetxattr(descriptor, FileTagsAttribute, value, size); });
}

void PTTagController::autoApplyTagsToItem(PTItem* item)
{
    applyTagsStringArray(stringAdditions::componentsSeparatedByChars(item->name(), Separators), {item}, false);
}

void PTTagController::applyTagsFromResourceValue(PTItem* item, const QString& path)
{
    const QStringList tags = fileTags(path);
    if (!tags.isEmpty())
        applyTagsStringArray(tags, {item}, false);
}

void PTTagController::applyTagsStringArray(const QStringList& tags, const QVector<PTItem*>& items, bool removeExisting)
{
    for (PTItem* item : items) {
        if (removeExisting)
            item->setTagsString(QStringLiteral(""));
        // `components` keeps the spellings that are written back, while `normalized` only decides
        // duplicates: an item tagged "Red" given {"red", "Blue"} gains only "Blue", and "Red"
        // keeps its case.
        QSet<QString> components = item->tagComponents();
        QSet<QString> normalized;
        for (const QString& tag : components)
            normalized.insert(stringAdditions::normalizedString(tag));
        for (const QString& tag : tags) {
            const QString form = stringAdditions::normalizedString(tag);
            // The normalised form is checked for validity, and `normalized` is updated here, so
            // two spellings of one tag within `tags` add it only once.
            if (!normalized.contains(form) && isValid(form)) {
                normalized.insert(form);
                components.insert(tag);
            }
        }
        item->setTagsStringFromComponents(components);
    }
}

void PTTagController::removeTagsStringsArray(const QStringList& tags, const QVector<PTItem*>& items)
{
    if (tags.isEmpty() || items.isEmpty())
        return;
    QSet<QString> removed;
    for (const QString& tag : tags)
        removed.insert(stringAdditions::normalizedString(tag));
    for (PTItem* item : items) {
        // The map's keys are matched against normalised forms, so removing "RED" takes away a tag
        // stored as "Red"; the stored spellings that remain are written back.
        QHash<QString, QString> map = item->tagMap();
        for (const QString& form : removed)
            map.remove(form);
        const QList<QString> kept = map.values();
        item->setTagsStringFromComponents(QSet<QString>(kept.begin(), kept.end()));
    }
}

QStringList PTTagController::parseNameForItem(PTItem* item)
{
    QStringList words;
    for (const QString& word : stringAdditions::componentsSplitByWhiteSpace(item->name()))
        words << stringAdditions::normalizedString(word);
    return words;
}

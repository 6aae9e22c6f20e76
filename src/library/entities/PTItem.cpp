/*
 * Stores an icon's attributes and relationships through the shared value helpers, keeping a
 * normalised search copy beside name, tags and description, and derives file paths, display
 * strings and tag sets from them. Every file path runs through the set's folder: fileURL and
 * filePathIn join it with newFileName, filePaths finds each set's folder once for a whole batch,
 * and originalFileURL builds its path under the originals folder instead. The type number indexes
 * one static table for both extension and MIME type, so that table's order must follow the Type
 * enum.
 */
#include "library/entities/PTItem.h"

#include "foundation/DateHelper.h"
#include "foundation/StringAdditions.h"
#include "library/entities/EntityValues.h"
#include "library/entities/PTCollection.h"
#include "library/PTLibraryController.h"
#include "library/entities/PTLicence.h"
#include "platform/store/ObjectContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLocale>

#include <sys/stat.h>

using namespace entityValues;

namespace {

const QString NameKey = QStringLiteral("name");
const QString NameNormalizedKey = QStringLiteral("nameNormalized");
const QString TagsStringKey = QStringLiteral("tagsString");
const QString TagsStringNormalizedKey = QStringLiteral("tagsStringNormalized");
const QString InformativeTextKey = QStringLiteral("informativeText");
const QString InformativeTextNormalizedKey = QStringLiteral("informativeTextNormalized");
const QString TagSeparator = QStringLiteral(",");

struct TypeInfo {
    const char* extension;
    const char* mime;
};
// Indexed by the Type value: SVG 0 is the first entry and ICO 6 the last, so a new type has to be
// appended here in the enum's order.
constexpr TypeInfo Types[] = {{"svg", "image/svg+xml"}, {"png", "image/png"},       {"gif", "image/gif"},
                              {"pdf", "application/pdf"}, {"icns", "image/icns"}, {"webp", "image/webp"},
                              {"ico", "image/ico"}};

// Bounds-checked lookup: type 3 gives the pdf entry, while -1 or 7 give null, which
// extensionForType and mime turn into an empty string.
const TypeInfo* typeInfo(qint64 type)
{
    return type >= 0 && type < qint64(std::size(Types)) ? &Types[type] : nullptr;
}

} // namespace

PTItem* PTItem::insert(pt::store::ObjectContext& context)
{
    return from(context.insert(EntityName));
}

QString PTItem::name() const { return string(*this, NameKey); }
void PTItem::setName(const QString& name) { setNormalized(NameKey, NameNormalizedKey, name); }
QString PTItem::nameNormalized() const { return string(*this, NameNormalizedKey); }
QString PTItem::tagsString() const { return string(*this, TagsStringKey); }
void PTItem::setTagsString(const QString& tags) { setNormalized(TagsStringKey, TagsStringNormalizedKey, tags); }
QString PTItem::tagsStringNormalized() const { return string(*this, TagsStringNormalizedKey); }
QString PTItem::informativeText() const { return string(*this, InformativeTextKey); }
QString PTItem::informativeTextNormalized() const { return string(*this, InformativeTextNormalizedKey); }

void PTItem::setInformativeText(const QString& text)
{
    setNormalized(InformativeTextKey, InformativeTextNormalizedKey, text);
}

// The plain value is written first, then its normalised copy; a null value leaves the copy null
// instead of normalising it, so clearing an attribute clears its search copy too.
void PTItem::setNormalized(const QString& key, const QString& normalizedKey, const QString& value)
{
    setString(*this, key, value);
    setString(*this, normalizedKey, value.isNull() ? QString() : stringAdditions::normalizedString(value));
}

// Each value is read back and set again, which leaves the plain values as they were and rewrites
// only the normalised copies with what normalizedString gives now.
void PTItem::reapplyNormalizedStrings()
{
    setName(name());
    setTagsString(tagsString());
    setInformativeText(informativeText());
}

QString PTItem::newFileName() const { return string(*this, QStringLiteral("newFileName")); }
void PTItem::setNewFileName(const QString& name) { setString(*this, QStringLiteral("newFileName"), name); }
QString PTItem::originalFileName() const { return string(*this, QStringLiteral("originalFileName")); }
void PTItem::setOriginalFileName(const QString& name) { setString(*this, QStringLiteral("originalFileName"), name); }
QString PTItem::unicode() const { return string(*this, QStringLiteral("unicode")); }
void PTItem::setUnicode(const QString& unicode) { setString(*this, QStringLiteral("unicode"), unicode); }
qint64 PTItem::type() const { return integer(*this, QStringLiteral("type")); }
void PTItem::setType(qint64 type) { setInteger(*this, QStringLiteral("type"), type); }
qint64 PTItem::width() const { return integer(*this, QStringLiteral("width")); }
void PTItem::setWidth(qint64 width) { setInteger(*this, QStringLiteral("width"), width); }
qint64 PTItem::height() const { return integer(*this, QStringLiteral("height")); }
void PTItem::setHeight(qint64 height) { setInteger(*this, QStringLiteral("height"), height); }
QDateTime PTItem::date() const { return entityValues::date(*this, QStringLiteral("date")); }
void PTItem::setDate(const QDateTime& date) { entityValues::setDate(*this, QStringLiteral("date"), date); }
QString PTItem::location() const { return string(*this, QStringLiteral("location")); }
void PTItem::setLocation(const QString& location) { setString(*this, QStringLiteral("location"), location); }
QString PTItem::info() const { return string(*this, QStringLiteral("info")); }
void PTItem::setInfo(const QString& info) { setString(*this, QStringLiteral("info"), info); }

PTCollection* PTItem::collection() const { return PTCollection::from(toOne(QStringLiteral("collection"))); }
void PTItem::setCollection(PTCollection* collection) { setToOne(QStringLiteral("collection"), collection); }
PTLicence* PTItem::licence() const { return PTLicence::from(toOne(QStringLiteral("licence"))); }
void PTItem::setLicence(PTLicence* licence) { setToOne(QStringLiteral("licence"), licence); }

// Both checks come before formattedDirectory, since that call creates the set's folder when it is
// missing; without a library the folder is empty, filePathIn answers empty and so does the URL.
QUrl PTItem::fileURL() const
{
    PTCollection* set = collection();
    if (!set || !isPlainFileName(newFileName()))
        return {};
    const QString path = filePathIn(set->formattedDirectory());
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QString PTItem::filePathIn(const QString& setFolder) const
{
    const QString fileName = newFileName();
    // The name is checked again here because callers such as filePaths reach this without going
    // through fileURL's check; an empty folder means no library.
    if (setFolder.isEmpty() || !isPlainFileName(fileName))
        return {};
    // One allocation a path: a large selection's paths are made by the tens of thousands in one turn.
    QString path;
    path.reserve(setFolder.size() + 1 + fileName.size());
    path.append(setFolder).append(QLatin1Char('/')).append(fileName);
    return path;
}

QStringList PTItem::filePaths(const QVector<PTItem*>& items)
{
    QStringList paths;
    paths.reserve(items.size());
    // Folders found so far, keyed by set: a selection of thousands of items from one set calls
    // formattedDirectory, which checks and may create the folder, once instead of once per item.
    QHash<PTCollection*, QString> folders;
    for (const PTItem* item : items) {
        PTCollection* set = item->collection();
        if (!set) {
            // An empty string keeps the list aligned with the input, since each pass appends
            // exactly one entry: paths[i] belongs to items[i].
            paths.append(QString());
            continue;
        }
        auto folder = folders.constFind(set);
        if (folder == folders.cend())
            folder = folders.insert(set, set->formattedDirectory());
        paths.append(item->filePathIn(*folder));
    }
    return paths;
}

QUrl PTItem::originalFileURL() const
{
    PTCollection* set = collection();
    PTLibraryController* library = PTLibraryController::currentLibrary();
    const QString fileName = newFileName();
    const QString original = originalFileName();
    // Both names become single path components, newFileName a folder and originalFileName the file
    // inside it, so each must be a plain file name.
    if (!set || !library || !isPlainFileName(fileName) || !isPlainFileName(original))
        return {};
    // computedIdentifier may store a new identifier on the set, so this const method can change
    // the set; only the folder part goes through locationByAppendingPath, and the original's name
    // is appended afterwards.
    const QString folder = library->locationByAppendingPath(
        QStringLiteral("%1/%2/%3").arg(PTLibraryController::OriginalsFolderName, set->computedIdentifier(), fileName),
        true);
    return QUrl::fromLocalFile(QStringLiteral("%1/%2").arg(folder, original));
}

QString PTItem::extensionForType(qint64 type)
{
    const TypeInfo* info = typeInfo(type);
    return info ? QString::fromLatin1(info->extension) : QString();
}

// The extension is used as found, so an unknown type leaves a trailing dot: a name with type 9
// gives the normalised name followed by ".".
QString PTItem::formattedBaseName(const QString& name, qint64 type)
{
    return QStringLiteral("%1.%2").arg(stringAdditions::normalizedString(name), extensionForType(type));
}

QString PTItem::typeString() const
{
    // A plain file name's suffix, without the file information object that selections of thousands would make.
    const QString fileName = newFileName();
    // A dot counts only after the last slash: "icon.svg" gives "svg"; in "a.b/icon" the dot at 1
    // precedes the slash at 3, giving none; with neither, both indexes are -1 and none is found;
    // "icon." gives an empty suffix and falls back to the type.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot > fileName.lastIndexOf(QLatin1Char('/')) ? fileName.mid(dot + 1) : QString();
    if (!suffix.isEmpty())
        return suffix.toUpper();
    const QString extension = extensionForType(type());
    return extension.isEmpty() ? QStringLiteral("Unknown") : extension.toUpper();
}

QString PTItem::dimensionsString() const
{
    // SVG and PDF have no fixed pixel size, so their width and height are not shown; a 32 by 16
    // PNG gives "32 x 16".
    if (type() == SVG || type() == PDF)
        return QCoreApplication::translate("PTItem", "Scalable");
    return QStringLiteral("%1 x %2").arg(width()).arg(height());
}

qint64 PTItem::bytes() const
{
    const QUrl url = fileURL();
    struct stat info {};
    // The path is converted with QFile::encodeName to the file system's encoding before lstat; a
    // failing call, such as for a missing file, gives 0 just like an empty URL.
    if (url.isEmpty() || ::lstat(QFile::encodeName(url.toLocalFile()).constData(), &info) != 0)
        return 0;
    return info.st_size;
}

QString PTItem::fileSizeString() const
{
    return fileSizeString(bytes());
}

// Precision 1 gives one decimal in SI units: 1500 bytes show as "1.5 kB" in an English locale.
QString PTItem::fileSizeString(qint64 bytes)
{
    // Files are counted in powers of 1000, as file managers show them.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString PTItem::humanDate() const
{
    const QDateTime when = date();
    // An invalid date skips formatting; an empty formatted text also ends as "N/A".
    const QString text = when.isValid() ? dateHelper::stringWithFormat(when, QStringLiteral("%d %b %Y"), false)
                                        : QString();
    return text.isEmpty() ? QStringLiteral("N/A") : text;
}

QString PTItem::mime() const
{
    const TypeInfo* info = typeInfo(type());
    return info ? QString::fromLatin1(info->mime) : QString();
}

QString PTItem::base64URIPrefix() const
{
    const QString type = mime();
    // For a PNG the prefix is "data:image/png;base64,".
    return type.isEmpty() ? QString() : QStringLiteral("data:%1;base64,").arg(type);
}

QSet<QString> PTItem::tagComponents() const
{
    // The set drops repeated tags, so "a,b,a" gives two tags.
    const QStringList pieces = stringAdditions::componentsSeparatedByChars(tagsString(), ",");
    return QSet<QString>(pieces.begin(), pieces.end());
}

QHash<QString, QString> PTItem::tagMap() const
{
    QHash<QString, QString> map;
    // Tags with the same normalised form share one key, so only one of them survives, and since a
    // QSet has no set order, which one is not fixed.
    for (const QString& tag : tagComponents())
        map.insert(stringAdditions::normalizedString(tag), tag);
    return map;
}

void PTItem::setTagsStringFromComponents(const QSet<QString>& tags)
{
    // QSet order is unspecified, so the same tags may be joined in different orders; setTagsString
    // also renews the normalised copy.
    setTagsString(QStringList(tags.begin(), tags.end()).join(TagSeparator));
}

int PTItem::compare(const PTItem& other) const
{
    // The order comes from the object IDs' URI paths, not from any stored attribute.
    return objectID().compareUriPath(other.objectID());
}

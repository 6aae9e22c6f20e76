/*
 * Keeps a set's attributes as keyed values on a managed object and derives from them where the set
 * lives on disk and where it sits in the group tree. The set's folder is named by its identifier
 * under the library's sets folder, and computedIdentifier may replace and store that identifier
 * before any path is formed, so formattedDirectory and fileURL can write to the object.
 * legacyFormattedDirectory uses the stored file name instead, which baseName fills from the
 * normalised set name on first use. Item counts and sorted items come from store queries in the
 * set's own context.
 */
#include "library/entities/PTCollection.h"

#include "foundation/DateHelper.h"
#include "foundation/StringAdditions.h"
#include "library/entities/EntityValues.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/PTLibraryController.h"
#include "library/entities/PTLicence.h"
#include "platform/runtime/Logging.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/Predicate.h"

using namespace entityValues;

namespace {
const QString NameKey = QStringLiteral("name");
const QString IdentifierKey = QStringLiteral("identifier");
const QString FileNameKey = QStringLiteral("fileName");
} // namespace

PTCollection* PTCollection::insert(pt::store::ObjectContext& context)
{
    return from(context.insert(EntityName));
}

QString PTCollection::name() const
{
    const QString stored = string(*this, NameKey);
    // The stored value stays empty; only the getter substitutes "Untitled Set".
    return stored.isEmpty() ? QStringLiteral("Untitled Set") : stored;
}

void PTCollection::setName(const QString& name)
{
    // A blank or whitespace-only name is never stored: a set of MiscellaneousType gets
    // MiscellaneousName and any other set "Unknown". The type is read here, so it must be set
    // before the name for the miscellaneous fallback to apply.
    if (stringAdditions::trim(name).isEmpty())
        setString(*this, NameKey, type() == MiscellaneousType ? MiscellaneousName : QStringLiteral("Unknown"));
    else
        setString(*this, NameKey, name);
}

QString PTCollection::normalizedSearch() const { return string(*this, QStringLiteral("normalizedSearch")); }
void PTCollection::setNormalizedSearch(const QString& text) { setString(*this, QStringLiteral("normalizedSearch"), text); }
QString PTCollection::identifier() const { return string(*this, IdentifierKey); }
void PTCollection::setIdentifier(const QString& identifier) { setString(*this, IdentifierKey, identifier); }
QString PTCollection::fileName() const { return string(*this, FileNameKey); }
void PTCollection::setFileName(const QString& name) { setString(*this, FileNameKey, name); }
QString PTCollection::version() const { return string(*this, QStringLiteral("version")); }
void PTCollection::setVersion(const QString& version) { setString(*this, QStringLiteral("version"), version); }
QString PTCollection::author() const { return string(*this, QStringLiteral("author")); }
void PTCollection::setAuthor(const QString& author) { setString(*this, QStringLiteral("author"), author); }
QString PTCollection::license() const { return string(*this, QStringLiteral("license")); }
void PTCollection::setLicense(const QString& license) { setString(*this, QStringLiteral("license"), license); }
QDateTime PTCollection::date() const { return entityValues::date(*this, QStringLiteral("date")); }
void PTCollection::setDate(const QDateTime& date) { entityValues::setDate(*this, QStringLiteral("date"), date); }
QString PTCollection::informativeText() const { return string(*this, QStringLiteral("informativeText")); }
void PTCollection::setInformativeText(const QString& text) { setString(*this, QStringLiteral("informativeText"), text); }
qint64 PTCollection::sort() const { return integer(*this, QStringLiteral("sort")); }
void PTCollection::setSort(qint64 sort) { setInteger(*this, QStringLiteral("sort"), sort); }
qint64 PTCollection::type() const { return integer(*this, QStringLiteral("type")); }
void PTCollection::setType(qint64 type) { setInteger(*this, QStringLiteral("type"), type); }

QVector<PTItem*> PTCollection::items() const { return members<PTItem>(*this, QStringLiteral("items")); }

pt::Result<qint64> PTCollection::itemCount() const
{
    // Counts through a store query on the collection relation, so the items need not be loaded; a
    // store failure comes back in the Result.
    return context()->count({PTItem::EntityName, *pt::store::Predicate::parse(QStringLiteral("collection=%@"), {this})});
}
pt::Result<qint64> PTCollection::itemCount(const QVector<PTCollection*>& sets)
{
    // An empty list gives zero without a query, which also keeps sets.first() below from running
    // on an empty list.
    if (sets.isEmpty())
        return qint64(0);
    QVector<pt::store::ObjectID> ids;
    ids.reserve(sets.size());
    for (const PTCollection* set : sets)
        ids.append(set->objectID());
    // The query runs only in the first set's context, so every set in the list must live in that
    // context.
    return sets.first()->context()->count({PTItem::EntityName, pt::store::Predicate::in(QStringLiteral("collection"), ids)});
}
PTGroup* PTCollection::group() const { return PTGroup::from(toOne(QStringLiteral("group"))); }
void PTCollection::setGroup(PTGroup* group) { setToOne(QStringLiteral("group"), group); }
PTLicence* PTCollection::licence() const { return PTLicence::from(toOne(QStringLiteral("licence"))); }
void PTCollection::setLicence(PTLicence* licence) { setToOne(QStringLiteral("licence"), licence); }

PTCollection* PTCollection::withIdentifier(pt::store::ObjectContext& context, const QString& identifier)
{
    pt::store::FetchRequest request;
    request.entityName = EntityName;
    request.predicate = *pt::store::Predicate::parse(QStringLiteral("identifier=%@"), {identifier});
    const auto found = context.fetch(request);
    // The identifier is matched exactly; when several sets match, the first fetched wins, and a
    // failed fetch gives null just as no match does.
    return found && !found->isEmpty() ? from(found->front()) : nullptr;
}

QString PTCollection::computedIdentifier()
{
    QString current = identifier();
    // An empty identifier is replaced silently and any other unusable one with a warning; the new
    // identifier is stored, so later calls return it unchanged.
    if (!isPlainFileName(current)) {
        if (!current.isEmpty())
            qCWarning(lcLibrary) << "set identifier" << current << "does not name a folder; a new one is given";
        current = newIdentifier();
        setIdentifier(current);
    }
    return current;
}

QString PTCollection::formattedDirectory()
{
    PTLibraryController* library = PTLibraryController::currentLibrary();
    // Without a library there is no sets folder: the result is empty, and fileURL turns that into
    // an empty QUrl.
    if (!library)
        return {};
    return library->locationByAppendingPath(
        QStringLiteral("%1/%2").arg(PTLibraryController::SetsFolderName, computedIdentifier()), true);
}

QUrl PTCollection::fileURL()
{
    const QString directory = formattedDirectory();
    return directory.isEmpty() ? QUrl() : QUrl::fromLocalFile(directory);
}

QString PTCollection::baseName()
{
    // Only a null value is filled in, so a stored empty file name is kept as it is. The first call
    // fixes the name: a set named "Arrows" keeps its normalised file name even after it is
    // renamed.
    if (value(FileNameKey).isNull())
        setFileName(stringAdditions::normalizedString(name()));
    return fileName();
}

QString PTCollection::legacyFormattedDirectory()
{
    PTLibraryController* library = PTLibraryController::currentLibrary();
    const QString name = baseName();
    // Empty when there is no library or when the stored file name is not a plain file name.
    if (!library || !isPlainFileName(name))
        return {};
    return library->locationByAppendingPath(QStringLiteral("%1/%2").arg(PTLibraryController::SetsFolderName, name),
                                            true);
}

QString PTCollection::humanDate() const
{
    const QDateTime when = date();
    // An invalid date gives an empty string rather than a formatted one; a valid date shows as
    // day, abbreviated month and year.
    return when.isValid() ? dateHelper::stringWithFormat(when, QStringLiteral("%d %b %Y"), false) : QString();
}

QVector<PTItem*> PTCollection::sortedItems() const
{
    pt::store::FetchRequest request;
    request.entityName = PTItem::EntityName;
    request.predicate = *pt::store::Predicate::parse(QStringLiteral("collection=%@"), {this});
    request.sort = {{QStringLiteral("name")}};
    const auto fetched = context()->fetch(request);
    // A failed fetch is logged and gives an empty list, which callers cannot tell apart from a set
    // with no items.
    if (!fetched) {
        qCWarning(lcLibrary).noquote() << fetched.error().toString();
        return {};
    }
    QVector<PTItem*> items;
    for (pt::store::ManagedObject* object : *fetched)
        items.append(PTItem::from(object));
    return items;
}

QStringList PTCollection::breadCrumbs() const
{
    QStringList names{name()};
    if (PTGroup* parent = group()) {
        // Each group is prepended, so the groups come out in the reverse of selfAndAncestors'
        // order, with the set's own name last.
        for (PTGroup* group : parent->selfAndAncestors())
            names.prepend(group->name());
    }
    return names;
}

QVector<pt::store::ManagedObject*> PTCollection::path()
{
    QVector<pt::store::ManagedObject*> objects{this};
    if (PTGroup* parent = group()) {
        // Lists the objects in the same order as breadCrumbs lists the names, ending with the set
        // itself.
        for (PTGroup* group : parent->selfAndAncestors())
            objects.prepend(group);
    }
    return objects;
}

/*
 * Fills the derived text columns of each PTItem row during a migration step. Tag names are read
 * from the source store's join and tag tables and grouped by item key. Each item row then gets a
 * comma-joined tag list, plus normalized forms of that list, its name and its informative text. An
 * item with no tag rows gets its tags from its name instead. Once the entity mapping ends, the
 * search index file in the store's package is removed.
 */
#include "library/upkeep/PTMappingItemToItemV6_8.h"

#include "foundation/StringAdditions.h"
#include "library/controllers/PTTagController.h"
#include "library/upkeep/PackageRemover.h"
#include "platform/store/SqliteDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

using pt::store::AttributeType;
using pt::store::SqliteDatabase;
using pt::store::SqliteStatement;

// Keeps the first of each duplicate in join order: {"b","a","b"} gives "b,a". Only an empty list
// falls back to the tags drawn from the name, which are sorted so the result does not depend on
// the container's order.
QString PTMappingItemToItemV6_8::tagsStringForItem(const QStringList& tagNames, const QString& name)
{
    QStringList tags;
    for (const QString& tag : tagNames)
        if (!tags.contains(tag))
            tags << tag;
    if (tags.isEmpty()) {
        tags = PTTagController::tagsForString(name).values();
        tags.sort();
    }
    return tags.join(u',');
}

// A null input stays null instead of going through the normalizer, which keeps it apart from an
// empty string.
QString PTMappingItemToItemV6_8::normalizedString(const QString& string)
{
    return string.isNull() ? QString() : stringAdditions::normalizedString(string);
}

pt::store::MigrationStep::EntityPolicy PTMappingItemToItemV6_8::policy()
{
    return [](SqliteDatabase& db) -> pt::Result<void> {
        // The lists follow j.pk order, which gives the order that tagsStringForItem keeps. Join
        // rows with a null item or tag name are left out by the query.
        QHash<qint64, QStringList> tagsOfItem;
        {
            SqliteStatement tags = db.statement(QStringLiteral(
                "SELECT j.item, t.name FROM source.PTTags j JOIN source.PTTag t ON t.pk = j.tag "
                "WHERE j.item IS NOT NULL AND t.name IS NOT NULL ORDER BY j.pk"));
            if (!tags.isValid())
                return db.error(QStringLiteral("reading the tags"));
            int rc;
            // A step that ends in anything but SQLITE_DONE is a read error, and the whole policy
            // then fails.
            while ((rc = tags.step()) == SQLITE_ROW)
                tagsOfItem[tags.int64(0)] << tags.value(1, AttributeType::String).toString();
            if (rc != SQLITE_DONE)
                return db.error(QStringLiteral("reading the tags"));
        }
        struct Row {
            qint64 key;
            QString name;
            QString informativeText;
        };
        // Every item is read, and its statement closed at the end of the block, before the first
        // update runs, so no write happens while the select is still stepping over PTItem.
        QVector<Row> rows;
        {
            SqliteStatement items = db.statement(QStringLiteral("SELECT pk, name, informativeText FROM main.PTItem"));
            int rc;
            while ((rc = items.step()) == SQLITE_ROW)
                rows.append({items.int64(0), items.value(1, AttributeType::String).toString(),
                             items.value(2, AttributeType::String).toString()});
            if (rc != SQLITE_DONE)
                return db.error(QStringLiteral("reading the items"));
        }
        for (const Row& row : std::as_const(rows)) {
            // An item with no tag rows gets an empty list from value(), so its tags come from its
            // name.
            const QString tags = tagsStringForItem(tagsOfItem.value(row.key), row.name);
            SqliteStatement update = db.statement(QStringLiteral(
                "UPDATE main.PTItem SET tagsString = ?, tagsStringNormalized = ?, nameNormalized = ?, "
                "informativeTextNormalized = ? WHERE pk = ?"));
            update.bind(1, tags);
            update.bind(2, normalizedString(tags));
            update.bind(3, normalizedString(row.name));
            update.bind(4, normalizedString(row.informativeText));
            update.bind(5, row.key);
            // The first failed update ends the policy with an error; the rows after it are not
            // written.
            if (update.step() != SQLITE_DONE)
                return db.error(QStringLiteral("writing the tags of the items"));
        }
        return {};
    };
}

void PTMappingItemToItemV6_8::endEntityMapping(const QString& storePath)
{
    // The package is the folder that holds the store file.
    const QString package = QFileInfo(storePath).path();
    // removeFile removes only an entry that is not a folder, and its result is not checked.
    PackageRemover(package).removeFile(QDir(package).filePath(SearchIndexFileName));
}

/*
 * Builds and keeps the trigram full-text tables that shadow each entity's folded string
 * attributes, and turns search texts into trigram MATCH expressions. ensure checks present and
 * rowTriggers outside any lock, then checks both again inside BEGIN IMMEDIATE before dropping old
 * insert triggers and running creationStatements for each entity that lacks a table; the 'rebuild'
 * statement fills a new table from the rows already stored. From then on indexInserted adds the
 * rows each batch inserted, while the delete and update triggers made with the table follow other
 * changes. trigrams, canServe and matchExpression only work on text and never touch the database.
 */
#include "platform/store/SearchIndex.h"

#include "platform/store/EntityDescription.h"
#include "platform/store/ObjectModel.h"
#include "platform/store/SqliteDatabase.h"

#include <sqlite3.h>

#include <algorithm>

namespace pt::store {

namespace {

// Joins the columns with the prefix on each: prefix "old." and columns a, b give "old.a, old.b",
// the value list the triggers hand to the index.
QString prefixed(const QString& prefix, const QStringList& columns)
{
    QStringList result;
    for (const QString& column : columns)
        result << prefix + column;
    return result.join(QStringLiteral(", "));
}

// The statements that make one entity's index, in the order ensure runs them: the table, its
// delete and update triggers, then the rebuild that fills it from the rows already in the entity's
// table.
QStringList creationStatements(const EntityDescription& entity)
{
    const QString table = entity.name();
    const QString index = SearchIndex::tableName(entity);
    const QStringList columns = SearchIndex::columns(entity);
    const QString list = columns.join(QStringLiteral(", "));
    // The columns are stored folded already, so the tokenizer compares code points as they are. Only which rows
    // hold a trigram is kept (no positions, no sizes): the exact comparison after it does the rest, and every
    // write to the table costs less. Inserted rows are indexed by the store's write, a batch in one statement
    // (a trigger per row costs four times as much); updates and deletes are rare and need the old values, so
    // triggers keep those.
    return {
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='%3', content_rowid='pk', "
                       "tokenize='trigram case_sensitive 1', detail=none, columnsize=0)").arg(index, list, table),
        QStringLiteral("CREATE TRIGGER %1_delete AFTER DELETE ON %2 BEGIN INSERT INTO %1(%1, rowid, %3) "
                       "VALUES('delete', old.pk, %4); END").arg(index, table, list, prefixed(QStringLiteral("old."), columns)),
        QStringLiteral("CREATE TRIGGER %1_update AFTER UPDATE OF %3 ON %2 BEGIN "
                       "INSERT INTO %1(%1, rowid, %3) VALUES('delete', old.pk, %4); "
                       "INSERT INTO %1(rowid, %3) VALUES(new.pk, %5); END")
            .arg(index, table, list, prefixed(QStringLiteral("old."), columns), prefixed(QStringLiteral("new."), columns)),
        QStringLiteral("INSERT INTO %1(%1) VALUES('rebuild')").arg(index),
    };
}

} // namespace

// Only String attributes marked folded count; an entity with none gets no index, and callers skip
// it by checking for an empty list.
QStringList SearchIndex::columns(const EntityDescription& entity)
{
    QStringList result;
    for (const auto& attribute : entity.attributes())
        if (attribute.folded && attribute.type == AttributeType::String)
            result << attribute.name;
    return result;
}

// An entity named Note gets Note_search; the triggers add _delete and _update to that name, and
// rowTriggers looks for _insert.
QString SearchIndex::tableName(const EntityDescription& entity)
{
    return entity.name() + QStringLiteral("_search");
}

// Looks up each entity's table by name alone in sqlite_master, so any schema object with that name
// counts as present; any step result other than a row or done ends with an error.
pt::Result<QSet<const EntityDescription*>> SearchIndex::present(SqliteDatabase& db, const ObjectModel& model)
{
    QSet<const EntityDescription*> found;
    for (const auto& entity : model.entities()) {
        if (columns(*entity).isEmpty())
            continue;
        // Cached by its SQL text in the database, so each pass of the loop reuses one prepared
        // statement with a new binding.
        SqliteStatement query = db.statement(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"));
        query.bind(1, tableName(*entity));
        const int rc = query.step();
        if (rc == SQLITE_ROW)
            found.insert(entity.get());
        else if (rc != SQLITE_DONE)
            return db.error(QStringLiteral("looking for the search index"));
    }
    return found;
}

pt::Result<void> SearchIndex::ensure(SqliteDatabase& db, const ObjectModel& model)
{
    // The index is needed when an old insert trigger remains, or some entity with search columns
    // has no table.
    const auto missing = [&]() -> pt::Result<bool> {
        auto existing = present(db, model);
        if (!existing)
            return existing.error();
        auto triggers = rowTriggers(db, model);
        if (!triggers)
            return triggers.error();
        return !triggers->isEmpty() || std::any_of(model.entities().begin(), model.entities().end(), [&](const auto& entity) {
            return !columns(*entity).isEmpty() && !existing->contains(entity.get());
        });
    };
    // Most opens find it: no write lock for them.
    auto needed = missing();
    if (!needed)
        return needed.error();
    if (!*needed)
        return {};
    // Looked for again inside the write lock, so that two processes opening an older store build it once.
    if (auto r = db.exec(QStringLiteral("BEGIN IMMEDIATE")); !r)
        return r;
    // Runs inside the transaction; any failure leaves through the rollback below, so a half-built
    // index is never committed.
    auto body = [&]() -> pt::Result<void> {
        auto existing = present(db, model);
        if (!existing)
            return existing.error();
        auto triggers = rowTriggers(db, model);
        if (!triggers)
            return triggers.error();
        // An index kept by an insert trigger would take the store's batches twice.
        for (const QString& trigger : *triggers)
            if (auto r = db.exec(QStringLiteral("DROP TRIGGER %1").arg(trigger)); !r)
                return r;
        for (const auto& entity : model.entities()) {
            if (columns(*entity).isEmpty() || existing->contains(entity.get()))
                continue;
            for (const QString& statement : creationStatements(*entity))
                if (auto r = db.exec(statement); !r)
                    return r;
        }
        return {};
    }();
    if (!body) {
        // The rollback's own result is dropped: the body's error is the one returned.
        db.exec(QStringLiteral("ROLLBACK"));
        return body;
    }
    // The commit's result is the result of ensure.
    return db.exec(QStringLiteral("COMMIT"));
}

pt::Result<QStringList> SearchIndex::rowTriggers(SqliteDatabase& db, const ObjectModel& model)
{
    QStringList found;
    for (const auto& entity : model.entities()) {
        if (columns(*entity).isEmpty())
            continue;
        SqliteStatement query = db.statement(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?"));
        // For an entity named Note this looks for Note_search_insert.
        const QString name = tableName(*entity) + QStringLiteral("_insert");
        query.bind(1, name);
        const int rc = query.step();
        if (rc == SQLITE_ROW)
            found << name;
        else if (rc != SQLITE_DONE)
            return db.error(QStringLiteral("looking for the search index"));
    }
    return found;
}

// Binds all keys as one JSON array to a single parameter, which json_each unrolls: keys 5, 7, 9
// bind the text [5,7,9], so a batch takes one statement however many keys it has, and rows go into
// the index in key order.
pt::Result<void> SearchIndex::indexInserted(SqliteDatabase& db, const EntityDescription& entity,
                                            const QVector<qint64>& keys)
{
    // Nothing to index: no statement is prepared or run.
    if (keys.isEmpty())
        return {};
    QByteArray list = "[";
    for (qint64 key : keys) {
        if (list.size() > 1)
            list += ',';
        list += QByteArray::number(key);
    }
    list += ']';
    const QString columnList = columns(entity).join(QStringLiteral(", "));
    SqliteStatement insert = db.statement(
        QStringLiteral("INSERT INTO %1(rowid, %2) SELECT pk, %2 FROM %3 WHERE pk IN (SELECT value FROM json_each(?)) "
                       "ORDER BY pk").arg(tableName(entity), columnList, entity.name()));
    insert.bind(1, QVariant(QString::fromLatin1(list)));
    if (insert.step() != SQLITE_DONE)
        return db.error(QStringLiteral("indexing %1").arg(entity.name()));
    return {};
}

// Counts code points, not UTF-16 units: two characters, one outside the Basic Multilingual Plane,
// are three units but two code points, so the index cannot serve them.
bool SearchIndex::canServe(const QString& foldedText)
{
    return foldedText.toUcs4().size() >= 3;
}

// Takes every window of three code points, one step at a time: "abcd" gives abc and bcd; "aaaa"
// gives aaa twice, kept once; fewer than three code points give an empty list.
QStringList SearchIndex::trigrams(const QString& foldedText)
{
    const QList<uint> codePoints = foldedText.toUcs4();
    QStringList trigrams;
    for (qsizetype i = 0; i + 3 <= codePoints.size(); ++i)
        trigrams << QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData() + i), 3);
    trigrams.removeDuplicates();
    return trigrams;
}

// Each trigram becomes an FTS5 string in double quotes with inner quotes doubled, so none of its
// characters read as query syntax: trigrams abc and bcd give "abc" AND "bcd", and ab" gives
// "ab""". An empty list gives an empty expression.
QString SearchIndex::matchExpression(const QStringList& trigrams)
{
    QStringList quoted;
    for (QString trigram : trigrams)
        quoted << u'"' + trigram.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return quoted.join(QStringLiteral(" AND "));
}

} // namespace pt::store

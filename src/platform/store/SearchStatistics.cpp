/*
 * Samples an entity's table to count, for each trigram, how many sampled rows hold it, then tells
 * which trigram of a text is rarest and what share of rows it shows in. sample probes keys at an
 * even step up to the largest key and records that key, so a later largestKey read can be passed
 * to isStale. Counts are per row: a trigram repeated within a row, or across its columns, adds
 * one.
 */
#include "platform/store/SearchStatistics.h"

#include "platform/store/EntityDescription.h"
#include "platform/store/SearchIndex.h"
#include "platform/store/SqliteDatabase.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>

namespace pt::store {

pt::Result<qint64> SearchStatistics::largestKey(SqliteDatabase& db, const EntityDescription& entity)
{
    // An aggregate without GROUP BY yields one row even on an empty table, so no row here means
    // the query failed.
    SqliteStatement query = db.statement(QStringLiteral("SELECT max(pk) FROM %1").arg(entity.name()));
    if (query.step() != SQLITE_ROW)
        return db.error(QStringLiteral("sampling %1").arg(entity.name()));
    return query.int64(0);
}

pt::Result<SearchStatistics> SearchStatistics::sample(SqliteDatabase& db, const EntityDescription& entity)
{
    SearchStatistics statistics;
    auto largest = largestKey(db, entity);
    if (!largest)
        return largest.error();
    statistics.largestKey_ = *largest;
    const QStringList columns = SearchIndex::columns(entity);
    // The first row at or after each of SampleSize keys spread over 1..largest: keys left by deleted rows only
    // make a row count twice.
    const QString sql = QStringLiteral("SELECT pk, %1 FROM %2 WHERE pk >= ? ORDER BY pk LIMIT 1")
                            .arg(columns.join(QStringLiteral(", ")), entity.name());
    // Largest key 25000 gives step 25, probing 1, 26, 51, and so on; a probe at 26 that finds key
    // 40 moves on to 65. Largest key 400 gives step 1 and reads every row.
    const qint64 step = std::max<qint64>(1, *largest / SampleSize);
    for (qint64 key = 1; key <= *largest; key += step) {
        SqliteStatement query = db.statement(sql);
        query.bind(1, key);
        const int rc = query.step();
        // No row at or after this key, so none lies further on either.
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            return db.error(QStringLiteral("sampling %1").arg(entity.name()));
        // A set per row, so each trigram counts once for the row.
        QSet<QString> held;
        for (int column = 1; column <= columns.size(); ++column)
            for (const QString& trigram : SearchIndex::trigrams(query.value(column, AttributeType::String).toString()))
                held.insert(trigram);
        for (const QString& trigram : std::as_const(held))
            ++statistics.rows_[trigram];
        ++statistics.sampled_;
        // The next key to look for is past this row's.
        key = std::max(key, query.int64(0));
    }
    return statistics;
}

bool SearchStatistics::isStale(qint64 largestKey) const
{
    // Stale once the largest key passes a quarter more than at sampling plus 100: sampled at 1000,
    // stale above 1350; sampled empty at 0, stale above 100.
    return largestKey > largestKey_ + largestKey_ / 4 + 100;
}

QStringList SearchStatistics::rarestTrigrams(const QString& foldedText) const
{
    const QStringList trigrams = SearchIndex::trigrams(foldedText);
    if (sampled_ == 0 || trigrams.isEmpty())
        return trigrams;
    // Only a strictly smaller count replaces the pointer, so the first of equal trigrams wins; a
    // trigram absent from the sample counts 0 and is rarest.
    const QString* rarest = &trigrams.front();
    for (const QString& trigram : trigrams)
        if (rows_.value(trigram) < rows_.value(*rarest))
            rarest = &trigram;
    return {*rarest};
}

double SearchStatistics::share(const QString& foldedText) const
{
    // A rarest trigram in 12 of 1000 sampled rows gives 0.012; with no sample, or a text too short
    // for trigrams, the share is 1, as if every row held it.
    const QStringList rarest = rarestTrigrams(foldedText);
    if (sampled_ == 0 || rarest.isEmpty())
        return 1;
    return double(rows_.value(rarest.front())) / sampled_;
}

} // namespace pt::store

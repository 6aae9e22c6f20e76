#pragma once

#include "platform/runtime/Error.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace pt::store {

class EntityDescription;
class SqliteDatabase;

// How common the trigrams of an entity's search columns are, counted on rows spread evenly over its keys, so that
// a search looks up only the rarest trigram of each text in the SearchIndex and compares the rest on the rows it
// names. The counts only ever change how fast a search is, never what it finds: a sample gone stale, or none,
// costs time and nothing else.
class SearchStatistics {
public:
    // Rows read per sample: a trigram in one row in a hundred shows some ten times.
    static constexpr int SampleSize = 1000;

    // Reads up to SampleSize rows of the entity (all of them when it has fewer).
    static pt::Result<SearchStatistics> sample(SqliteDatabase& db, const EntityDescription& entity);
    // The largest key the entity's table holds now; 0 when it is empty.
    static pt::Result<qint64> largestKey(SqliteDatabase& db, const EntityDescription& entity);

    // Whether the table has grown so much since the sample (largest key now) that its counts may mislead.
    bool isStale(qint64 largestKey) const;
    // Of the text's trigrams, the one in the fewest sampled rows (the first of equals); every trigram when
    // nothing was sampled, as nothing tells them apart. Empty for a text too short for trigrams.
    QStringList rarestTrigrams(const QString& foldedText) const;
    // The share of sampled rows holding the text's rarest trigram: above what it holds, about.
    double share(const QString& foldedText) const;

private:
    QHash<QString, int> rows_; // trigram -> sampled rows holding it
    int sampled_ = 0;
    qint64 largestKey_ = 0;
};

} // namespace pt::store

#pragma once

#include "platform/store/StoreCoordinator.h"

#include <QStringList>

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

#include <memory>

// A store of items in 100 sets named after the glyphs of the Material Design icon font and the files of the
// Papirus theme, each with tags and a description (normalised as the library stores them), made once per run and
// size. Beside it the same rows as text, one a line, for grep.
struct BenchSearchStore {
    static constexpr int SetCount = 100;
    // The sizes the benchmarks run at.
    static constexpr int Sizes[] = {100000, 300000};

    static BenchSearchStore& shared(int itemCount);
    explicit BenchSearchStore(int itemCount);

    QTemporaryDir dir;
    QString path;
    QString textPath;
    std::shared_ptr<pt::store::StoreCoordinator> coordinator;
};

// The term sets of the benchmarks: one, two and three terms, the three in the other order, and a word found in
// descriptions only.
const QVector<QStringList>& benchSearchTerms();
// One search as the search controller's worker runs it, in a throw-away context: the search template per term,
// AND "collection != nil", within the previous results when there are any.
QVector<pt::store::ObjectID> benchStoreSearch(const BenchSearchStore& store, const QStringList& terms,
                                              const QVector<pt::store::ObjectID>& narrowing = {});
// Arguments for every item count with every term set: {count, term set (1-based)}.
void benchSearchSizesAndTerms(benchmark::internal::Benchmark* benchmark);

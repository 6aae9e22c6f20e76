/*
 * Keeps recently parsed SVG trees in one process-wide QCache, keyed by absolute path plus
 * modification time and guarded by a single mutex that every entry point takes. Trees go in and
 * come out as shared pointers, so an evicted or purged tree lives on while any document still
 * holds it. The document-level calls only wrap the tree ones: a found tree gets a new document,
 * and a document's tree is stored only while it still has one.
 */
#include "svg/PTSVGCache.h"

#include "svg/PTSVG.h"
#include "svg/parse/PTSVGParser.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>

#include <mutex>

namespace {

struct CacheState {
    std::mutex mutex;
    bool enabled = true;
    // Each entry costs 1, so the maximum cost is a count of trees, and QCache drops the least
    // recently used first.
    QCache<QString, std::shared_ptr<const PTSVGParser>> trees{PTSVGCache::DefaultEvictItemsAfter};
};

CacheState& state()
{
    static CacheState cache;
    return cache;
}

// The file's absolute path and modification time: an edited file is parsed anew.
QString keyForFile(const QString& path)
{
    const QFileInfo info(path);
    return info.absoluteFilePath() + QLatin1Char('\n') + QString::number(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

void PTSVGCache::setEnabled(bool enabled)
{
    CacheState& cache = state();
    std::lock_guard guard(cache.mutex);
    cache.enabled = enabled;
    // Lookups and inserts also check the flag, so a disabled cache stays empty until it is enabled
    // again.
    if (!enabled)
        cache.trees.clear();
}

bool PTSVGCache::enabled()
{
    CacheState& cache = state();
    std::lock_guard guard(cache.mutex);
    return cache.enabled;
}

std::shared_ptr<const PTSVGParser> PTSVGCache::cachedTreeForFile(const QString& path)
{
    // The key is built before locking, so the file-system lookup never holds the mutex.
    const QString key = keyForFile(path);
    CacheState& cache = state();
    std::lock_guard guard(cache.mutex);
    if (!cache.enabled)
        return nullptr;
    const auto* tree = cache.trees.object(key);
    // Copied out under the lock, the returned pointer keeps the tree alive even if the entry is
    // evicted later.
    return tree ? *tree : nullptr;
}

void PTSVGCache::cacheTree(const std::shared_ptr<const PTSVGParser>& tree, const QString& path)
{
    if (!tree)
        return;
    const QString key = keyForFile(path);
    CacheState& cache = state();
    std::lock_guard guard(cache.mutex);
    if (cache.enabled)
        cache.trees.insert(key, new std::shared_ptr<const PTSVGParser>(tree), 1);
}

void PTSVGCache::purgeCachedTreeForFile(const QString& path)
{
    const QString key = keyForFile(path);
    CacheState& cache = state();
    std::lock_guard guard(cache.mutex);
    cache.trees.remove(key);
}

void PTSVGCache::setEvictItemsAfter(int count)
{
    CacheState& cache = state();
    std::lock_guard guard(cache.mutex);
    // A count below 1 evicts every tree and makes each later insert fail, since one tree costs 1.
    cache.trees.setMaxCost(count);
}

void PTSVGCache::flushCache()
{
    CacheState& cache = state();
    std::lock_guard guard(cache.mutex);
    cache.trees.clear();
}

int PTSVGCache::count()
{
    CacheState& cache = state();
    std::lock_guard guard(cache.mutex);
    return cache.trees.count();
}

std::shared_ptr<PTSVG> PTSVGCache::cachedSVGForFileURL(const QString& path)
{
    auto tree = cachedTreeForFile(path);
    return tree ? PTSVG::svgWithParsedTree(std::move(tree)) : nullptr;
}

void PTSVGCache::cacheSVG(const PTSVG& svg, const QString& path)
{
    if (svg.rootNode())
        cacheTree(svg.rootNode(), path);
}

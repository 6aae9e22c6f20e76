/*
 * Gives the rendering options their pixel size, image-free copy, equality, log text and hash.
 * Equality compares size, enlargement, tint by value, replacement colours and scale, and leaves
 * out the image and validity. The hash uses only size and replacement colours, which equal options
 * share, so hashing agrees with equality.
 */
#include "browser/cache/PTImageCacheOptions.h"

#include "foundation/StrictChecking.h"

#include <QStringList>

#include <cmath>

namespace {

// The palette makes a new colour on every call, so only the value can tell two colours apart.
bool sameColor(const QColor& a, const QColor& b)
{
    if (a.isValid() != b.isValid())
        return false;
    // Two invalid colours count as equal, whatever else they hold.
    return !a.isValid() || a.rgba64() == b.rgba64();
}

bool sameReplacements(const std::optional<QHash<QRgb, QColor>>& a, const std::optional<QHash<QRgb, QColor>>& b)
{
    static const QHash<QRgb, QColor> none;
    // An absent map becomes an empty one, so none and empty compare equal.
    return strictChecking::areKeysAndValuesEqualToDictionary(a.value_or(none), b.value_or(none));
}

} // namespace

QSize PTImageCacheOptions::pixelSize() const
{
    // Taking away 1e-6 stops floating-point error from adding a pixel: 12 points at scale 2 stays
    // 24 even if the product comes out a hair above, while 16.2 points at scale 2 gives 32.4 and
    // becomes 33.
    return {static_cast<int>(std::ceil(size.width() * scale - 1e-6)),
            static_cast<int>(std::ceil(size.height() * scale - 1e-6))};
}

PTImageCacheOptions PTImageCacheOptions::copy() const
{
    PTImageCacheOptions copy = *this;
    // The image belongs to a stored rendering only, so a copy starts without it.
    copy.image = QImage();
    return copy;
}

bool operator==(const PTImageCacheOptions& a, const PTImageCacheOptions& b)
{
    return a.size == b.size && a.allowEnlarge == b.allowEnlarge && sameColor(a.color, b.color)
        && sameReplacements(a.replacementColors, b.replacementColors) && a.scale == b.scale;
}

QString PTImageCacheOptions::description() const
{
    QStringList pairs;
    if (replacementColors)
        for (auto it = replacementColors->cbegin(); it != replacementColors->cend(); ++it)
            pairs << QColor::fromRgba(it.key()).name(QColor::HexArgb) + QStringLiteral(" = ")
                         + it.value().name(QColor::HexArgb);
    // Sorting makes the text independent of the hash's iteration order.
    pairs.sort();
    return QStringLiteral("PTImageCacheOptions - {%1} @ {%2, %3}")
        .arg(pairs.join(QStringLiteral(", ")), QString::number(size.width()), QString::number(size.height()));
}

size_t qHash(const PTImageCacheOptions& options, size_t seed)
{
    size_t hash = qHashMulti(seed, options.size.width(), options.size.height());
    // A sum, so the map's own order does not count.
    if (options.replacementColors)
        for (auto it = options.replacementColors->cbegin(); it != options.replacementColors->cend(); ++it)
            hash += qHashMulti(0, it.key(), it.value().rgba64().toArgb32());
    return hash;
}

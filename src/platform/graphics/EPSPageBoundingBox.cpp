/*
 * Rewrites every %%BoundingBox: and %%PageBoundingBox: line to the page box from the origin; all
 * other lines pass through unchanged.
 */
#include "platform/graphics/EPSPageBoundingBox.h"

#include <QList>

#include <cmath>

namespace pt {

QByteArray epsWithPageBoundingBox(const QByteArray& eps, const QSizeF& page)
{
    // Sizes round up: 595.3 by 841.9 gives "0 0 596 842".
    const QByteArray box = "0 0 " + QByteArray::number(int(std::ceil(page.width()))) + ' '
        + QByteArray::number(int(std::ceil(page.height())));
    QList<QByteArray> lines = eps.split('\n');
    for (QByteArray& line : lines) {
        if (line.startsWith("%%BoundingBox:") || line.startsWith("%%PageBoundingBox:"))
            line = line.left(line.indexOf(':') + 1) + ' ' + box;
    }
    return lines.join('\n');
}

} // namespace pt

#pragma once

#include <QByteArray>
#include <QSizeF>

namespace pt {

// cairo bounds an EPS by its ink; an exported EPS is of its whole page, as a PDF is. The EPS with its bounding box
// lines (the document's and the page's) naming the page of the size, from the origin.
QByteArray epsWithPageBoundingBox(const QByteArray& eps, const QSizeF& page);

} // namespace pt

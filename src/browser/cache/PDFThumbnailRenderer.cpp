/*
 * Renders the first page of the PDF at job.path into an image through the shared Poppler loader
 * and a Cairo surface. Any failure returns a null image: no path or library, no page, an unusable
 * page size, a surface that cannot be made, or a failed draw.
 */
#include "browser/cache/PDFThumbnailRenderer.h"

#include "browser/cache/PTImageCacheJob.h"
#include "platform/graphics/ImageSurface.h"
#include "platform/graphics/PopplerLibrary.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The deleter releases page objects with g_object_unref on every return, early ones included.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Above this a page claims a size no icon has; clamped before anything is allocated.
constexpr double MaximumSide = 8192;

} // namespace

QImage renderPDFThumbnail(const PTImageCacheJob& job)
{
    const pt::PopplerLibrary* poppler = pt::PopplerLibrary::shared();
    if (job.path.isEmpty() || !poppler)
        return {};
    const GObjectPtr<PopplerPage> page(poppler->firstPage(job.path));
    if (!page)
        return {};
    double width = 0;
    double height = 0;
    poppler->pageGetSize(page.get(), &width, &height);
    // The negated form also rejects NaN, which fails every comparison.
    if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height)))
        return {};
    // Example: with enlargement, a 200 by 100 point page and a 64 by 64 pixel size give min(0.32,
    // 0.64) = 0.32, so 64 by 32 pixels; without it, scale 2 on a 612 by 792 page stays 2, giving
    // 1224 by 1584.
    const double factor = job.allowEnlarge
        ? std::min(job.pixelSize.width() / width, job.pixelSize.height() / height)
        : std::min(job.scale, MaximumSide / std::max(width, height));
    const QSize pixels(std::clamp(static_cast<int>(std::lround(width * factor)), 1, int(MaximumSide)),
                       std::clamp(static_cast<int>(std::lround(height * factor)), 1, int(MaximumSide)));
    pt::ImageSurface surface(pixels);
    if (surface.isNull())
        return {};
    cairo_t* cr = cairo_create(surface.surface());
    // Scaling by pixels over page size rather than by the factor fits the page exactly onto the
    // rounded and clamped surface.
    cairo_scale(cr, pixels.width() / width, pixels.height() / height);
    poppler->pageRender(page.get(), cr);
    const bool failed = cairo_status(cr) != CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    if (failed)
        return {};
    QImage image = surface.image();
    // The ratio is job.scale even when the enlarge branch chose the pixel size.
    image.setDevicePixelRatio(job.scale);
    return image;
}

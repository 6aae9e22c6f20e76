/*
 * Renders the first page of a PDF for export. fromFile opens that page through the shared Poppler
 * library and wraps it in a Document owned by the source. pageSize reports the page's size.
 * imageWithSize draws into a new image surface through drawInContext, which scales the page to the
 * requested size.
 */
#include "transfer/export/PTExportPDFSource.h"

#include "platform/graphics/ImageSurface.h"
#include "platform/graphics/PopplerLibrary.h"

#include <cairo.h>

struct PTExportPDFSource::Document {
    const pt::PopplerLibrary* poppler = nullptr;
    // Keeps its document alive.
    PopplerPage* page = nullptr;
    ~Document()
    {
        if (page)
            g_object_unref(page);
    }
};

std::shared_ptr<PTExportPDFSource> PTExportPDFSource::fromFile(const QString& path)
{
    const pt::PopplerLibrary* poppler = pt::PopplerLibrary::shared();
    // A missing library or a file without a readable first page gives a null source, not an error.
    if (!poppler)
        return nullptr;
    auto document = std::make_unique<Document>();
    document->poppler = poppler;
    document->page = poppler->firstPage(path);
    if (!document->page)
        return nullptr;
    return std::shared_ptr<PTExportPDFSource>(new PTExportPDFSource(std::move(document)));
}

PTExportPDFSource::PTExportPDFSource(std::unique_ptr<Document> document)
    : document_(std::move(document))
{
}

PTExportPDFSource::~PTExportPDFSource() = default;

QSizeF PTExportPDFSource::pageSize() const
{
    double width = 0, height = 0;
    document_->poppler->pageGetSize(document_->page, &width, &height);
    return {width, height};
}

QImage PTExportPDFSource::imageWithSize(QSize size) const
{
    pt::ImageSurface surface(size);
    // A surface that could not be made gives an empty image, and nothing is drawn.
    if (surface.isNull())
        return {};
    cairo_t* cr = cairo_create(surface.surface());
    drawInContext(cr, size);
    cairo_destroy(cr);
    return surface.image();
}

void PTExportPDFSource::drawInContext(cairo_t* cr, QSizeF size) const
{
    const QSizeF page = pageSize();
    // A page with a zero side would divide by zero in the scale below, so nothing is drawn.
    if (page.isEmpty())
        return;
    cairo_save(cr);
    // Each axis scales on its own: a 612×792 page drawn at 306×396 scales by 0.5 and 0.5, and a
    // square target stretches a non-square page. Save and restore keep this scale out of the
    // caller's context.
    cairo_scale(cr, size.width() / page.width(), size.height() / page.height());
    document_->poppler->pageRender(document_->page, cr);
    cairo_restore(cr);
}

/*
 * Loads poppler-glib once in a function-local static and keeps only the calls needed to open a
 * file's first page and draw it. A missing symbol leaves the result null for good.
 */
#include "platform/graphics/PopplerLibrary.h"

#include "platform/runtime/SharedLibrary.h"

#include <QFile>

#include <memory>

namespace pt {

const PopplerLibrary* PopplerLibrary::shared()
{
    static const std::unique_ptr<PopplerLibrary> loaded = []() -> std::unique_ptr<PopplerLibrary> {
        const SharedLibrary library(PICTERN_POPPLER_GLIB_SONAME, "PDF pages cannot be drawn");
        if (!library.isOpen())
            return nullptr;
        std::unique_ptr<PopplerLibrary> made(new PopplerLibrary);
        const bool complete = library.resolve("poppler_document_new_from_file", made->documentNewFromFile) &&
                              library.resolve("poppler_document_get_n_pages", made->documentGetNPages) &&
                              library.resolve("poppler_document_get_page", made->documentGetPage) &&
                              library.resolve("poppler_page_get_size", made->pageGetSize) &&
                              library.resolve("poppler_page_render", made->pageRender);
        return complete ? std::move(made) : nullptr;
    }();
    return loaded.get();
}

PopplerPage* PopplerLibrary::firstPage(const QString& path) const
{
    // poppler_document_new_from_file takes a URI; GLib gives null for a path it cannot make one
    // of, such as a relative one.
    gchar* uri = g_filename_to_uri(QFile::encodeName(path).constData(), nullptr, nullptr);
    if (!uri)
        return nullptr;
    GError* error = nullptr;
    PopplerDocument* document = documentNewFromFile(uri, nullptr, &error);
    g_free(uri);
    // The reason for a failed open is dropped; a null document alone tells the caller.
    g_clear_error(&error);
    if (!document)
        return nullptr;
    // An empty document gives no page instead of a request for page 0.
    PopplerPage* page = documentGetNPages(document) > 0 ? documentGetPage(document, 0) : nullptr;
    g_object_unref(document);
    return page;
}

} // namespace pt

#pragma once

#include <QString>

#include <poppler.h>

namespace pt {

// The few calls of poppler-glib that draw PDF pages, loaded the first time a page is opened: the library brings
// some thirty others with it (NSS, image codecs) that a window without PDF icons never needs, and that would
// otherwise be loaded before the first window could paint.
class PopplerLibrary {
public:
    // The loaded library, or null (logged once) where it cannot be loaded; thread-safe.
    static const PopplerLibrary* shared();

    // The first page of the file's document, or null; the page keeps its document alive. Unref it with
    // g_object_unref.
    PopplerPage* firstPage(const QString& path) const;

    decltype(&poppler_page_get_size) pageGetSize = nullptr;
    decltype(&poppler_page_render) pageRender = nullptr;

private:
    PopplerLibrary() = default;

    decltype(&poppler_document_new_from_file) documentNewFromFile = nullptr;
    decltype(&poppler_document_get_n_pages) documentGetNPages = nullptr;
    decltype(&poppler_document_get_page) documentGetPage = nullptr;
};

} // namespace pt

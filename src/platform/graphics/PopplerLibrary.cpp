#include "platform/graphics/PopplerLibrary.h"

#include "platform/runtime/Logging.h"

#include <QFile>

#include <dlfcn.h>

#include <memory>

namespace pt {

namespace {

template <typename Function>
bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function)
        qCWarning(lcPlatform) << "poppler-glib has no" << name;
    return function != nullptr;
}

} // namespace

const PopplerLibrary* PopplerLibrary::shared()
{
    static const std::unique_ptr<PopplerLibrary> loaded = []() -> std::unique_ptr<PopplerLibrary> {
        // Never unloaded: its types stay registered with GObject.
        void* library = dlopen(PICTERN_POPPLER_GLIB_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            qCWarning(lcPlatform) << "PDF pages cannot be drawn:" << dlerror();
            return nullptr;
        }
        std::unique_ptr<PopplerLibrary> made(new PopplerLibrary);
        const bool complete = resolve(library, "poppler_document_new_from_file", made->documentNewFromFile) &&
                              resolve(library, "poppler_document_get_n_pages", made->documentGetNPages) &&
                              resolve(library, "poppler_document_get_page", made->documentGetPage) &&
                              resolve(library, "poppler_page_get_size", made->pageGetSize) &&
                              resolve(library, "poppler_page_render", made->pageRender);
        return complete ? std::move(made) : nullptr;
    }();
    return loaded.get();
}

PopplerPage* PopplerLibrary::firstPage(const QString& path) const
{
    gchar* uri = g_filename_to_uri(QFile::encodeName(path).constData(), nullptr, nullptr);
    if (!uri)
        return nullptr;
    GError* error = nullptr;
    PopplerDocument* document = documentNewFromFile(uri, nullptr, &error);
    g_free(uri);
    g_clear_error(&error);
    if (!document)
        return nullptr;
    PopplerPage* page = documentGetNPages(document) > 0 ? documentGetPage(document, 0) : nullptr;
    g_object_unref(document);
    return page;
}

} // namespace pt

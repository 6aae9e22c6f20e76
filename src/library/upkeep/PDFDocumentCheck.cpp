/*
 * Tells whether the loaded Poppler library can open the first page of the PDF at a path, and
 * releases that page at once.
 */
#include "library/upkeep/PDFDocumentCheck.h"

#include "platform/graphics/PopplerLibrary.h"

namespace pdfDocumentCheck {

bool hasFirstPage(const QString& path)
{
    const pt::PopplerLibrary* poppler = pt::PopplerLibrary::shared();
    if (!poppler)
        return false;
    PopplerPage* page = poppler->firstPage(path);
    if (!page)
        return false;
    g_object_unref(page);
    return true;
}

} // namespace pdfDocumentCheck

#pragma once

#include <QByteArrayView>

// The attributes a document's type declaration declares in its attribute lists, read from the document's text (UTF-8)
// before the XML reader sees it: the reader's work grows with the square of their number as it reads them, and with
// their number for each element it reads after.
class PTSVGAttributeListDeclarations {
public:
    // How many attributes the internal subset declares, one for each default given (a literal, #REQUIRED or
    // #IMPLIED), those of a parameter entity's value counted at each reference to it. Comments, processing
    // instructions and quoted text are passed over; the count ends where the subset or the prolog does.
    static qsizetype definitionCount(QByteArrayView document);
};

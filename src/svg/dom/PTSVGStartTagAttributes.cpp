#include "svg/dom/PTSVGStartTagAttributes.h"

#include "svg/dom/PTSVGMarkupText.h"

#include <algorithm>

namespace {

using Text = PTSVGMarkupText;

// Where the document type declaration's name and external identifier end: inside its internal subset, or past it
// when it has none.
qsizetype doctypeHeaderEnd(QByteArrayView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size();) {
        if (Text::isQuote(text[i]))
            i = Text::pastLiteral(text, i);
        else if (text[i] == '[' || text[i] == '>')
            return i + 1;
        else
            ++i;
    }
    return text.size();
}

qsizetype mostAttributes(QByteArrayView text, int nesting);

// The most attributes a start tag of the entity declaration's values writes, each value read as the reader keeps it.
// The literals of an external identifier are read too, which can only raise the count.
qsizetype mostAttributesOfValues(QByteArrayView declaration, int nesting)
{
    qsizetype most = 0;
    for (qsizetype i = 0; i < declaration.size();) {
        if (!Text::isQuote(declaration[i])) {
            ++i;
            continue;
        }
        const qsizetype close = declaration.indexOf(declaration[i], i + 1);
        const qsizetype end = close < 0 ? declaration.size() : close;
        const QByteArrayView value = declaration.sliced(i + 1, end - i - 1);
        most = std::max(most, mostAttributes(Text::characterReferencesResolved(value), nesting + 1));
        i = end + 1;
    }
    return most;
}

// One pass serves the document's content and its internal subset alike: each start tag gives one attribute for each
// quoted value it holds, and each declaration is passed over whole, an entity declaration's values read in turn.
qsizetype mostAttributes(QByteArrayView text, int nesting)
{
    if (nesting > PTSVGStartTagAttributes::MaximumNesting)
        return text.size();
    qsizetype most = 0;
    for (qsizetype i = text.indexOf('<'); i >= 0 && i < text.size(); i = text.indexOf('<', i)) {
        const QByteArrayView rest = text.sliced(i);
        if (rest.startsWith("<!--")) {
            i = Text::past(text, i + 4, "-->");
        } else if (rest.startsWith("<![CDATA[")) {
            i = Text::past(text, i + 9, "]]>");
        } else if (rest.startsWith("<?")) {
            i = Text::past(text, i + 2, "?>");
        } else if (rest.startsWith("<!DOCTYPE")) {
            i = doctypeHeaderEnd(text, i + 9);
        } else if (rest.startsWith("<!")) {
            const qsizetype end = Text::markupEnd(text, i);
            if (rest.startsWith("<!ENTITY"))
                most = std::max(most, mostAttributesOfValues(text.sliced(i, end - i), nesting));
            i = end;
        } else {
            qsizetype attributes = 0;
            i = Text::markupEnd(text, i, &attributes);
            most = std::max(most, attributes);
        }
    }
    return most;
}

} // namespace

qsizetype PTSVGStartTagAttributes::mostAttributes(QByteArrayView document)
{
    return ::mostAttributes(document, 0);
}

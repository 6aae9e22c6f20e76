#include "svg/dom/PTSVGStartTagAttributes.h"

#include "svg/dom/PTSVGMarkupText.h"

#include <algorithm>

namespace {

using Text = PTSVGMarkupText;

// Where the document type declaration's name and external identifier end: inside its internal subset, or past it
// when it has none.
qsizetype doctypeHeaderEnd(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size();) {
        if (Text::isQuote(text[i]))
            i = Text::pastLiteral(text, i);
        else if (text[i] == u'[' || text[i] == u'>')
            return i + 1;
        else
            ++i;
    }
    return text.size();
}

qsizetype mostAttributes(QStringView text, int nesting);

// The most attributes a start tag of the entity declaration's values writes, each value read as the reader keeps it.
// The literals of an external identifier are read too, which can only raise the count.
qsizetype mostAttributesOfValues(QStringView declaration, int nesting)
{
    qsizetype most = 0;
    for (qsizetype i = 0; i < declaration.size();) {
        if (!Text::isQuote(declaration[i])) {
            ++i;
            continue;
        }
        const qsizetype close = declaration.indexOf(declaration[i], i + 1);
        const qsizetype end = close < 0 ? declaration.size() : close;
        const QStringView value = declaration.sliced(i + 1, end - i - 1);
        most = std::max(most, mostAttributes(Text::characterReferencesResolved(value), nesting + 1));
        i = end + 1;
    }
    return most;
}

// One pass serves the document's content and its internal subset alike: each start tag gives one attribute for each
// quoted value it holds, and each declaration is passed over whole, an entity declaration's values read in turn.
qsizetype mostAttributes(QStringView text, int nesting)
{
    if (nesting > PTSVGStartTagAttributes::MaximumNesting)
        return text.size();
    qsizetype most = 0;
    for (qsizetype i = text.indexOf(u'<'); i >= 0 && i < text.size(); i = text.indexOf(u'<', i)) {
        const QStringView rest = text.sliced(i);
        if (rest.startsWith(u"<!--")) {
            i = Text::past(text, i + 4, u"-->");
        } else if (rest.startsWith(u"<![CDATA[")) {
            i = Text::past(text, i + 9, u"]]>");
        } else if (rest.startsWith(u"<?")) {
            i = Text::past(text, i + 2, u"?>");
        } else if (rest.startsWith(u"<!DOCTYPE")) {
            i = doctypeHeaderEnd(text, i + 9);
        } else if (rest.startsWith(u"<!")) {
            const qsizetype end = Text::markupEnd(text, i);
            if (rest.startsWith(u"<!ENTITY"))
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

qsizetype PTSVGStartTagAttributes::mostAttributes(QStringView document)
{
    return ::mostAttributes(document, 0);
}

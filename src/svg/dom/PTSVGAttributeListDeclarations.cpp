#include "svg/dom/PTSVGAttributeListDeclarations.h"

#include "svg/dom/PTSVGMarkupText.h"

#include <QHash>

#include <algorithm>

namespace {

using Text = PTSVGMarkupText;

// The defaults an attribute-list declaration gives: every one but #REQUIRED and #IMPLIED is one literal.
qsizetype defaultsIn(QByteArrayView declaration)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < declaration.size();) {
        if (Text::isQuote(declaration[i])) {
            ++count;
            i = Text::pastLiteral(declaration, i);
        } else {
            const QByteArrayView rest = declaration.sliced(i);
            count += rest.startsWith("#REQUIRED") || rest.startsWith("#IMPLIED") ? 1 : 0;
            ++i;
        }
    }
    return count;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

qsizetype skipSpace(QByteArrayView text, qsizetype i)
{
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}

// Where the name that starts at `from` ends: at a space, a quote, markup or a reference's delimiter.
qsizetype nameEnd(QByteArrayView text, qsizetype from)
{
    static constexpr QByteArrayView delimiters = "\"'<>%&;[]";
    while (from < text.size() && !isSpace(text[from]) && !delimiters.contains(text[from]))
        ++from;
    return from;
}

// The attributes declared in `text` up to the end of its internal subset or prolog. With `entities`, parameter
// entities declared on the way are noted with the count of their values, and each reference adds its entity's.
qsizetype definitions(QByteArrayView text, QHash<QByteArray, qsizetype>* entities)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size();) {
        const QByteArrayView rest = text.sliced(i);
        const char c = text[i];
        if (rest.startsWith("<!--")) {
            i = Text::past(text, i + 4, "-->");
        } else if (rest.startsWith("<?")) {
            i = Text::past(text, i + 2, "?>");
        } else if (rest.startsWith("<!DOCTYPE")) {
            i += 9;
        } else if (rest.startsWith("<!")) {
            const qsizetype end = Text::markupEnd(text, i);
            const QByteArrayView declaration = text.sliced(i, end - i);
            if (declaration.startsWith("<!ATTLIST")) {
                count += defaultsIn(declaration);
            } else if (declaration.startsWith("<!ENTITY") && entities) {
                // <!ENTITY % name "value">; one declared twice keeps its first value, as the reader does.
                qsizetype at = skipSpace(declaration, 8);
                if (at < declaration.size() && declaration[at] == '%') {
                    const qsizetype name = skipSpace(declaration, at + 1);
                    const qsizetype end = nameEnd(declaration, name);
                    at = skipSpace(declaration, end);
                    const QByteArray key = declaration.sliced(name, end - name).toByteArray();
                    if (at < declaration.size() && Text::isQuote(declaration[at]) &&
                        !entities->contains(key)) {
                        const qsizetype valueEnd = Text::pastLiteral(declaration, at) - 1;
                        entities->insert(key, definitions(Text::characterReferencesResolved(
                                                              declaration.sliced(at + 1, valueEnd - at - 1)),
                                                          nullptr));
                    }
                }
            }
            i = end;
        } else if (c == '<' || c == ']') {
            // The root element, or the end of the internal subset: no declaration follows.
            return count;
        } else if (Text::isQuote(c)) {
            i = Text::pastLiteral(text, i);
        } else if (c == '%' && entities) {
            const qsizetype end = nameEnd(text, i + 1);
            if (end < text.size() && text[end] == ';')
                count += entities->value(text.sliced(i + 1, end - i - 1).toByteArray());
            i = std::max(end, i + 1);
        } else {
            ++i;
        }
    }
    return count;
}

} // namespace

qsizetype PTSVGAttributeListDeclarations::definitionCount(QByteArrayView document)
{
    QHash<QByteArray, qsizetype> entities;
    return definitions(document, &entities);
}

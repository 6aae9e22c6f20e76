#include "svg/dom/PTSVGAttributeListDeclarations.h"

#include "svg/dom/PTSVGMarkupText.h"

#include <QHash>
#include <QString>

#include <algorithm>

namespace {

using Text = PTSVGMarkupText;

// The defaults an attribute-list declaration gives: every one but #REQUIRED and #IMPLIED is one literal.
qsizetype defaultsIn(QStringView declaration)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < declaration.size();) {
        if (Text::isQuote(declaration[i])) {
            ++count;
            i = Text::pastLiteral(declaration, i);
        } else {
            const QStringView rest = declaration.sliced(i);
            count += rest.startsWith(u"#REQUIRED") || rest.startsWith(u"#IMPLIED") ? 1 : 0;
            ++i;
        }
    }
    return count;
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

qsizetype skipSpace(QStringView text, qsizetype i)
{
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}

// Where the name that starts at `from` ends: at a space, a quote, markup or a reference's delimiter.
qsizetype nameEnd(QStringView text, qsizetype from)
{
    static constexpr QStringView delimiters = u"\"'<>%&;[]";
    while (from < text.size() && !isSpace(text[from]) && !delimiters.contains(text[from]))
        ++from;
    return from;
}

// The attributes declared in `text` up to the end of its internal subset or prolog. With `entities`, parameter
// entities declared on the way are noted with the count of their values, and each reference adds its entity's.
qsizetype definitions(QStringView text, QHash<QString, qsizetype>* entities)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size();) {
        const QStringView rest = text.sliced(i);
        const QChar c = text[i];
        if (rest.startsWith(u"<!--")) {
            i = Text::past(text, i + 4, u"-->");
        } else if (rest.startsWith(u"<?")) {
            i = Text::past(text, i + 2, u"?>");
        } else if (rest.startsWith(u"<!DOCTYPE")) {
            i += 9;
        } else if (rest.startsWith(u"<!")) {
            const qsizetype end = Text::markupEnd(text, i);
            const QStringView declaration = text.sliced(i, end - i);
            if (declaration.startsWith(u"<!ATTLIST")) {
                count += defaultsIn(declaration);
            } else if (declaration.startsWith(u"<!ENTITY") && entities) {
                // <!ENTITY % name "value">; one declared twice keeps its first value, as the reader does.
                qsizetype at = skipSpace(declaration, 8);
                if (at < declaration.size() && declaration[at] == u'%') {
                    const qsizetype name = skipSpace(declaration, at + 1);
                    const qsizetype end = nameEnd(declaration, name);
                    at = skipSpace(declaration, end);
                    const QString key = declaration.sliced(name, end - name).toString();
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
        } else if (c == u'<' || c == u']') {
            // The root element, or the end of the internal subset: no declaration follows.
            return count;
        } else if (Text::isQuote(c)) {
            i = Text::pastLiteral(text, i);
        } else if (c == u'%' && entities) {
            const qsizetype end = nameEnd(text, i + 1);
            if (end < text.size() && text[end] == u';')
                count += entities->value(text.sliced(i + 1, end - i - 1).toString());
            i = std::max(end, i + 1);
        } else {
            ++i;
        }
    }
    return count;
}

} // namespace

qsizetype PTSVGAttributeListDeclarations::definitionCount(QStringView document)
{
    QHash<QString, qsizetype> entities;
    return definitions(document, &entities);
}

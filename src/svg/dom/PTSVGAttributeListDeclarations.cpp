#include "svg/dom/PTSVGAttributeListDeclarations.h"

#include <QHash>
#include <QString>

#include <algorithm>

namespace {

// Where the text resumes after `marker`, searched from `from`; the end when the marker never comes.
qsizetype past(QStringView text, qsizetype from, QStringView marker)
{
    const qsizetype at = text.indexOf(marker, from);
    return at < 0 ? text.size() : at + marker.size();
}

qsizetype pastLiteral(QStringView text, qsizetype quote)
{
    return past(text, quote + 1, text.sliced(quote, 1));
}

// Where the markup declaration at `from` ends: past its '>', quoted text passed over.
qsizetype declarationEnd(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size();) {
        if (text[i] == u'"' || text[i] == u'\'')
            i = pastLiteral(text, i);
        else if (text[i++] == u'>')
            return i;
    }
    return text.size();
}

// The defaults an attribute-list declaration gives: every one but #REQUIRED and #IMPLIED is one literal.
qsizetype defaultsIn(QStringView declaration)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < declaration.size();) {
        if (declaration[i] == u'"' || declaration[i] == u'\'') {
            ++count;
            i = pastLiteral(declaration, i);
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

// An entity's value as the reader keeps it: character references stand for their characters.
QString characterReferencesResolved(QStringView value)
{
    QString resolved;
    resolved.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const bool hex = value.sliced(i).startsWith(u"&#x");
        const qsizetype digits = i + (hex ? 3 : 2);
        qsizetype end = digits;
        while (value.sliced(i).startsWith(u"&#") && end < value.size() && end - digits < 8 &&
               (value[end].isDigit() || (hex && QStringView(u"abcdefABCDEF").contains(value[end]))))
            ++end;
        bool ok = false;
        const char32_t code = end > digits && end < value.size() && value[end] == u';'
                                  ? value.sliced(digits, end - digits).toUInt(&ok, hex ? 16 : 10)
                                  : 0;
        if (!ok) {
            resolved += value[i];
            continue;
        }
        resolved += QString::fromUcs4(&code, 1);
        i = end;
    }
    return resolved;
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
            i = past(text, i + 4, u"-->");
        } else if (rest.startsWith(u"<?")) {
            i = past(text, i + 2, u"?>");
        } else if (rest.startsWith(u"<!DOCTYPE")) {
            i += 9;
        } else if (rest.startsWith(u"<!")) {
            const qsizetype end = declarationEnd(text, i);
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
                    if (at < declaration.size() && (declaration[at] == u'"' || declaration[at] == u'\'') &&
                        !entities->contains(key)) {
                        const qsizetype valueEnd = pastLiteral(declaration, at) - 1;
                        entities->insert(key, definitions(characterReferencesResolved(
                                                              declaration.sliced(at + 1, valueEnd - at - 1)),
                                                          nullptr));
                    }
                }
            }
            i = end;
        } else if (c == u'<' || c == u']') {
            // The root element, or the end of the internal subset: no declaration follows.
            return count;
        } else if (c == u'"' || c == u'\'') {
            i = pastLiteral(text, i);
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

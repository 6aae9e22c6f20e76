/*
 * Scans UTF-8 markup by byte offset. pastLiteral finds the end of a quoted literal, and markupEnd
 * steps to a tag's '>' by passing each literal whole through it. characterReferencesResolved
 * rewrites numeric character references as UTF-8. When the terminator they look for never comes,
 * the scanners return the text's size, so a caller's loop always reaches the end.
 */
#include "svg/dom/PTSVGMarkupText.h"

#include <QString>

#include <cstring>

qsizetype PTSVGMarkupText::past(QByteArrayView text, qsizetype from, QByteArrayView marker)
{
    const qsizetype at = text.indexOf(marker, from);
    return at < 0 ? text.size() : at + marker.size();
}

qsizetype PTSVGMarkupText::pastLiteral(QByteArrayView text, qsizetype quote)
{
    // Only the same quote closes the literal, so the apostrophe in "it's" ends nothing.
    const qsizetype close = text.indexOf(text[quote], quote + 1);
    return close < 0 ? text.size() : close + 1;
}

qsizetype PTSVGMarkupText::markupEnd(QByteArrayView text, qsizetype from, qsizetype* literals)
{
    for (qsizetype i = from; i < text.size();) {
        if (isQuote(text[i])) {
            if (literals)
                ++*literals;
            i = pastLiteral(text, i);
        } else if (text[i++] == '>') {
            return i;
        }
    }
    return text.size();
}

QByteArray PTSVGMarkupText::characterReferencesResolved(QByteArrayView value)
{
    const auto isDigit = [](char c, bool hex) {
        return (c >= '0' && c <= '9') || (hex && std::strchr("abcdefABCDEF", c) && c != '\0');
    };
    QByteArray resolved;
    resolved.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QByteArrayView rest = value.sliced(i);
        const bool reference = rest.startsWith("&#");
        const bool hex = rest.startsWith("&#x");
        const qsizetype digits = i + (hex ? 3 : 2);
        qsizetype end = digits;
        // At most eight digits are read. For "&#65;", digits start at 2 and end stops at the ';'
        // at 4, giving code 65, 'A'. Then i moves to the ';', which the loop's ++i passes.
        while (reference && end < value.size() && end - digits < 8 && isDigit(value[end], hex))
            ++end;
        bool ok = false;
        const char32_t code = end > digits && end < value.size() && value[end] == ';'
                                  ? value.sliced(digits, end - digits).toUInt(&ok, hex ? 16 : 10)
                                  : 0;
        // Anything short of a complete reference, such as "&#;" or "&#12" with no ';', is copied
        // one byte at a time.
        if (!ok) {
            resolved += value[i];
            continue;
        }
        resolved += QString::fromUcs4(&code, 1).toUtf8();
        i = end;
    }
    return resolved;
}

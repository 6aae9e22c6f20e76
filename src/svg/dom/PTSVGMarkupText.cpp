#include "svg/dom/PTSVGMarkupText.h"

qsizetype PTSVGMarkupText::past(QStringView text, qsizetype from, QStringView marker)
{
    const qsizetype at = text.indexOf(marker, from);
    return at < 0 ? text.size() : at + marker.size();
}

qsizetype PTSVGMarkupText::pastLiteral(QStringView text, qsizetype quote)
{
    return past(text, quote + 1, text.sliced(quote, 1));
}

qsizetype PTSVGMarkupText::markupEnd(QStringView text, qsizetype from, qsizetype* literals)
{
    for (qsizetype i = from; i < text.size();) {
        if (isQuote(text[i])) {
            if (literals)
                ++*literals;
            i = pastLiteral(text, i);
        } else if (text[i++] == u'>') {
            return i;
        }
    }
    return text.size();
}

QString PTSVGMarkupText::characterReferencesResolved(QStringView value)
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

#pragma once

#include <QString>
#include <QStringView>

// Steps through XML text as its reader will, for the checks made on a document's text before the reader sees it:
// quoted text is passed over whole, so a '>' or a comment opener inside it ends nothing.
class PTSVGMarkupText {
public:
    // Where the text resumes after `marker`, searched from `from`; the end when the marker never comes.
    static qsizetype past(QStringView text, qsizetype from, QStringView marker);
    // Where the text resumes after the quoted literal whose opening quote is at `quote`.
    static qsizetype pastLiteral(QStringView text, qsizetype quote);
    // Where the markup at `from` (a declaration or a tag) ends: past its '>', quoted text passed over. Counts the
    // quoted literals on the way into `literals` when given.
    static qsizetype markupEnd(QStringView text, qsizetype from, qsizetype* literals = nullptr);
    // An entity's value as the reader keeps it: character references stand for their characters.
    static QString characterReferencesResolved(QStringView value);

    static bool isQuote(QChar c) { return c == u'"' || c == u'\''; }
};

#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Steps through XML text, as UTF-8 bytes, as its reader will, for the checks made on a document's text before the
// reader sees it: quoted text is passed over whole, so a '>' or a comment opener inside it ends nothing. Every
// delimiter looked for is ASCII, which no byte of a longer UTF-8 sequence can be taken for.
class PTSVGMarkupText {
public:
    // Where the text resumes after `marker`, searched from `from`; the end when the marker never comes.
    static qsizetype past(QByteArrayView text, qsizetype from, QByteArrayView marker);
    // Where the text resumes after the quoted literal whose opening quote is at `quote`.
    static qsizetype pastLiteral(QByteArrayView text, qsizetype quote);
    // Where the markup at `from` (a declaration or a tag) ends: past its '>', quoted text passed over. Counts the
    // quoted literals on the way into `literals` when given.
    static qsizetype markupEnd(QByteArrayView text, qsizetype from, qsizetype* literals = nullptr);
    // An entity's value as the reader keeps it: character references stand for their characters.
    static QByteArray characterReferencesResolved(QByteArrayView value);

    static bool isQuote(char c) { return c == '"' || c == '\''; }
};

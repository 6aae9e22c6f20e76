#pragma once

#include <QString>
#include <QVector>

// The `symbol` elements of an SVG file (the usual web sprite sheet) as documents of their own: each symbol's
// content under an `svg` root sized by the symbol's view box, with the sheet's definitions and style sheets
// carried along so that gradients, clips and classes still resolve.
class PTImportSymbolSheet {
public:
    struct Symbol {
        // The symbol's id; empty when it has none.
        QString identifier;
        QString svgText;
    };

    struct Sheet {
        // In document order; none for a file that is not XML or holds no symbol.
        QVector<Symbol> symbols;
        // The symbols after the last one taken, when their documents would pass the size bound.
        qsizetype leftOut = 0;
        // Why the file did not come in whole, as the import lists it; empty when it did.
        QString issue() const;
    };

    // What all the symbols' documents of one file may add up to, in characters.
    static constexpr qint64 MaximumTextSize = 256 * 1024 * 1024;
    static inline const QString LeftOutReason =
        QStringLiteral("%1 of its %2 symbols left out: together they pass the size one file may bring in");

    static Sheet symbols(const QString& path, qint64 maximumTextSize = MaximumTextSize);
};

/*
 * Renders a compound selector as one line of debug text, its combinator shown as its CSS
 * character.
 */
#include "svg/parse/PTSVGStyleSheetSelectorRaw.h"

QString PTSVGStyleSheetSelectorRaw::combinatorString() const
{
    switch (combinator) {
    case Child:
        return QStringLiteral(">");
    case GeneralSibling:
        return QStringLiteral("~");
    case AdjacentSibling:
        return QStringLiteral("+");
    // Descendant leaves the switch for the shared return of a space, which also covers any value
    // outside the enum.
    case Descendant:
        break;
    }
    return QStringLiteral(" ");
}

QString PTSVGStyleSheetSelectorRaw::description() const
{
    return QStringLiteral("Combinator: %1, Tag: %2, Classes: (%3), Identifier: %4")
        .arg(combinatorString(), tag, classes.join(QStringLiteral(", ")), identifier);
}

QDebug operator<<(QDebug debug, const PTSVGStyleSheetSelectorRaw& compound)
{
    const QDebugStateSaver saver(debug);
    debug.noquote().nospace() << compound.description();
    return debug;
}

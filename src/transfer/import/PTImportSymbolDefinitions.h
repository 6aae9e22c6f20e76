#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class PTSVGXmlNode;

// What the symbols of a sprite sheet share, indexed once: its elements by id and the rules of its style sheets
// (the `style` elements outside symbols). A symbol takes only what it refers to: the rules its classes and ids
// select, the elements its `url(#...)` and `href` references name, and in turn what those rules and elements refer
// to. Each symbol then costs about what it takes, however large the sheet: a compound selector is looked at only
// once its rarest name is in the symbol's document, and each element is scanned at most once per symbol however
// many definitions taken hold it.
class PTImportSymbolDefinitions {
public:
    explicit PTImportSymbolDefinitions(const PTSVGXmlNode& sheet);

    // What the symbol's document carries before the symbol's content: a style element for each style sheet
    // holding rules it selects (those rules only, in order), then a `defs` element holding copies of the elements
    // it refers to, in document order. Empty when it refers to nothing.
    std::vector<std::unique_ptr<PTSVGXmlNode>> carriedBy(const PTSVGXmlNode& symbol) const;

private:
    struct Rule {
        // Index into styles_.
        int style;
        QString text;
        // The ids its declarations name by url().
        QStringList references;
    };
    // The distinct classes and ids that selectors require together, sorted, and the rules of those selectors: it
    // selects once all its names are in the document.
    struct Compound {
        QStringList names;
        std::vector<int> rules;
    };
    struct Definition {
        const PTSVGXmlNode* node;
        // The element's place in document order, and that of the last element inside it.
        qsizetype order;
        qsizetype end;
    };
    class Closure;

    void addStyleSheet(const PTSVGXmlNode& style);
    // Files each compound under the name of it that the fewest compounds share.
    void indexCompounds();

    std::vector<const PTSVGXmlNode*> styles_;
    std::vector<Rule> rules_;
    std::vector<Compound> compounds_;
    // Compounds by their names, while the style sheets are read.
    QHash<QStringList, int> compoundsByNames_;
    // Rules with a selector naming no class or id: they may select in any document.
    std::vector<int> everywhere_;
    // ".class" and "#id" to the compounds filed under it.
    QHash<QString, QVector<int>> compoundsByKey_;
    // The first element of each id, the sheet's root aside.
    QHash<QString, Definition> definitions_;
};

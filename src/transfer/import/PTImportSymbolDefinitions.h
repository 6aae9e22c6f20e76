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
// to. Each symbol then costs about what it takes, however large the sheet.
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
    struct Selector {
        int rule;
        // How many distinct classes and ids it names; it selects once all are in the document.
        int names;
    };
    struct Definition {
        const PTSVGXmlNode* node;
        qsizetype order;
    };
    class Closure;

    void addStyleSheet(const PTSVGXmlNode& style);

    std::vector<const PTSVGXmlNode*> styles_;
    std::vector<Rule> rules_;
    std::vector<Selector> selectors_;
    // Rules with a selector naming no class or id: they may select in any document.
    std::vector<int> everywhere_;
    // ".class" and "#id" to the selectors naming it.
    QHash<QString, QVector<int>> selectorsByName_;
    // The first element of each id, the sheet's root aside.
    QHash<QString, Definition> definitions_;
};

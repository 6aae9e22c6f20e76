/*
 * Finds what each symbol of a sprite sheet needs from the rest of the sheet: the referenced
 * elements and the style rules that select it. The constructor walks the sheet once. It records
 * each element with an id as a definition with its span in document order, and it parses style
 * sheets outside symbols into rules. Each comma member of a selector becomes a compound, the set
 * of class and id names it requires, and indexCompounds files each compound under its rarest name.
 * carriedBy runs a fresh Closure that scans the symbol, follows references to definitions, and
 * keeps rules whose compounds become fully present. It returns copies of the styles holding those
 * rules, plus one defs element holding the definitions.
 */
#include "transfer/import/PTImportSymbolDefinitions.h"

#include "svg/dom/PTSVGXmlNode.h"
#include "svg/parse/PTSVGStyleSheet.h"

#include <QSet>

#include <algorithm>

namespace {

bool isElement(const PTSVGXmlNode& node, QStringView name)
{
    return node.isElement() && node.localName() == name;
}

QStringView localName(QStringView qualified)
{
    // Without a colon, lastIndexOf gives -1, so the whole name is kept: "xlink:href" becomes
    // "href", "id" stays "id".
    return qualified.mid(qualified.lastIndexOf(u':') + 1);
}

// The ids named by `url(#id)` in the text, quoted or not.
QStringList urlReferences(QStringView text)
{
    QStringList ids;
    // Each pass moves past the "url(" it found, so the search always advances. For example,
    // "fill:url( '#g1' )" gives "g1", while "url(a.svg#x)" gives nothing.
    for (qsizetype at = text.indexOf(u"url("); at >= 0; at = text.indexOf(u"url(", at)) {
        at += 4;
        while (at < text.size() && (text[at].isSpace() || text[at] == u'\'' || text[at] == u'"'))
            ++at;
        if (at >= text.size() || text[at] != u'#')
            continue;
        const qsizetype start = ++at;
        // The id ends at a space, a closing bracket or a quote.
        while (at < text.size() && !text[at].isSpace() && text[at] != u')' && text[at] != u'\'' && text[at] != u'"')
            ++at;
        if (at > start)
            ids << text.mid(start, at - start).toString();
    }
    return ids;
}

// The classes (".name") and ids ("#name") a selector requires; what pseudo-classes, attribute selectors and strings
// hold requires nothing.
QSet<QString> requiredNames(QStringView selector)
{
    QSet<QString> names;
    // Brackets are counted, so names inside "[...]" or ":not(...)" are not required.
    int nesting = 0;
    QChar quote;
    for (qsizetype i = 0; i < selector.size(); ++i) {
        const QChar c = selector[i];
        if (!quote.isNull()) {
            // Inside a string, a backslash skips the character after it, so an escaped quote does
            // not end the string.
            if (c == u'\\')
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'[' || c == u'(') {
            ++nesting;
        } else if (c == u']' || c == u')') {
            // Clamped, so a stray closer does not make later names look outside brackets.
            nesting = std::max(0, nesting - 1);
        } else if ((c == u'.' || c == u'#') && nesting == 0) {
            QString name(c);
            for (++i; i < selector.size(); ++i) {
                QChar n = selector[i];
                // An escaped character is part of the name whatever it is.
                if (n == u'\\' && i + 1 < selector.size())
                    n = selector[++i];
                else if (!n.isLetterOrNumber() && n != u'-' && n != u'_' && n.unicode() < 0x80)
                    break;
                // Non-ASCII characters count as name characters.
                name += n;
            }
            // Steps back so the outer loop's increment sees the stopping character. That character
            // may begin the next name: "g.a.b:hover" gives ".a" and ".b"; "#x > .y" gives "#x" and
            // ".y".
            --i;
            // A lone "." or "#" requires nothing.
            if (name.size() > 1)
                names.insert(name);
        }
    }
    return names;
}

} // namespace

// What one symbol needs, gathered from its content outwards; each id is followed once, so reference cycles end.
class PTImportSymbolDefinitions::Closure {
public:
    explicit Closure(const PTImportSymbolDefinitions& shared) : shared_(shared) {}

    void gather(const PTSVGXmlNode& symbol)
    {
        // Rules whose selectors require no name are kept for every symbol.
        for (const int rule : shared_.everywhere_)
            keep(rule);
        scan(symbol);
        // wanted_ is worked as a stack, and scans may push more ids while it is emptied.
        while (!wanted_.isEmpty()) {
            const QString id = wanted_.takeLast();
            // An id already present, in the symbol or in a taken definition, is not copied again.
            if (present_.contains(QStringLiteral("#") + id) || followed_.contains(id))
                continue;
            followed_.insert(id);
            const auto definition = shared_.definitions_.constFind(id);
            // Ids the sheet does not define are dropped.
            if (definition == shared_.definitions_.constEnd())
                continue;
            taken_.push_back(*definition);
            scan(*definition->node);
        }
    }

    std::vector<std::unique_ptr<PTSVGXmlNode>> carried() const
    {
        std::vector<std::unique_ptr<PTSVGXmlNode>> nodes;
        // Rules get their indices in sheet order, and each style sheet adds all its rules at once.
        // Sorted, the rules of one style element are therefore consecutive, and each run below
        // becomes one element.
        std::vector<int> rules(kept_.begin(), kept_.end());
        std::sort(rules.begin(), rules.end());
        for (auto rule = rules.begin(); rule != rules.end();) {
            const int style = shared_.rules_[size_t(*rule)].style;
            const PTSVGXmlNode& source = *shared_.styles_[size_t(style)];
            auto element = std::make_unique<PTSVGXmlNode>(PTSVGXmlNode::Kind::Element, source.name());
            // The copy gets every attribute but its id, so it does not repeat an id of the sheet.
            for (const PTSVGXmlNode::Attribute& attribute : source.attributes())
                if (localName(attribute.name) != u"id")
                    element->setAttribute(attribute.name, attribute.value);
            QStringList texts;
            for (; rule != rules.end() && shared_.rules_[size_t(*rule)].style == style; ++rule)
                texts << shared_.rules_[size_t(*rule)].text;
            auto text = std::make_unique<PTSVGXmlNode>(PTSVGXmlNode::Kind::Text);
            text->setText(texts.join(u'\n'));
            element->appendChild(std::move(text));
            nodes.push_back(std::move(element));
        }
        if (taken_.empty())
            return nodes;
        std::vector<Definition> definitions = taken_;
        // In document order, a definition nested in another one comes after it and within its
        // span.
        std::sort(definitions.begin(), definitions.end(),
                  [](const Definition& a, const Definition& b) { return a.order < b.order; });
        auto defs = std::make_unique<PTSVGXmlNode>(PTSVGXmlNode::Kind::Element, QStringLiteral("defs"));
        // An element inside another one taken comes with it: in document order it lies within that one's span.
        qsizetype covered = -1;
        for (const Definition& definition : definitions) {
            if (definition.order <= covered)
                continue;
            defs->appendChild(definition.node->clone());
            covered = definition.end;
        }
        nodes.push_back(std::move(defs));
        return nodes;
    }

private:
    // Notes what the element and everything inside it name and refer to.
    void scan(const PTSVGXmlNode& root)
    {
        // Iterative depth-first walk over element children.
        std::vector<const PTSVGXmlNode*> pending{&root};
        while (!pending.empty()) {
            const PTSVGXmlNode& node = *pending.back();
            pending.pop_back();
            // Definitions nested in one another and taken one by one share their elements: each is read once.
            if (scanned_.contains(&node))
                continue;
            scanned_.insert(&node);
            for (const PTSVGXmlNode::Attribute& attribute : node.attributes()) {
                const QStringView name = localName(attribute.name);
                if (name == u"id") {
                    // Ids and classes are noted with their selector prefix, so they compare
                    // directly with compound names.
                    addName(QStringLiteral("#") + attribute.value);
                } else if (name == u"class") {
                    for (const QString& className : attribute.value.simplified().split(u' ', Qt::SkipEmptyParts))
                        addName(QStringLiteral(".") + className);
                } else if (name == u"href" && attribute.value.startsWith(u'#')) {
                    wanted_ << attribute.value.mid(1);
                }
                // url() references are taken from any attribute, such as style or fill.
                if (attribute.value.contains(u"url("))
                    wanted_ << urlReferences(attribute.value);
            }
            // A style element inside the symbol stays with it; only its url() references are
            // followed.
            if (isElement(node, u"style"))
                wanted_ << urlReferences(node.textContent());
            for (const auto& child : node.children())
                if (child->isElement())
                    pending.push_back(child.get());
        }
    }

    void addName(const QString& name)
    {
        if (present_.contains(name))
            return;
        present_.insert(name);
        // The compounds filed under this name start here, and those waiting on it move on.
        // Example: [".a", "#b"] is filed under "#b". If "#b" appears first, the compound waits on
        // ".a" and is kept when ".a" appears. If ".a" appears first, nothing happens until "#b"
        // appears, and then both are found present at once.
        for (const int compound : shared_.compoundsByKey_.value(name))
            advance(compound);
        for (const int compound : waiting_.take(name))
            advance(compound);
    }

    // Moves past the compound's names already present: it waits on the next missing one, or selects.
    void advance(int index)
    {
        const Compound& compound = shared_.compounds_[size_t(index)];
        // operator[] starts a new compound at 0.
        qsizetype& next = progress_[index];
        while (next < compound.names.size() && present_.contains(compound.names[next]))
            ++next;
        if (next < compound.names.size()) {
            waiting_[compound.names[next]].append(index);
            return;
        }
        for (const int rule : compound.rules)
            keep(rule);
    }

    void keep(int rule)
    {
        if (kept_.contains(rule))
            return;
        kept_.insert(rule);
        // A kept rule's url() references are wanted too.
        wanted_ << shared_.rules_[size_t(rule)].references;
    }

    const PTImportSymbolDefinitions& shared_;
    QSet<QString> present_;
    // Per compound begun, how many of its names are known present; compounds by the name they wait on.
    QHash<int, qsizetype> progress_;
    QHash<QString, QVector<int>> waiting_;
    QSet<const PTSVGXmlNode*> scanned_;
    QSet<int> kept_;
    QStringList wanted_;
    QSet<QString> followed_;
    std::vector<Definition> taken_;
};

PTImportSymbolDefinitions::PTImportSymbolDefinitions(const PTSVGXmlNode& sheet)
{
    // Depth first in document order, without recursion; style sheets inside symbols belong to their symbol. A
    // definition is left after everything inside it, where its span ends.
    struct Step {
        const PTSVGXmlNode* node;
        bool insideSymbol;
        const QString* leftDefinition;
    };
    qsizetype order = 0;
    std::vector<Step> pending{{&sheet, false, nullptr}};
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        // The marker is pushed before the node's children, so it is popped after all of them. At
        // that point order - 1 is the last order given inside the definition.
        if (step.leftDefinition) {
            definitions_[*step.leftDefinition].end = order - 1;
            continue;
        }
        const PTSVGXmlNode* node = step.node;
        if (node != &sheet)
            if (const QString* id = node->attribute(u"id"); id && !definitions_.contains(*id)) {
                definitions_.insert(*id, Definition{node, order, order});
                pending.push_back({node, false, id});
            }
        ++order;
        // Only style sheets outside symbols become shared rules.
        if (isElement(*node, u"style") && !step.insideSymbol)
            addStyleSheet(*node);
        const bool symbol = step.insideSymbol || (node != &sheet && isElement(*node, u"symbol"));
        // Children are pushed in reverse so they are popped in document order.
        for (auto child = node->children().rbegin(); child != node->children().rend(); ++child)
            if ((*child)->isElement())
                pending.push_back({child->get(), symbol, nullptr});
    }
    indexCompounds();
}

void PTImportSymbolDefinitions::addStyleSheet(const PTSVGXmlNode& style)
{
    const int styleIndex = int(styles_.size());
    styles_.push_back(&style);
    PTSVGStyleSheet::forEachBlock(style.textContent(), [&](QStringView selectors, QStringView declarations) {
        const QStringView selectorText = selectors.trimmed();
        // The renderer takes no at-rules: they select nothing.
        if (selectorText.startsWith(u'@'))
            return;
        const int rule = int(rules_.size());
        // The rule keeps its text as "selector{declarations}" for rebuilding a style element.
        QString text = selectorText.toString();
        text += u'{';
        text += declarations;
        text += u'}';
        rules_.push_back(Rule{styleIndex, text, urlReferences(declarations)});
        bool anywhere = false;
        for (const QStringView member : selectorText.split(u',')) {
            const QSet<QString> required = requiredNames(member);
            // A member requiring nothing, such as "rect" or "*", makes the whole rule apply to
            // every symbol.
            anywhere = anywhere || required.isEmpty();
            if (required.isEmpty())
                continue;
            QStringList names(required.begin(), required.end());
            // Sorted, so one set of names always makes the same key and rules share a compound.
            names.sort();
            auto found = compoundsByNames_.constFind(names);
            if (found == compoundsByNames_.cend()) {
                found = compoundsByNames_.insert(names, int(compounds_.size()));
                compounds_.push_back(Compound{names, {}});
            }
            std::vector<int>& rules = compounds_[size_t(*found)].rules;
            // Two members of one rule with the same names add the rule once.
            if (rules.empty() || rules.back() != rule)
                rules.push_back(rule);
        }
        if (anywhere)
            everywhere_.push_back(rule);
    });
}

void PTImportSymbolDefinitions::indexCompounds()
{
    // How many compounds use each name.
    QHash<QString, int> sharing;
    for (const Compound& compound : compounds_)
        for (const QString& name : compound.names)
            ++sharing[name];
    for (int index = 0; index < int(compounds_.size()); ++index) {
        const QStringList& names = compounds_[size_t(index)].names;
        const auto rarest = std::min_element(names.begin(), names.end(), [&](const QString& a, const QString& b) {
            return sharing.value(a) < sharing.value(b);
        });
        // Filing a compound under its least-shared name keeps the number of compounds woken by a
        // common name small.
        compoundsByKey_[*rarest].append(index);
    }
    // The lookup by names is needed only while the rules are read.
    compoundsByNames_.clear();
}

std::vector<std::unique_ptr<PTSVGXmlNode>> PTImportSymbolDefinitions::carriedBy(const PTSVGXmlNode& symbol) const
{
    // A fresh closure per call; the shared tables are only read.
    Closure closure(*this);
    closure.gather(symbol);
    return closure.carried();
}

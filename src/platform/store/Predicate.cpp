/*
 * Predicates are immutable trees of shared nodes that filter an entity's objects in two ways meant
 * to agree. evaluate tests one object in memory through a ValueSource, and toSql writes a WHERE
 * clause with positional bindings. Given search statistics, toSql adds one trigram MATCH over the
 * entity's search table for the texts every match must contain, and compile gives each other
 * indexed CONTAINS its own MATCH. substitute fills $variables of CONTAINS terms and returns a new
 * tree.
 */
#include "platform/store/Predicate.h"

#include "platform/store/EntityDescription.h"
#include "platform/store/PredicateParser.h"
#include "platform/store/SearchIndex.h"
#include "platform/store/SearchStatistics.h"
#include "platform/store/StoreError.h"
#include "platform/store/TextFold.h"

#include <algorithm>

namespace pt::store {

// One node type serves every kind. Each factory fills only the fields its kind reads, and copies
// of a Predicate share the node.
struct Predicate::Node {
    Kind kind = Kind::True;
    QString key;
    bool equal = true;
    PredicateArgument::Value value;
    // The IDs in the order given, which are written into SQL. ids holds the same IDs as a set for
    // the in-memory test.
    QVector<ObjectID> idList;
    QSet<ObjectID> ids;
    QString text;
    QString foldedText; // for a column kept as written, compared with pt_fold of it
    QString searchText; // for a search column, folded as the column is
    QString variable;
    QVector<Predicate> children;
};

namespace {

bool isSelf(const QString& key)
{
    return key.compare(QLatin1String("SELF"), Qt::CaseInsensitive) == 0;
}

// Writes the primary keys of the entity's permanent IDs as a JSON array for json_each. Keys 3 and
// 7 give [3,7]; a list holding only other entities' or temporary IDs gives [] and so matches no
// row.
QByteArray keysAsJson(const EntityDescription* entity, const QVector<ObjectID>& ids)
{
    QByteArray json("[");
    for (const ObjectID& id : ids) {
        if (id.entity() != entity || id.isTemporary())
            continue;
        if (json.size() > 1)
            json += ',';
        json += QByteArray::number(id.primaryKey());
    }
    json += ']';
    return json;
}

// The in-memory side of an attribute comparison. Nil matches only a missing or null value, a
// number matches a numeric value, and text matches only an equal string. Any other argument kind
// matches nothing.
bool attributeEquals(const QVariant& stored, const PredicateArgument::Value& value)
{
    if (std::holds_alternative<std::monostate>(value))
        return !stored.isValid() || stored.isNull();
    if (!stored.isValid() || stored.isNull())
        return false;
    if (const auto* number = std::get_if<qint64>(&value))
    {
        switch (stored.typeId()) {
        case QMetaType::QString:
            return false;
        // A double column compares as a double, so 3 equals a stored 3.0.
        case QMetaType::Double:
            return stored.toDouble() == double(*number);
        default:
            return stored.toLongLong() == *number;
        }
    }
    if (const auto* text = std::get_if<QString>(&value))
        return stored.typeId() == QMetaType::QString && stored.toString() == *text;
    return false;
}

} // namespace

Predicate::Predicate() : node_(std::make_shared<Node>()) {}

Predicate Predicate::compare(const QString& key, bool equal, const PredicateArgument& value)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::Compare;
    node->key = key;
    node->equal = equal;
    node->value = value.value();
    return Predicate(std::move(node));
}

Predicate Predicate::in(const QString& key, const QVector<ObjectID>& ids)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::In;
    node->key = key;
    node->idList = ids;
    node->ids = QSet<ObjectID>(ids.begin(), ids.end());
    return Predicate(std::move(node));
}

Predicate Predicate::containsCD(const QString& key, const QString& text)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::Contains;
    node->key = key;
    node->text = text;
    node->foldedText = foldCaseAndDiacritics(text);
    node->searchText = foldWidthCaseAndDiacritics(text);
    return Predicate(std::move(node));
}

Predicate Predicate::containsCDVariable(const QString& key, const QString& variable)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::Contains;
    node->key = key;
    node->variable = variable;
    return Predicate(std::move(node));
}

Predicate Predicate::andPredicate(const QVector<Predicate>& terms)
{
    if (terms.size() == 1)
        return terms.front();
    auto node = std::make_shared<Node>();
    node->kind = Kind::And;
    node->children = terms;
    return Predicate(std::move(node));
}

Predicate Predicate::orPredicate(const QVector<Predicate>& terms)
{
    if (terms.size() == 1)
        return terms.front();
    auto node = std::make_shared<Node>();
    node->kind = Kind::Or;
    node->children = terms;
    return Predicate(std::move(node));
}

pt::Result<Predicate> Predicate::parse(const QString& format, const QVector<PredicateArgument>& arguments)
{
    return PredicateParser(format, arguments).parse();
}

Predicate::Kind Predicate::kind() const
{
    return node_->kind;
}

// Only CONTAINS terms whose variable has a value change. AND and OR nodes are rebuilt around their
// substituted children, and every other node is shared with this tree.
Predicate Predicate::substitute(const QHash<QString, QString>& variables) const
{
    const Node& n = *node_;
    if (n.kind == Kind::Contains && !n.variable.isEmpty() && variables.contains(n.variable))
        return containsCD(n.key, variables.value(n.variable));
    if (n.kind != Kind::And && n.kind != Kind::Or)
        return *this;
    QVector<Predicate> children;
    for (const Predicate& child : n.children)
        children.append(child.substitute(variables));
    return n.kind == Kind::And ? andPredicate(children) : orPredicate(children);
}

bool Predicate::evaluate(const EntityDescription& entity, const ValueSource& object) const
{
    const Node& n = *node_;
    switch (n.kind) {
    case Kind::True:
        return true;
    case Kind::And:
        for (const Predicate& child : n.children)
            if (!child.evaluate(entity, object))
                return false;
        return true;
    case Kind::Or:
        for (const Predicate& child : n.children)
            if (child.evaluate(entity, object))
                return true;
        return false;
    // SELF tests the object's own ID. A key naming a relationship tests its target, so an object
    // with no target never matches.
    case Kind::In: {
        if (isSelf(n.key))
            return n.ids.contains(object.selfID());
        const int relationship = entity.relationshipIndex(n.key);
        if (relationship < 0)
            return false;
        const ObjectID target = object.targetID(relationship);
        return !target.isNull() && n.ids.contains(target);
    }
    case Kind::Contains: {
        const int attribute = entity.attributeIndex(n.key);
        // A key that is not an attribute, or a variable left unsubstituted, matches nothing.
        if (attribute < 0 || !n.variable.isEmpty())
            return false;
        const QVariant value = object.attributeValue(attribute);
        if (value.isNull() || value.typeId() != QMetaType::QString)
            return false;
        const QString text = value.toString();
        // A folded column already stores its text folded the way searchText is, so it is searched
        // as it stands. Any other string is folded here on every test.
        if (entity.attributes()[attribute].folded)
            return text.contains(n.searchText);
        return foldCaseAndDiacritics(text).contains(n.foldedText);
    }
    case Kind::Compare: {
        if (isSelf(n.key)) {
            const auto* id = std::get_if<ObjectID>(&n.value);
            return (id && *id == object.selfID()) == n.equal;
        }
        const int attribute = entity.attributeIndex(n.key);
        if (attribute >= 0)
            return attributeEquals(object.attributeValue(attribute), n.value) == n.equal;
        const int relationship = entity.relationshipIndex(n.key);
        if (relationship < 0)
            return false;
        const ObjectID target = object.targetID(relationship);
        bool equal = false;
        // A nil argument matches a missing target, and an ID matches only that target. Any other
        // argument matches nothing, which a != test then turns into a match.
        if (std::holds_alternative<std::monostate>(n.value))
            equal = target.isNull();
        else if (const auto* id = std::get_if<ObjectID>(&n.value))
            equal = !target.isNull() && target == *id;
        return equal == n.equal;
    }
    }
    return false;
}

bool Predicate::searchesColumns(const EntityDescription& entity) const
{
    const Node& n = *node_;
    if (n.kind == Kind::And || n.kind == Kind::Or)
        return std::any_of(n.children.begin(), n.children.end(),
                           [&](const Predicate& child) { return child.searchesColumns(entity); });
    if (n.kind != Kind::Contains)
        return false;
    const int attribute = entity.attributeIndex(n.key);
    return attribute >= 0 && entity.attributes()[attribute].folded;
}

// Answers the text the search index can look up for this node alone. That is either a CONTAINS
// without a variable on a folded attribute, or an OR whose children are all such terms with the
// same searchText. Anything else, or a text SearchIndex::canServe refuses, gives an empty string.
QString Predicate::indexedText(const EntityDescription& entity) const
{
    const Node& n = *node_;
    const auto searchColumn = [&](const Node& node, const QString& text) {
        if (node.kind != Kind::Contains || !node.variable.isEmpty() || node.searchText != text)
            return false;
        const int attribute = entity.attributeIndex(node.key);
        return attribute >= 0 && entity.attributes()[attribute].folded;
    };
    // For an OR, every child is checked against the first child's text. For any other node the
    // text is the node's own, so only the kind and column tests decide.
    const QString text = n.kind == Kind::Or && !n.children.isEmpty() ? n.children.front().node_->searchText : n.searchText;
    const bool searches = n.kind == Kind::Or
        ? !n.children.isEmpty() && std::all_of(n.children.begin(), n.children.end(),
                                               [&](const Predicate& child) { return searchColumn(*child.node_, text); })
        : searchColumn(n, text);
    return searches && SearchIndex::canServe(text) ? text : QString();
}

// Collects the indexed texts that every matching row must contain. It descends only through AND
// nodes, since a text under an OR that does not index as a whole may be absent from a match.
void Predicate::requiredTexts(const EntityDescription& entity, QStringList& texts) const
{
    if (node_->kind == Kind::And) {
        for (const Predicate& child : node_->children)
            child.requiredTexts(entity, texts);
        return;
    }
    if (const QString text = indexedText(entity); !text.isEmpty())
        texts << text;
}

pt::Result<void> Predicate::toSql(const EntityDescription& entity, QString& sql, QVector<QVariant>& bindings,
                                  const SearchStatistics* searchIndex) const
{
    QStringList texts;
    if (searchIndex)
        requiredTexts(entity, texts);
    QStringList trigrams;
    // texts is empty whenever searchIndex is null, so searchIndex is read here only when set. Each
    // text adds its rarest trigrams.
    for (const QString& text : std::as_const(texts))
        trigrams += searchIndex->rarestTrigrams(text);
    trigrams.removeDuplicates();
    // With no trigram, the clause is compiled with required unset, and compile decides per node
    // whether to add its own look-up.
    if (trigrams.isEmpty())
        return compile(entity, sql, bindings, searchIndex, false);
    // One MATCH narrows the rows to those holding every required trigram. The whole clause then
    // runs in parentheses, compiled with required set, so the terms already covered do not look
    // themselves up again.
    sql += QStringLiteral("pk IN (SELECT rowid FROM %1 WHERE %1 MATCH ?) AND (").arg(SearchIndex::tableName(entity));
    bindings.append(SearchIndex::matchExpression(trigrams));
    if (auto r = compile(entity, sql, bindings, searchIndex, true); !r)
        return r;
    sql += u')';
    return {};
}

pt::Result<void> Predicate::compile(const EntityDescription& entity, QString& sql, QVector<QVariant>& bindings,
                                    const SearchStatistics* searchIndex, bool required) const
{
    const Node& n = *node_;
    if (searchIndex) {
        if (const QString text = indexedText(entity); !text.isEmpty()) {
            // The outer MATCH already covers this text, so only the plain instr test is written.
            if (required)
                return compile(entity, sql, bindings, nullptr, false);
            // Looked up on its own, as an OR keeps it out of the look-up of the whole.
            sql += QStringLiteral("(pk IN (SELECT rowid FROM %1 WHERE %1 MATCH ?) AND ").arg(SearchIndex::tableName(entity));
            bindings.append(SearchIndex::matchExpression(searchIndex->rarestTrigrams(text)));
            // The inner clause is compiled without statistics, so the node writes its plain test
            // under its own MATCH.
            if (auto r = compile(entity, sql, bindings, nullptr, false); !r)
                return r;
            sql += u')';
            return {};
        }
    }
    const auto unknownKey = [&] {
        return storeError(StoreBadPredicate, QStringLiteral("%1 has no key \"%2\"").arg(entity.name(), n.key));
    };
    switch (n.kind) {
    case Kind::True:
        sql += QLatin1String("1");
        return {};
    case Kind::And:
    case Kind::Or: {
        // An empty AND is true and an empty OR is false, written as 1 and 0.
        if (n.children.isEmpty()) {
            sql += n.kind == Kind::And ? QLatin1String("1") : QLatin1String("0");
            return {};
        }
        QVector<Predicate> children = n.children;
        // The rarest text first, whatever order the caller gave: the rows it rules out skip the other comparisons.
        if (searchIndex && n.kind == Kind::And) {
            const auto rarity = [&](const Predicate& child) {
                const QString text = child.indexedText(entity);
                return text.isEmpty() ? -1.0 : searchIndex->share(text);
            };
            // Children sort by ascending rarity. Those without indexed text score -1 and so come
            // first, in their given order; the indexed ones follow from the smallest share up.
            std::stable_sort(children.begin(), children.end(),
                             [&](const Predicate& a, const Predicate& b) { return rarity(a) < rarity(b); });
        }
        sql += u'(';
        for (int i = 0; i < children.size(); ++i) {
            if (i > 0)
                sql += n.kind == Kind::And ? QLatin1String(" AND ") : QLatin1String(" OR ");
            // required passes only through AND. Under an OR no outer MATCH guarantees the text, so
            // each indexed child there keeps its own look-up.
            if (auto r = children[i].compile(entity, sql, bindings, searchIndex, required && n.kind == Kind::And); !r)
                return r;
        }
        sql += u')';
        return {};
    }
    case Kind::In: {
        QString column;
        // SELF compares the row's own pk against keys of this entity. A relationship needs a
        // column and compares against keys of its target entity.
        const EntityDescription* target = &entity;
        if (isSelf(n.key)) {
            column = QStringLiteral("pk");
        } else {
            const int relationship = entity.relationshipIndex(n.key);
            if (relationship < 0 || !entity.relationships()[relationship].hasColumn())
                return unknownKey();
            column = entity.relationships()[relationship].column;
            target = entity.target(relationship);
        }
        bindings.append(QString::fromLatin1(keysAsJson(target, n.idList)));
        sql += QStringLiteral("%1 IN (SELECT value FROM json_each(?))").arg(column);
        return {};
    }
    case Kind::Contains: {
        const int attribute = entity.attributeIndex(n.key);
        if (attribute < 0 || entity.attributes()[attribute].type != AttributeType::String)
            return unknownKey();
        if (!n.variable.isEmpty())
            return storeError(StoreBadPredicate, QStringLiteral("no value for $%1").arg(n.variable));
        // instr is case-sensitive, so both sides are folded. A folded column is compared as stored
        // against searchText; any other column goes through the pt_fold SQL function against
        // foldedText.
        if (entity.attributes()[attribute].folded) {
            bindings.append(n.searchText);
            sql += QStringLiteral("instr(%1, ?) > 0").arg(n.key);
        } else {
            bindings.append(n.foldedText);
            sql += QStringLiteral("instr(pt_fold(%1), ?) > 0").arg(n.key);
        }
        return {};
    }
    case Kind::Compare: {
        const bool isNil = std::holds_alternative<std::monostate>(n.value);
        if (isSelf(n.key)) {
            const auto* id = std::get_if<ObjectID>(&n.value);
            // An ID of another entity, or one not yet saved, names no row. The test then becomes
            // the constant 0 for = and 1 for !=.
            if (!id || id->entity() != &entity || id->isTemporary()) {
                sql += n.equal ? QLatin1String("0") : QLatin1String("1");
                return {};
            }
            bindings.append(id->primaryKey());
            sql += n.equal ? QLatin1String("pk = ?") : QLatin1String("pk IS NOT ?");
            return {};
        }
        QString column;
        QVariant bound;
        const int attribute = entity.attributeIndex(n.key);
        if (attribute >= 0) {
            column = n.key;
            if (const auto* number = std::get_if<qint64>(&n.value))
                bound = *number;
            else if (const auto* text = std::get_if<QString>(&n.value))
                bound = *text;
            else if (!isNil)
                return storeError(StoreBadPredicate, QStringLiteral("an object compared with %1").arg(n.key));
        } else {
            const int relationship = entity.relationshipIndex(n.key);
            if (relationship < 0 || !entity.relationships()[relationship].hasColumn())
                return unknownKey();
            column = entity.relationships()[relationship].column;
            if (const auto* id = std::get_if<ObjectID>(&n.value)) {
                // No stored row refers to an unsaved object or to another entity.
                if (id->entity() != entity.target(relationship) || id->isTemporary()) {
                    sql += n.equal ? QLatin1String("0") : QLatin1String("1");
                    return {};
                }
                bound = id->primaryKey();
            } else if (!isNil) {
                return storeError(StoreBadPredicate, QStringLiteral("a value compared with %1").arg(n.key));
            }
        }
        if (isNil) {
            sql += column + (n.equal ? QLatin1String(" IS NULL") : QLatin1String(" IS NOT NULL"));
            return {};
        }
        bindings.append(bound);
        // IS NOT keeps NULL rows in a "!=" test, as the in-memory test does.
        sql += column + (n.equal ? QLatin1String(" = ?") : QLatin1String(" IS NOT ?"));
        return {};
    }
    }
    return {};
}

} // namespace pt::store

/*
 * Tests how a URL query becomes nested QVariantMaps. PTParseBracketedQueryKey splits a name such
 * as a[b][c] into its base and subkeys. PTInsertQueryValue places one value along those subkeys
 * into what is already stored. PTMaxIntegerKey finds the largest numeric key, which sets the
 * number that an empty [] appends next. queryStringComponents applies these across a whole query
 * and can report, through an out-parameter, that the query was refused for nesting too deeply.
 */
#include "foundation/URLComponentsAdditions.h"

#include <gtest/gtest.h>

using namespace urlComponentsAdditions;

TEST(URLComponents, BracketedKeysParse)
{
    // subKeys is expected to be nullopt where the bracket structure is malformed.
    const struct {
        QString name;
        QString base;
        std::optional<QStringList> subKeys;
    } cases[] = {
        {"a", "a", QStringList{}},
        {"a[b][c]", "a", QStringList{"b", "c"}},
        {"a[]", "a", QStringList{""}},
        {"a[b]x[c]", "a", QStringList{"b", "c"}}, // text between pairs is ignored
        {"a[b][c", "a", QStringList{"b"}},        // an unclosed last bracket is dropped
        {"a[b[c]]", "a", std::nullopt},
        {"a[b]]", "a", std::nullopt},
        {"a]", "a]", QStringList{}},
        {"", QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        // Seeded with a stale value, so each case shows that the parser overwrites it, with
        // nullopt included.
        std::optional<QStringList> subKeys = QStringList{"stale"};
        EXPECT_EQ(PTParseBracketedQueryKey(c.name, &subKeys), c.base) << c.name.toStdString();
        EXPECT_EQ(subKeys, c.subKeys) << c.name.toStdString();
    }
}

TEST(URLComponents, QueryBecomesNestedMaps)
{
    // A repeated plain key keeps its last value.
    EXPECT_EQ(queryStringComponents(QUrl("pictern://download?x=1&x=2")), (QVariantMap{{"x", "2"}}));

    // Each [] takes one past the largest number so far, giving 1 and 2; after the explicit 5, the
    // next one gets 6.
    const QVariantMap appended = queryStringComponents(QUrl("pictern://download?f[]=a&f[]=b&f[5]=c&f[]=d"));
    EXPECT_EQ(appended, (QVariantMap{{"f", QVariantMap{{"1", "a"}, {"2", "b"}, {"5", "c"}, {"6", "d"}}}}));

    // The url value is percent-encoded, so its own ? and = do not split the outer query. The field
    // [nobase] has no base name.
    const QVariantMap request = queryStringComponents(
        QUrl("pictern://download?url=https%3A%2F%2Fexample.org%2Fset.zip%3Fa%3D1&headers[Authorization]=Bearer%20t"
             "&headers[X-Id]=7&a[b][c]=v&[nobase]=skipped"));
    EXPECT_EQ(request.value("url").typeId(), QMetaType::QString);
    EXPECT_EQ(request.value("url").toString(), "https://example.org/set.zip?a=1");
    EXPECT_EQ(request.value("headers").toMap(), (QVariantMap{{"Authorization", "Bearer t"}, {"X-Id", "7"}}));
    EXPECT_EQ(request.value("a"), QVariant(QVariantMap{{"b", QVariantMap{{"c", "v"}}}}));
    // The base of [nobase] is empty, so nothing is stored under an empty key.
    EXPECT_FALSE(request.contains(""));
    EXPECT_EQ(queryStringComponent(QUrl("pictern://preferences?pane=library"), "pane").toString(), "library");
    // An absent key gives an invalid QVariant.
    EXPECT_FALSE(queryStringComponent(QUrl("pictern://preferences"), "pane").isValid());

    // A plain value later replaced by a bracketed one becomes a map, and the other way round.
    EXPECT_EQ(queryStringComponents(QUrl("p://h?k=1&k[a]=2")), (QVariantMap{{"k", QVariantMap{{"a", "2"}}}}));
    EXPECT_EQ(queryStringComponents(QUrl("p://h?k[a]=2&k=1")), (QVariantMap{{"k", "1"}}));
}

TEST(URLComponents, MaxIntegerKey)
{
    // An empty list gives 0, so a first [] is numbered 1.
    EXPECT_EQ(PTMaxIntegerKey({}), 0u);
    EXPECT_EQ(PTMaxIntegerKey({"1", "12", "3"}), 12u);
    EXPECT_EQ(PTMaxIntegerKey({"1.5", "x", "2-3", "-4", "1e300"}), 0u) << "only single non-negative whole numbers";
    // Unlike "-4" above, "a7" counts, as 7.
    EXPECT_EQ(PTMaxIntegerKey({"a7"}), 7u);
}

TEST(URLComponents, InsertQueryValueBuildsOneStep)
{
    // The largest numeric key here is 5, so an appended value goes under 6; "x" does not count.
    const QVariantMap counted{{"1", "a"}, {"5", "c"}, {"x", "z"}};
    const struct {
        QVariant stored;
        QStringList subKeys;
        QVariant expected;
    } cases[] = {
        {QString("old"), {}, QString("v")},
        {QVariant(), {""}, QVariantMap{{"1", "v"}}},
        {counted, {""}, QVariantMap{{"1", "a"}, {"5", "c"}, {"x", "z"}, {"6", "v"}}},
        {QString("plain"), {"b"}, QVariantMap{{"b", "v"}}},
        {QVariantMap{{"b", "s"}, {"k", "kept"}}, {"b", "c"},
         QVariantMap{{"b", QVariantMap{{"c", "v"}}}, {"k", "kept"}}},
        {QVariantMap{{"b", counted}}, {"b", ""},
         QVariantMap{{"b", QVariantMap{{"1", "a"}, {"5", "c"}, {"x", "z"}, {"6", "v"}}}}},
    };
    // Each case inserts "v"; a failure message shows the subkeys joined by a bar.
    for (const auto& c : cases)
        EXPECT_EQ(PTInsertQueryValue(c.stored, c.subKeys, QString("v")), c.expected)
            << c.subKeys.join('|').toStdString();
}

// Queries from outside: nesting past the bound is refused without recursing on the stack, nesting within it
// parses, and appended fields stay linear however many there are.
TEST(URLComponents, HostileQueriesAreBoundedAndLinear)
{
    // Builds a query whose key a is followed by depth [k] pairs.
    const auto nested = [](qsizetype depth) {
        QString name = QStringLiteral("a");
        for (qsizetype i = 0; i < depth; ++i)
            name += QStringLiteral("[k]");
        return QUrl(QStringLiteral("pictern://download?url=u&") + name + QStringLiteral("=v"));
    };
    // The expected value for the deepest accepted key is "v" wrapped in MaxQueryKeyDepth
    // single-key maps.
    QVariant deepest = QStringLiteral("v");
    for (int i = 0; i < MaxQueryKeyDepth; ++i)
        deepest = QVariantMap{{"k", deepest}};
    // Starts as true, so the first call must clear it.
    bool refused = true;
    EXPECT_EQ(queryStringComponents(nested(MaxQueryKeyDepth), &refused), (QVariantMap{{"url", "u"}, {"a", deepest}}));
    EXPECT_FALSE(refused);
    // One pair past the bound refuses the whole query, url included, and gives an empty map.
    EXPECT_TRUE(queryStringComponents(nested(MaxQueryKeyDepth + 1), &refused).isEmpty());
    EXPECT_TRUE(refused);

    // About 120 KB of bracket pairs: a recursive insert runs out of stack.
    QString deep = QStringLiteral("pictern://download?url=u&headers");
    // 60000 empty pairs go far past the bound and must be refused.
    for (int i = 0; i < 60000; ++i)
        deep += QStringLiteral("[]");
    // Reset so that the refusal has to come from this call.
    refused = false;
    EXPECT_TRUE(queryStringComponents(QUrl(deep + QStringLiteral("=v")), &refused).isEmpty());
    EXPECT_TRUE(refused);

    // Each appended field takes the next number at once; rescanning the keys per field would not finish.
    constexpr int Fields = 200000;
    // Appends f[]=0 through f[]=199999.
    QString crowded = QStringLiteral("pictern://download?url=u");
    for (int i = 0; i < Fields; ++i)
        crowded += QStringLiteral("&f[]=%1").arg(i);
    const QVariantMap fields = queryStringComponents(QUrl(crowded), &refused).value("f").toMap();
    EXPECT_FALSE(refused);
    ASSERT_EQ(fields.size(), Fields);
    EXPECT_EQ(fields.value("1").toString(), "0");
    // Numbering starts at 1, so value i sits under key i+1: "200000" holds "199999".
    EXPECT_EQ(fields.value(QString::number(Fields)).toString(), QString::number(Fields - 1));
}

// The next appended number follows every key the container has held, and starts again in a container that
// replaced a plain value.
TEST(URLComponents, AppendedKeysFollowTheLargestNumberSoFar)
{
    // Case one continues after a7 with 8. Cases two and three restart at 1 after a plain value
    // replaces the map. Case four's empty subkey is followed by more keys and is used as the key
    // "" instead of appending. The last case expects 1001 after the keys "2.5" and "1e3".
    const struct {
        const char* query;
        QVariantMap expected;
    } cases[] = {
        {"f[a7]=x&f[]=y", {{"f", QVariantMap{{"a7", "x"}, {"8", "y"}}}}},
        {"f[]=a&f=plain&f[]=b", {{"f", QVariantMap{{"1", "b"}}}}},
        {"f[x][]=a&f[x]=plain&f[x][]=b&f[]=c", {{"f", QVariantMap{{"x", QVariantMap{{"1", "b"}}}, {"1", "c"}}}}},
        {"f[][a]=1&f[][b]=2", {{"f", QVariantMap{{"", QVariantMap{{"a", "1"}, {"b", "2"}}}}}}},
        {"f[2.5]=a&f[1e3]=b&f[]=c", {{"f", QVariantMap{{"2.5", "a"}, {"1e3", "b"}, {"1001", "c"}}}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(queryStringComponents(QUrl(QStringLiteral("p://h?") + QString::fromLatin1(c.query))), c.expected)
            << c.query;
}

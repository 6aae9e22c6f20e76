/*
 * Builds, once per item count, a temporary store of items named from icon-font glyphs and theme
 * file names, and runs the benchmarks' searches against it. The constructor opens a coordinator on
 * a file in a temporary folder, inserts the sets, then inserts items that cycle through the name
 * list with derived tags and descriptions. It writes the same normalised fields as tab-separated
 * lines to a text file beside the store. Each search opens its own context on the shared
 * coordinator, so one store serves every benchmark of its size.
 */
#include "BenchSearchStore.h"

#include "library/entities/PTModel.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/TextFold.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <map>

using namespace pt::store;

namespace {

// Glyph names of the Material Design icon font and file names of the Papirus theme, as words.
QStringList iconNames()
{
    QStringList names;
    QFile font(QStringLiteral("/usr/share/fonts/svg/materialdesignicons-webfont/materialdesignicons-webfont.svg"));
    // When the font file cannot be opened, no glyph names are added, but the theme folder is still
    // read.
    if (font.open(QIODevice::ReadOnly)) {
        static const QRegularExpression glyph(QStringLiteral("glyph-name=\"([^\"]+)\""));
        for (auto it = glyph.globalMatch(QString::fromUtf8(font.readAll())); it.hasNext();)
            names << it.next().captured(1);
    }
    // completeBaseName drops only the last suffix, so "a.b.svg" becomes "a.b".
    QDirIterator papirus(QStringLiteral("/usr/share/icons/Papirus/48x48"), {QStringLiteral("*.svg")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (papirus.hasNext())
        names << papirus.nextFileInfo().completeBaseName();
    // Duplicates are removed before separators become spaces, so "a-b" and "a_b" both survive as
    // "a b".
    names.removeDuplicates();
    for (QString& name : names)
        name.replace(u'-', u' ').replace(u'_', u' ');
    return names;
}

} // namespace

// Keyed by item count: the first call for a count builds the store, and later calls return that
// same store for the rest of the run.
BenchSearchStore& BenchSearchStore::shared(int itemCount)
{
    static std::map<int, std::unique_ptr<BenchSearchStore>> stores;
    std::unique_ptr<BenchSearchStore>& store = stores[itemCount];
    if (!store)
        store = std::make_unique<BenchSearchStore>(itemCount);
    return *store;
}

// path and textPath are built from dir, so dir must stay declared before them in the struct.
BenchSearchStore::BenchSearchStore(int itemCount)
    : path(dir.filePath(QStringLiteral("Search.db"))), textPath(dir.filePath(QStringLiteral("Search.txt")))
{
    coordinator = *StoreCoordinator::open(path, PTModel::current());
    const QStringList names = iconNames();
    ObjectContext context(ObjectContext::Kind::Confinement, coordinator);
    QVector<ManagedObject*> sets;
    // The sets are named "Set 0" to "Set 99"; item i joins set i % SetCount.
    for (int s = 0; s < SetCount; ++s) {
        sets << context.insert(QStringLiteral("PTCollection"));
        sets.back()->setValue(QStringLiteral("name"), QStringLiteral("Set %1").arg(s));
    }
    QFile text(textPath);
    text.open(QIODevice::WriteOnly);
    for (int i = 0; i < itemCount; ++i) {
        // Names repeat once the item count passes the name count.
        const QString name = names[i % names.size()];
        // For example, with 1,000 names, item 2 takes name (2*7+3) % 1000 = 17 for its tags, with
        // that name's words joined by commas.
        const QString tags = names[(i * 7 + 3) % names.size()].split(u' ').join(u',');
        // "studio17" is in descriptions only, on one item in 97.
        const QString description = QStringLiteral("Drawn at studio%1 in %2 for the %3 pack")
                                        .arg(i % 97)
                                        .arg(2000 + i % 25)
                                        .arg(names[(i * 13 + 5) % names.size()].section(u' ', 0, 0));
        // Folded once, so the store's normalised fields and the text file hold the same strings;
        // normalized[0..2] below rely on the order name, tags, description.
        const QStringList normalized{foldWidthCaseAndDiacritics(name), foldWidthCaseAndDiacritics(tags),
                                     foldWidthCaseAndDiacritics(description)};
        text.write((normalized.join(u'\t') + u'\n').toUtf8());
        ManagedObject* item = context.insert(QStringLiteral("PTItem"));
        item->setValue(QStringLiteral("name"), name);
        item->setValue(QStringLiteral("nameNormalized"), normalized[0]);
        item->setValue(QStringLiteral("tagsString"), tags);
        item->setValue(QStringLiteral("tagsStringNormalized"), normalized[1]);
        item->setValue(QStringLiteral("informativeText"), description);
        item->setValue(QStringLiteral("informativeTextNormalized"), normalized[2]);
        item->setToOne(QStringLiteral("collection"), sets[i % SetCount]);
        // Every 10,000 items, the context saves and resets. The sets are fetched again by IDs
        // taken before the reset, so later items link to objects of the reset context.
        if ((i + 1) % 10000 == 0) {
            (void)context.save();
            QVector<ObjectID> setIDs;
            for (ManagedObject* set : sets)
                setIDs << set->objectID();
            context.reset();
            for (int s = 0; s < SetCount; ++s)
                sets[s] = context.objectWithID(setIDs[s]);
        }
    }
}

// For example, the terms {arrow, left} with no narrowing give three parts: collection != nil and
// one template per term. Returns the matching IDs, or an empty list when the fetch fails.
QVector<ObjectID> benchStoreSearch(const BenchSearchStore& store, const QStringList& terms,
                                   const QVector<ObjectID>& narrowing)
{
    // Parsed once; substitute yields a new predicate per term and leaves the template as it is.
    static const Predicate searchTemplate = *Predicate::parse(QStringLiteral(
        "nameNormalized CONTAINS[cd] $term OR tagsStringNormalized CONTAINS[cd] $term OR "
        "informativeTextNormalized CONTAINS[cd] $term"));
    QVector<Predicate> parts;
    if (!narrowing.isEmpty())
        parts << Predicate::in(QStringLiteral("SELF"), narrowing);
    parts << *Predicate::parse(QStringLiteral("collection!=nil"));
    for (const QString& term : terms)
        parts << searchTemplate.substitute({{QStringLiteral("term"), foldWidthCaseAndDiacritics(term)}});
    ObjectContext context(ObjectContext::Kind::Confinement, store.coordinator);
    return context.fetchIDs({QStringLiteral("PTItem"), Predicate::andPredicate(parts)}).valueOr({});
}

const QVector<QStringList>& benchSearchTerms()
{
    static const QVector<QStringList> terms{
        {QStringLiteral("account")},
        {QStringLiteral("arrow"), QStringLiteral("left")},
        {QStringLiteral("account"), QStringLiteral("box"), QStringLiteral("outline")},
        {QStringLiteral("outline"), QStringLiteral("box"), QStringLiteral("account")},
        {QStringLiteral("studio17")},
    };
    return terms;
}

// Two sizes times five term sets register ten runs, from {100000, 1} to {300000, 5}.
void benchSearchSizesAndTerms(benchmark::internal::Benchmark* benchmark)
{
    for (int size : BenchSearchStore::Sizes)
        for (int terms = 1; terms <= int(benchSearchTerms().size()); ++terms)
            benchmark->Args({size, terms});
}

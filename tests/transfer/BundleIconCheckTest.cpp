// The icons of an exchange bundle pass the check that dropped files pass, through the validation the import installs.
#include "ImportTestSupport.h"

#include "TestSupport.h"
#include "foundation/DataAdditions.h"
#include "library/bundle/PTTernImporter.h"
#include "library/controllers/PTReplacementImport.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/upkeep/PTImportValidation.h"
#include "transfer/import/PTPasteBoard.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace pt::test;

namespace {

// The fixture adds nothing to ImportTest. Its helpers for source files, sets, saving and the main
// queue come from there.
class BundleIconCheck : public ImportTest {};

// Reasons by file name.
QMap<QString, QString> byName(const QVector<PTImporter2::Rejected>& rejected)
{
    // Only the file name is kept as the key, so two rejected paths with the same name leave the
    // later reason.
    QMap<QString, QString> reasons;
    for (const PTImporter2::Rejected& file : rejected)
        reasons.insert(QFileInfo(file.path).fileName(), file.reason);
    return reasons;
}

QByteArray laughs()
{
    // Entity a is ten characters, and each of b through j is ten references to the letter before
    // it. So &j; would expand to ten billion characters, although the file itself stays small.
    QByteArray text = "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'j'; ++c)
        text += "<!ENTITY " + QByteArray(1, c) + " \"" + ("&" + QByteArray(1, char(c - 1)) + ";").repeated(10) + "\">";
    return text + "]><svg xmlns=\"http://www.w3.org/2000/svg\"><desc>&j;</desc></svg>";
}

} // namespace

// A drop and a bundle of the same files, fine and hostile ones, each typed as its extension says: the bundle lists
// the icons the drop refuses, with the drop's reasons, and keeps neither an item nor a file of theirs.
TEST_F(BundleIconCheck, ABundlesIconsAreRefusedAsDroppedOnesAre)
{
    // The validation is installed for this test only. The scope guard removes it on every exit,
    // including a failed ASSERT.
    PTImportValidation::install(std::make_shared<PTPasteBoard>());
    const auto uninstall = qScopeGuard([] { PTImportValidation::install(nullptr); });
    // The four hostile files are nested entities, a long attribute default repeated over 25,000
    // elements, 4096 zero bytes, and text named as a PNG.
    const QMap<QString, QByteArray> files{
        {"fine.svg", {}},
        {"fine.png", {}},
        {"laughs.svg", laughs()},
        {"defaults.svg", "<!DOCTYPE svg [<!ATTLIST a x CDATA \"" + QByteArray(60'000, 'x') + "\">]><svg>" +
                             QByteArray("<a/>").repeated(25'000) + "</svg>"},
        {"zeros.svg", QByteArray(4096, '\0')},
        {"text.png", "this is text, not an image"},
    };
    QStringList dropped;
    QJsonObject items;
    const QString icons = sourcePath("Bundle.pictern/icons");
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        // The bundle's item type follows the extension alone, so text.png is listed as PNG.
        const bool png = file.key().endsWith(".png");
        const QString path = file.key() == "fine.png" ? writePng(sourcePath("drop/fine.png"), QSize(16, 16))
                                                      : source("drop/" + file.key(), file.value());
        dropped << path;
        // Each dropped file is also copied under its own name into the bundle's icons folder, so
        // the drop and the bundle hold the same bytes.
        ASSERT_TRUE(QDir().mkpath(icons) && QFile::copy(path, QDir(icons).filePath(file.key())));
        items.insert(file.key(), QJsonObject{{"identifier", file.key()}, {"name", file.key()}, {"file", file.key()},
                                             {"parent", "S"}, {"type", double(png ? PTItem::PNG : PTItem::SVG)}});
    }
    QFile meta(sourcePath("Bundle.pictern/META"));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
    // The metadata is gzipped JSON holding one set S, named Bundled, that parents every item. If
    // compression fails, an empty file is written.
    meta.write(dataAdditions::gzippedData(QJsonDocument(QJsonObject{
                                                            {"sets", QJsonObject{{"S", QJsonObject{{"identifier", "S"}, {"name", "Bundled"}}}}},
                                                            {"items", items},
                                                        })
                                              .toJson())
                   .valueOr({}));
    meta.close();
    PTCollection* target = makeSet("Dropped");
    saveAndWait();
    const PTImporter2::Result drop = importAndWait(target, dropped, 0x143DC);
    // QMap keys come out sorted, so the expected refusals are listed alphabetically.
    ASSERT_EQ(byName(drop.rejected).keys(), (QStringList{"defaults.svg", "laughs.svg", "text.png", "zeros.svg"}));

    bool done = false;
    const auto bundle = PTTernImporter::create(sourcePath("Bundle.pictern"));
    bundle->setCompletionHandler([&done](const QVector<pt::store::ObjectID>&) { done = true; });
    bundle->begin();
    // The completion handler sets done on the main queue, which is run until it does.
    ASSERT_TRUE(runMainQueueUntil([&done] { return done; }));
    PTTernImporter::purge();
    saveAndWait();
    QVector<PTImporter2::Rejected> listed;
    for (const PTReplacementImport::Unreadable& icon : bundle->unreadableIcons())
        listed.append({icon.path, icon.reason});
    // The bundle's unreadable icons, with their reasons, must equal the drop's refusals.
    EXPECT_EQ(byName(listed), byName(drop.rejected));
    pt::store::FetchRequest sets;
    sets.entityName = PTCollection::EntityName;
    PTCollection* bundled = nullptr;
    for (pt::store::ManagedObject* set : context().fetch(sets).valueOr({}))
        bundled = PTCollection::from(set)->name() == "Bundled" ? PTCollection::from(set) : bundled;
    ASSERT_TRUE(bundled);
    QStringList kept;
    for (PTItem* item : bundled->items())
        kept << item->name();
    kept.sort();
    EXPECT_EQ(kept, (QStringList{"fine.png", "fine.svg"}));
    // Only the two fine files may remain on disk in the set's folder.
    EXPECT_EQ(QDir(bundled->formattedDirectory()).entryList(QDir::Files, QDir::Name),
              (QStringList{"fine.png", "fine.svg"}));
}

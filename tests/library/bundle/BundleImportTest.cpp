/*
 * Exercises PTTernImporter on bundles either exported by the app or built by hand: record() and
 * section() make META sections keyed by identifier, the fixture's writeBundle and gzipped turn
 * them into a bundle, and importAndWait reports the top-level objects made, the errors and the
 * skip count. The tests cover a full round trip, refusal of broken or oversized META with code 0
 * or 1, file names and fields that must not escape the icons folder or exceed their caps, and how
 * parents, licences, sort order, selection and file issues come out. Cost tests run the import in
 * a child process held to processor time, or measure the peak resident size around it.
 */
#include "BundleTestSupport.h"

#include "TestSupport.h"
#include "library/controllers/PTGroupController.h"
#include "foundation/DataAdditions.h"
#include "library/bundle/PTSourceListSelection.h"
#include "library/bundle/PTTernImporter.h"
#include "library/controllers/PTReplacementImport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

using namespace pt::test;

namespace {

// Fields are inserted in order, so a later field of the same key replaces an earlier one.
QJsonObject record(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject object;
    for (const auto& field : fields)
        object.insert(field.first, field.second);
    return object;
}

// Each record is keyed by its identifier; a record whose identifier is missing or not a string
// gets the current count as key. The empty second set record in WrongTypesCountAsAbsent thus goes
// in under "1", and a later keyless record can replace an earlier record whose key happens to be
// that number.
QJsonObject section(const QVector<QJsonObject>& records)
{
    QJsonObject object;
    for (const QJsonObject& record : records)
        object.insert(record.value("identifier").toString(QString::number(object.size())), record);
    return object;
}

// A file that cannot be opened answers an empty array, so in describeTree a missing file hashes
// like an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The process's peak resident size in KiB, which writing "5" to clear_refs restarts from the resident size; -1 when
// it cannot be read.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line looks like "VmHWM:   12345 kB"; the text after the six-character label is trimmed
    // and its first word, the size in KiB, is taken.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool restartPeakResidentSize()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // True only when the one byte was written.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A small gzip stream that inflates to `size` zero bytes.
QByteArray gzipBomb(qint64 size)
{
    z_stream stream{};
    // Window bits 31 is 15 plus 16, which makes zlib write a gzip wrapper; level and memory level
    // 9 squeeze the zeros as far as zlib can.
    deflateInit2(&stream, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray result;
    QByteArray buffer(1 << 16, '\0');
    // Each round feeds a whole MiB of zeros, and the round in which another MiB would pass size
    // finishes the stream. For 1 GiB the rounds run at written = 0 through 1024 MiB, so 1025 MiB
    // of zeros go in.
    for (qint64 written = 0; written <= size; written += zeros.size()) {
        const bool last = written + zeros.size() > size;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = uInt(zeros.size());
        // Output is drained in 64 KiB pieces until a call leaves room in the buffer, meaning
        // deflate has nothing more to give for this input.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            result.append(buffer.constData(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return result;
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // Lists files in every subfolder too, with their full paths.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Imports the bundle into the closed library in a process of its own, held to the processor time; answers how the
// process ended (0 when the import ended).
int importInBoundedChild(const QString& libraryPath, const QString& bundle, unsigned cpuSeconds)
{
    const QByteArray program = PICTERN_BUNDLE_IMPORT_CHILD;
    const QByteArray library = QFile::encodeName(libraryPath);
    const QByteArray path = QFile::encodeName(bundle);
    // The first bound passed is qint64(4) << 30 = 4294967296; the lambda is what runs in the
    // child.
    return runInBoundedChild(qint64(4) << 30, cpuSeconds, [&] {
        // The child's standard output goes to /dev/null so the import's output does not mix with
        // the test's.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        const char* argv[] = {program.constData(), library.constData(), path.constData(), "never", nullptr};
        ::execv(program.constData(), const_cast<char* const*>(argv));
        // execv returns only when it could not start the program, and the child then answers 127.
        return 127;
    });
}

} // namespace

TEST_F(BundleTest, RoundTripKeepsTreeNamesTagsLicencesSizesAndBytes)
{
    // Needs at least 2000 SVG icons in this folder of the Papirus theme; the first 2000 by name
    // are taken.
    QDir papirus(QStringLiteral("/usr/share/icons/Papirus/48x48/apps"));
    const QStringList icons = papirus.entryList({"*.svg"}, QDir::Files, QDir::Name).mid(0, 2000);
    ASSERT_EQ(icons.size(), 2000);
    PTGroup* root = makeGroup(QStringLiteral("Papirus"), nullptr);
    root->setInformativeText(QStringLiteral("apps"));
    PTGroup* sub = makeGroup(QStringLiteral("More"), root);
    PTLicence* gpl = makeLicence(QStringLiteral("GPL"));
    gpl->setUrl(QStringLiteral("https://example.org/gpl"));
    PTLicence* other = makeLicence(QStringLiteral("Other"));
    // Ten sets of 200 icons each: sets 0 to 4 sit under Papirus and 5 to 9 under More, and
    // odd-numbered sets carry GPL.
    for (int s = 0; s < 10; ++s) {
        PTCollection* set = makeSet(QStringLiteral("Apps %1").arg(s));
        set->setGroup(s < 5 ? root : sub);
        set->setLicence(s % 2 ? gpl : nullptr);
        for (int i = s * 200; i < s * 200 + 200; ++i) {
            PTItem* item = makeItem(set, QFileInfo(icons[i]).completeBaseName(), icons[i], papirus.filePath(icons[i]));
            item->setTagsString(QStringLiteral("app,n%1").arg(i));
            // Every seventh icon gets the Other licence instead of none.
            if (i % 7 == 0)
                item->setLicence(other);
            // Wider than tall, so neither side can stand in for the other.
            if (i % 3 == 0) {
                item->setWidth(24);
                item->setHeight(16);
            }
        }
    }
    saveAndWait();
    // Counted after saving so the import can be shown to reuse licences rather than add them.
    const qint64 licencesBefore = all<PTLicence>().size();

    const QString bundle = out.filePath(QStringLiteral("Papirus.pictern"));
    exportAndWait(root, bundle);
    ASSERT_TRUE(PTTernImporter::isPathATern(bundle));
    const Imported imported = importAndWait(bundle);
    ASSERT_TRUE(imported.errors.isEmpty());
    // Only the top-level group comes back as an imported object; the rest hangs below it.
    ASSERT_EQ(imported.objects.size(), 1);
    PTGroup* copy = PTGroup::from(context().existingObjectWithID(imported.objects[0]));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, root);
    EXPECT_EQ(copy->name(), "Papirus");
    EXPECT_EQ(copy->informativeText(), "apps");
    EXPECT_EQ(copy->group(), nullptr);
    EXPECT_EQ(all<PTLicence>().size(), licencesBefore) << "licences matched by name, none made";

    // Flattens a tree into sorted lines, one per group, set and item; an item's line holds its
    // name, sorted tags, licence, size and a hash of its file's bytes, so two trees compare equal
    // regardless of order or object identity.
    const auto describeTree = [](PTGroup* group) {
        QStringList lines;
        std::function<void(PTGroup*, const QString&)> walk = [&](PTGroup* g, const QString& prefix) {
            for (PTGroup* child : g->groups()) {
                lines << prefix + "group " + child->name();
                walk(child, prefix + "  ");
            }
            for (PTCollection* set : g->sets()) {
                lines << prefix + "set " + set->name() + " " + (set->licence() ? set->licence()->name() : "-");
                QStringList items;
                for (PTItem* item : set->items()) {
                    QStringList tags = item->tagComponents().values();
                    tags.sort();
                    items << item->name() + " " + tags.join('|') + " " + (item->licence() ? item->licence()->name() : "-") +
                                 QStringLiteral(" %1x%2 ").arg(item->width()).arg(item->height()) +
                                 QString::number(qHash(fileBytes(item->fileURL().toLocalFile())));
                }
                items.sort();
                lines << items;
            }
        };
        walk(group, "");
        lines.sort();
        return lines;
    };
    const QStringList original = describeTree(root);
    // 2000 item lines, 10 set lines and 1 group line for More; the root itself gets no line.
    EXPECT_EQ(original.size(), 2000 + 10 + 1);
    EXPECT_EQ(describeTree(copy), original);
}

TEST_F(BundleTest, BrokenMetaIsRefusedWithItsCode)
{
    struct Case {
        const char* name;
        QByteArray meta;
        qint64 code;
    };
    const QByteArray json = QJsonDocument(QJsonObject{{"sets", QJsonObject{}}}).toJson();
    const QByteArray good = gzipped(QJsonObject{{"sets", QJsonObject{}}});
    // Code 0 for META that is not compressed data at all, code 1 for compressed data that is
    // empty, cut short, corrupt, not JSON, or not an object with object sections; the alerts at
    // the end show 0 as unsupported and 1 as corrupt.
    const std::vector<Case> cases{
        {"plain", json, 0},
        {"garbage", QByteArray("\x01\x02garbage"), 0},
        {"empty", QByteArray(), 1},
        {"truncated", good.left(good.size() - 6), 1},
        {"corruptgzip", QByteArray("\x1f\x8b") + QByteArray(64, 'x'), 1},
        {"notjson", dataAdditions::gzippedData("{\"sets\": ").valueOr({}), 1},
        {"array", dataAdditions::gzippedData("[1, 2]").valueOr({}), 1},
        {"section", gzipped(QJsonObject{{"items", QJsonArray{1}}}), 1},
    };
    // An existing set shows that a refused import adds nothing: still exactly one set after all
    // cases.
    makeSet(QStringLiteral("Existing"));
    saveAndWait();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Imported imported = importAndWait(writeBundle(c.name, c.meta));
        ASSERT_EQ(imported.errors.size(), 1);
        EXPECT_EQ(imported.errors[0].domain, "PTTernImporterErroDomain");
        EXPECT_EQ(imported.errors[0].code, c.code);
        EXPECT_TRUE(imported.objects.isEmpty());
    }
    EXPECT_EQ(all<PTCollection>().size(), 1);
    // Importing a path with no bundle is checked only by the alerts below, which must hold nothing
    // from it or from the refused imports.
    importAndWait(out.filePath("nothing-here.pictern"));
    PTTernImporter::presentError(pt::Error("PTTernImporterErroDomain", 0));
    PTTernImporter::presentError(pt::Error("PTTernImporterErroDomain", 1));
    EXPECT_EQ(shell->alerts,
              QStringList({"Unsupported Tern Version | The Tern file you are trying to import is unsupported and "
                           "cannot be imported.",
                           "Corrupt Tern | It appears the Tern file you are trying to import is corrupt."}));
}

// A bundle of three icons whose META (1 MB) inflates to 1 GB is corrupt, and is found so within what the META of
// three icons may hold: the peak of the process grows by little more than that, not by the half gigabyte a META
// may hold at most.
TEST_F(BundleTest, AMetaSwellingPastWhatItsIconsNeedIsCorruptBeforeItCostsMemory)
{
    // 1 << 30 bytes of zeros compress to a small META, and three six-byte icons give the bundle
    // three icons.
    const QString bundle = writeBundle("bomb", gzipBomb(qint64(1) << 30));
    for (int i = 0; i < 3; ++i) {
        QFile icon(QDir(bundle).filePath(QStringLiteral("icons/%1.svg").arg(i)));
        ASSERT_TRUE(icon.open(QIODevice::WriteOnly) && icon.write("<svg/>") == 6);
    }
    // The peak is restarted from the current resident size so the measurement covers only the
    // import.
    ASSERT_TRUE(restartPeakResidentSize());
    const qint64 before = peakResidentKiB();
    const Imported imported = importAndWait(bundle);
    // KiB are turned into bytes by shifting left 10.
    const qint64 grown = (peakResidentKiB() - before) << 10;
    ASSERT_EQ(imported.errors.size(), 1);
    EXPECT_EQ(imported.errors[0].code, PTTernImporter::Corrupt);
    // The allowance is the META limit for three icons plus 32 MiB (32 << 20) of slack.
    EXPECT_LT(grown, PTTernImporter::metaSizeLimit(3) + (qint64(32) << 20));
}

TEST_F(BundleTest, FileNamesNeverLeaveTheIconsFolder)
{
    const QString secret = out.filePath(QStringLiteral("secret.svg"));
    QFile::copy(themeIcon(), secret);
    QVector<QJsonObject> items;
    // Seven file names: two escaping ones (a relative climb and an absolute path), a subfolder,
    // "..", a symbolic link to a file outside, a good name and a name with no file; only good.svg
    // may come in.
    for (const QString& file : QStringList{"../../secret.svg", secret, "sub/x.svg", "..", "link.svg", "good.svg", "missing.svg"})
        items << record({{"name", file}, {"file", file}, {"parent", "S"}, {"identifier", file}});
    const QString bundle = writeBundle("hostile", gzipped(QJsonObject{
        {"sets", section({record({{"identifier", "S"}, {"name", "Hostile"}})})},
        {"items", section(items)},
    }));
    QDir().mkpath(QDir(bundle).filePath("icons/sub"));
    QFile::copy(themeIcon(), QDir(bundle).filePath("icons/sub/x.svg"));
    QFile::copy(themeIcon(), QDir(bundle).filePath("icons/good.svg"));
    // link.svg lies in the icons folder but points at the secret file outside the bundle.
    QFile::link(secret, QDir(bundle).filePath("icons/link.svg"));

    const Imported imported = importAndWait(bundle);
    ASSERT_EQ(imported.objects.size(), 1);
    PTCollection* set = PTCollection::from(context().existingObjectWithID(imported.objects[0]));
    ASSERT_TRUE(set);
    ASSERT_EQ(set->items().size(), 1);
    EXPECT_EQ(set->items()[0]->name(), "good.svg");
    EXPECT_EQ(QDir(set->formattedDirectory()).entryList(QDir::Files), QStringList{"good.svg"});
    // The rejected records make no items at all, not even file-less ones.
    EXPECT_EQ(all<PTItem>().size(), 1);
}

TEST_F(BundleTest, WrongTypesCountAsAbsent)
{
    // Each field of the wrong JSON type is read as if absent: the group's numeric name becomes
    // "Untitled Group", its numeric parent leaves it at the top level, the set's array licence
    // becomes none, the item's string width becomes 0 and its array tags give way to tags from the
    // name.
    const QString bundle = writeBundle("types", gzipped(QJsonObject{
        {"meta", 7},
        {"groups", section({record({{"identifier", "G"}, {"name", 3}, {"sort", "high"}, {"parent", 12}})})},
        {"sets", section({record({{"identifier", "S"}, {"name", "Typed"}, {"parent", "G"}, {"licence", QJsonArray{}},
                                  {"date", 5}}),
                          QJsonObject()})},
        {"licences", QJsonObject{{"x", "not a record"}}},
        {"items", section({record({{"identifier", "I"}, {"name", "Arrow Left"}, {"file", "a.svg"}, {"parent", "S"},
                                   {"tags", QJsonArray{"x"}}, {"width", "24"}, {"type", QJsonValue::Null}}),
                           record({{"identifier", "J"}, {"name", "Loose"}, {"file", "a.svg"}})})},
    }));
    QFile::copy(themeIcon(), QDir(bundle).filePath("icons/a.svg"));
    const Imported imported = importAndWait(bundle);
    ASSERT_TRUE(imported.errors.isEmpty());
    ASSERT_EQ(imported.objects.size(), 2) << "the group and the record-less set at the top level";
    PTGroup* group = PTGroup::from(context().existingObjectWithID(imported.objects[0]));
    ASSERT_TRUE(group);
    // The name 3 is a number, so the group takes the default name.
    EXPECT_EQ(group->name(), "Untitled Group");
    ASSERT_EQ(group->sets().size(), 1);
    PTCollection* set = group->sets()[0];
    EXPECT_EQ(set->licence(), nullptr);
    ASSERT_EQ(set->items().size(), 1);
    PTItem* item = set->items()[0];
    EXPECT_EQ(item->width(), 0);
    EXPECT_EQ(item->tagComponents(), QSet<QString>({"Arrow", "Left"})) << "tags of the wrong type: from the name";
    // An item without a set keeps no file.
    int loose = 0;
    for (PTItem* any : all<PTItem>())
        loose += any->name() == "Loose" && !any->collection() && any->newFileName().isEmpty();
    EXPECT_EQ(loose, 1);
}

TEST_F(BundleTest, ParallelBatchesShareOneMissingSet)
{
    QVector<QJsonObject> items;
    // A thousand items all name a set that the bundle does not hold; they must land together in
    // one set made for them.
    for (int i = 0; i < 1000; ++i)
        items << record({{"identifier", QString::number(i)}, {"name", QStringLiteral("Icon %1").arg(i)},
                         {"file", "a.svg"}, {"parent", "MISSING"}});
    const QString bundle = writeBundle("orphans", gzipped(QJsonObject{{"items", section(items)}}));
    QFile::copy(themeIcon(), QDir(bundle).filePath("icons/a.svg"));
    // Set folders are counted before and after, so exactly one new folder proves a single set
    // folder was made.
    const QStringList setsBefore = QDir(libraryPath() + "/Sets").entryList(QDir::Dirs | QDir::NoDotAndDotDot);

    const Imported imported = importAndWait(bundle);
    ASSERT_EQ(imported.objects.size(), 1);
    ASSERT_EQ(all<PTCollection>().size(), 1);
    PTCollection* set = all<PTCollection>()[0];
    EXPECT_EQ(set->items().size(), 1000);
    const QStringList setsAfter = QDir(libraryPath() + "/Sets").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(setsAfter.size(), setsBefore.size() + 1);
    QSet<QString> names;
    for (PTItem* item : set->items())
        names.insert(item->newFileName());
    // Every item gets a distinct file name, each a copy of the one a.svg, and the folder holds
    // 1000 files.
    EXPECT_EQ(names.size(), 1000);
    EXPECT_EQ(filesBelow(set->formattedDirectory()).size(), 1000);
}

TEST_F(BundleTest, LicencesMatchByNameKeyAndNewTopLevelObjectsFollowTheExisting)
{
    PTLicence* mit = makeLicence(QStringLiteral("MIT"));
    makeSet(QStringLiteral("First"));
    makeGroup(QStringLiteral("Second"), nullptr);
    saveAndWait();
    // The number of objects already at the top level, here the set and the group; the imported
    // sets must take sorts right after it.
    const qint64 topLevel = PTGroupController::sharedController().objectsForGroup(nullptr, true).size();

    const QString bundle = writeBundle("licensed", gzipped(QJsonObject{
        {"licences", section({record({{"identifier", "L1"}, {"name", " m i t "}, {"url", ""}, {"text", ""}}),
                              record({{"identifier", "L2"}, {"name", "Fresh"}, {"url", "u"}, {"text", "t"}})})},
        {"sets", section({record({{"identifier", "A"}, {"name", "A"}, {"licence", "L1"}, {"sort", 99}}),
                          record({{"identifier", "B"}, {"name", "B"}, {"licence", "L2"}})})},
        {"items", section({record({{"identifier", "I"}, {"name", "I"}, {"file", "a.svg"}, {"parent", "A"},
                                   {"licence", "L1"}, {"tags", "one,two"}})})},
    }));
    QFile::copy(themeIcon(), QDir(bundle).filePath("icons/a.svg"));
    const Imported imported = importAndWait(bundle);
    ASSERT_EQ(imported.objects.size(), 2);
    EXPECT_EQ(all<PTLicence>().size(), 2);
    QVector<qint64> sorts;
    for (const auto& id : imported.objects) {
        PTCollection* set = PTCollection::from(context().existingObjectWithID(id));
        ASSERT_TRUE(set);
        sorts << set->sort();
        if (set->name() == "A") {
            EXPECT_EQ(set->licence(), mit);
            ASSERT_EQ(set->items().size(), 1);
            EXPECT_EQ(set->items()[0]->licence(), mit);
            EXPECT_EQ(set->items()[0]->tagComponents(), QSet<QString>({"one", "two"}));
        } else {
            ASSERT_TRUE(set->licence());
            EXPECT_EQ(set->licence()->name(), "Fresh");
            EXPECT_EQ(set->licence()->text(), "t");
        }
    }
    std::sort(sorts.begin(), sorts.end());
    EXPECT_EQ(sorts, QVector<qint64>({topLevel + 1, topLevel + 2}));

    // A second import makes independent copies.
    EXPECT_EQ(importAndWait(bundle).objects.size(), 2);
    // 5 sets: First, plus A and B from each of the two imports.
    EXPECT_EQ(all<PTCollection>().size(), 5);
}

TEST_F(BundleTest, SeveralBundlesImportUnderOneSheetAndAreSelected)
{
    // Records the selection made after import; extended starts true so the check below shows it
    // was set to false.
    struct Selection : PTSourceListSelection {
        QVector<pt::store::ManagedObject*> selected;
        bool extended = true;
        void selectItems(const QVector<pt::store::ManagedObject*>& objects, bool extend) override
        {
            selected = objects;
            extended = extend;
        }
    };
    auto selection = std::make_shared<Selection>();
    PTSourceListSelection::install(selection);
    QStringList bundles;
    for (const char* name : {"one", "two"})
        bundles << writeBundle(name, gzipped(QJsonObject{{"sets", section({record({{"identifier", "S"}, {"name", name}})})}}));
    bool done = false;
    PTTernImporter::importRorevAtURLs(bundles, [&] { done = true; });
    ASSERT_TRUE(runMainQueueUntil([&] { return done; }));
    PTSourceListSelection::install(nullptr);
    ASSERT_EQ(shell->sheets.size(), 1);
    EXPECT_EQ(shell->sheets[0]->titles, QStringList({"Importing Picterns...", "Import Complete"}));
    // One sheet for both bundles, with the count of bundles in its subtitle.
    EXPECT_EQ(shell->sheets[0]->subTitles, QStringList{"Importing 2 Rorev."});
    EXPECT_TRUE(shell->sheets[0]->sessionEnded);
    // The imported sets replace the selection rather than extend it, in the order of the bundles.
    EXPECT_FALSE(selection->extended);
    QStringList names;
    for (auto* object : selection->selected)
        names << PTCollection::from(object)->name();
    EXPECT_EQ(names, QStringList({"one", "two"}));
}

TEST_F(BundleTest, OpenPanelOffersBundlesAsOneItemAndImportsTheChoice)
{
    shell->panelAnswer = writeBundle("chosen", gzipped(QJsonObject{{"sets", section({record({{"identifier", "S"}, {"name", "Chosen"}})})}}));
    PTTernImporter::openTernFromOpenPanel();
    ASSERT_TRUE(runMainQueueUntil([&] { return !shell->sheets.isEmpty() && shell->sheets[0]->sessionEnded; }));
    // Both .pictern and .ptlibrary are package extensions, so the panel offers such a folder as
    // one item; only .pictern may be chosen, and a .zip is hidden.
    EXPECT_EQ(shell->lastRequest.allowedExtensions, QStringList{"pictern"});
    EXPECT_TRUE(shell->lastRequest.packageExtensions.contains("pictern"));
    EXPECT_TRUE(shell->lastRequest.packageExtensions.contains("ptlibrary"));
    EXPECT_TRUE(shell->lastRequest.shouldShowFilename(out.filePath("x.pictern")));
    EXPECT_FALSE(shell->lastRequest.shouldShowFilename(out.filePath("x.zip")));
    EXPECT_EQ(shell->sheets[0]->titles, QStringList({"Importing Pictern, please wait...", "Import Complete"}));
    ASSERT_EQ(all<PTCollection>().size(), 1);
    EXPECT_EQ(all<PTCollection>()[0]->name(), "Chosen");
}

TEST_F(BundleTest, GroupCyclesAreBrokenNotImported)
{
    // A and B name each other and C names itself; the import must break each cycle, leaving C and
    // one of A and B at the top level and no group more than one link deep.
    const QString bundle = writeBundle("cycle", gzipped(QJsonObject{{"groups", section({
        record({{"identifier", "A"}, {"name", "A"}, {"parent", "B"}}),
        record({{"identifier", "B"}, {"name", "B"}, {"parent", "A"}}),
        record({{"identifier", "C"}, {"name", "C"}, {"parent", "C"}}),
    })}}));
    const Imported imported = importAndWait(bundle);
    EXPECT_EQ(imported.objects.size(), 2);
    const QVector<PTGroup*> groups = all<PTGroup>();
    ASSERT_EQ(groups.size(), 3);
    for (PTGroup* group : groups) {
        int depth = 0;
        // At most ten links are followed, so a cycle left in the store cannot hang the test; depth
        // counts the ancestors found.
        for (PTGroup* up = group->group(); up && depth < 10; up = up->group())
            ++depth;
        EXPECT_LT(depth, 2) << group->name().toStdString();
    }
}

// Groups each inside the one before import in about the time of as many groups side by side (about a second of
// processor time either way; looking for each group among its parent's ancestors, gathered anew at every link, took
// over a minute). The import runs in a process of its own, held to a processor time far from both.
TEST_F(BundleTest, DeeplyNestedGroupsImportInTheTimeOfGroupsSideBySide)
{
    constexpr int Groups = 10000;
    constexpr unsigned CpuSeconds = 20;
    QVector<QJsonObject> groups;
    QString parent;
    for (int i = 0; i < Groups; ++i) {
        // Records are read in the order of their identifiers: each parent comes before its group.
        const QString identifier = QStringLiteral("g%1").arg(i, 5, 10, QLatin1Char('0'));
        groups << record({{"identifier", identifier}, {"name", identifier}, {"parent", parent}});
        parent = identifier;
    }
    const QString bundle = writeBundle("nested", gzipped(QJsonObject{{"groups", section(groups)}}));
    // The library is closed before the child imports into it and reopened afterwards to read what
    // the child wrote.
    closeLibrary();
    EXPECT_EQ(importInBoundedChild(libraryPath(), bundle, CpuSeconds), 0) << OutOfCpuTime << ": out of processor time";
    openLibrary();
    const QVector<PTGroup*> imported = all<PTGroup>();
    ASSERT_EQ(imported.size(), Groups);
    PTGroup* deepest =
        *std::find_if(imported.begin(), imported.end(), [](PTGroup* group) { return group->groups().isEmpty(); });
    EXPECT_EQ(deepest->name(), parent);
    EXPECT_EQ(deepest->selfAndAncestors().size(), Groups);
}

// Thousands of icons of one set that all name one file get the names they always got, the plain name and then a
// count on from it, in about the time of as many different names: each copy costs a lookup or two, not one per name
// taken before it (a minute of processor time for these). The import runs in a process of its own, held to a
// processor time far from both.
TEST_F(BundleTest, IconsOfOneNameImportInLinearTime)
{
    constexpr int Icons = 8000;
    constexpr unsigned CpuSeconds = 20;
    QVector<QJsonObject> items;
    for (int i = 0; i < Icons; ++i)
        items << record({{"identifier", QString::number(i)}, {"name", "ok"}, {"file", "ok.svg"}, {"parent", "S"}});
    const QString bundle = writeBundle("same", gzipped(QJsonObject{
        {"sets", section({record({{"identifier", "S"}, {"name", "Same"}})})},
        {"items", section(items)},
    }));
    ASSERT_TRUE(QFile::copy(themeIcon(), QDir(bundle).filePath("icons/ok.svg")));
    closeLibrary();
    EXPECT_EQ(importInBoundedChild(libraryPath(), bundle, CpuSeconds), 0) << OutOfCpuTime << ": out of processor time";
    openLibrary();
    const QVector<PTCollection*> sets = all<PTCollection>();
    ASSERT_EQ(sets.size(), 1);
    // Expected: ok.svg, then ok.1.svg to ok.7999.svg, both as the items' file names and as files
    // in the set's folder.
    QStringList expected{"ok.svg"};
    for (int n = 1; n < Icons; ++n)
        expected << QStringLiteral("ok.%1.svg").arg(n);
    expected.sort();
    QStringList names;
    for (PTItem* item : all<PTItem>())
        names << item->newFileName();
    names.sort();
    QStringList inFolder = QDir(sets.first()->formattedDirectory()).entryList(QDir::Files);
    inFolder.sort();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(inFolder, expected);
}

TEST_F(BundleTest, RecordsCopyingMoreThanTheBundleHoldsAreCorruptAndWriteNothing)
{
    // One sparse file named by eight records: a few kilobytes of bundle, far more once copied.
    QVector<QJsonObject> items;
    for (int i = 0; i < 8; ++i)
        items << record({{"identifier", QString::number(i)}, {"name", "Big"}, {"file", "big.svg"}, {"parent", "S"}});
    const QString bundle = writeBundle("amplified", gzipped(QJsonObject{
        {"sets", section({record({{"identifier", "S"}, {"name", "Big"}})})},
        {"items", section(items)},
    }));
    QFile big(QDir(bundle).filePath("icons/big.svg"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize makes a 48 MiB file (48 << 20) without writing its contents; eight records would copy
    // 384 MiB.
    ASSERT_TRUE(big.resize(qint64(48) << 20));
    big.close();

    const Imported imported = importAndWait(bundle);
    ASSERT_EQ(imported.errors.size(), 1);
    // Code 1, as for corrupt META; nothing is written, not even the set or its folder.
    EXPECT_EQ(imported.errors[0].code, 1);
    EXPECT_TRUE(imported.objects.isEmpty());
    EXPECT_TRUE(all<PTItem>().isEmpty());
    EXPECT_TRUE(all<PTCollection>().isEmpty());
    EXPECT_TRUE(filesBelow(libraryPath() + "/Sets").isEmpty());
}

TEST_F(BundleTest, RecordsOverTheFieldCapsAreSkippedAndCounted)
{
    // 256 characters, one past the cap of 255.
    const QString longName(256, u'n');
    // Over the cap by bytes, not by characters: set W is skipped.
    const QString wideName(128, u'\u00e9'); // 128 characters, 256 bytes in UTF-8
    const QString fullName(255, u'f');
    // 64 KiB of text is the most kept, as licence M shows; one more character is over the cap.
    const QString longText(64 * 1024 + 1, u't');
    const QString bundle = writeBundle("capped", gzipped(QJsonObject{
        {"licences", section({record({{"identifier", "L"}, {"name", longName}}),
                              record({{"identifier", "M"}, {"name", "Kept"}, {"text", QString(64 * 1024, u't')}})})},
        {"groups", section({record({{"identifier", "G"}, {"name", longName}}),
                            record({{"identifier", "H"}, {"name", "Kept"}, {"description", longText}})})},
        {"sets", section({record({{"identifier", "S"}, {"name", fullName}}),
                          record({{"identifier", "W"}, {"name", wideName}})})},
        {"items", section({record({{"identifier", "1"}, {"name", fullName}, {"file", "a.svg"}, {"parent", "S"}}),
                           record({{"identifier", "2"}, {"name", longName}, {"file", "a.svg"}, {"parent", "S"}}),
                           record({{"identifier", "3"}, {"name", "t"}, {"tags", longText}, {"file", "a.svg"}, {"parent", "S"}}),
                           record({{"identifier", "4"}, {"name", "f"}, {"file", longName + ".svg"}, {"parent", "S"}}),
                           record({{"identifier", "5"}, {"name", "p"}, {"file", "a.svg"}, {"parent", longName}})})},
    }));
    QFile::copy(themeIcon(), QDir(bundle).filePath("icons/a.svg"));

    const Imported imported = importAndWait(bundle);
    ASSERT_TRUE(imported.errors.isEmpty());
    // Eight records are skipped: licence L, groups G and H, set W and items 2 to 5 (long name,
    // long tags, long file name, long parent).
    EXPECT_EQ(imported.skipped, 8);
    ASSERT_EQ(all<PTCollection>().size(), 1);
    PTCollection* set = all<PTCollection>()[0];
    EXPECT_EQ(set->name(), fullName);
    ASSERT_EQ(set->items().size(), 1);
    EXPECT_EQ(set->items()[0]->name(), fullName);
    EXPECT_EQ(all<PTItem>().size(), 1);
    // Group H has an ordinary name but is skipped for its description, so no group comes in.
    EXPECT_EQ(all<PTGroup>().size(), 0);
    QStringList licences;
    for (PTLicence* licence : all<PTLicence>())
        licences << licence->name();
    EXPECT_TRUE(licences.contains("Kept"));
    EXPECT_FALSE(licences.contains(longName));
}

// Icons the bundle lists but the import could not take are listed under "File Issues" with the reason, once the
// bundle has been read, each by its own name; the set keeps the name the bundle gives it, is listed when it cannot,
// and is not made when none of its icons came.
TEST_F(BundleTest, IconsThatCouldNotBeReadAreListedWithTheReason)
{
    struct Issues : PTReplacementImport {
        void importPaths(const QStringList&, PTCollection*, quint64, Completion) override {}
        // Called with the icons that could not come in; each is listed relative to the output
        // folder with its reason, and the list is sorted.
        void presentCorruptImages(const QVector<Unreadable>& files) override
        {
            ++shown;
            for (const Unreadable& file : files)
                listed << file.path.mid(folder.size() + 1) + " | " + file.reason;
            listed.sort();
        }
        void purgeImagesOfItem(PTItem*) override {}
        QString folder;
        QStringList listed;
        int shown = 0;
    };
    // 100000 characters, far past what a name may hold.
    const QString longName(100000, u'n');
    struct Case {
        const char* name;
        int icons;
        // Which icons have their file in the bundle, and which have the long name.
        std::function<bool(int)> present;
        std::function<bool(int)> named;
        QStringList listed;
        // The set's name in the library; none when no set is to come.
        QString set;
        // The file of each icon, and the set's name, as the bundle gives them.
        QString file = QStringLiteral("icon-%1.svg");
        QString bundleSet = {};
    };
    // The half case has 20 icons whose odd-numbered files are absent, so ten are listed and ten
    // come in.
    QStringList halfListed;
    for (int i = 1; i < 20; i += 2)
        halfListed << QStringLiteral("half.pictern/icons/icon-%1.svg | missing from the bundle").arg(i);
    halfListed.sort();
    QStringList allListed;
    // In the all case none of the six files is present: all are listed and no set is made.
    for (int i = 0; i < 6; ++i)
        allListed << QStringLiteral("all.pictern/icons/icon-%1.svg | missing from the bundle").arg(i);
    const QString outside = QStringLiteral("outside.pictern/icons/icon-%1.svg | its file lies outside the bundle's "
                                           "icons folder");
    // long: icon 1's name is too long; outside: the bundle names files in ../outside, which are
    // refused though present; unnamed: a 300-character set name brings the icons into "Untitled
    // Set", and the one listed line names the bundle, not an icon.
    const Case cases[] = {
        {"half", 20, [](int i) { return i % 2 == 0; }, [](int) { return false; }, halfListed, "Set half"},
        {"all", 6, [](int) { return false; }, [](int) { return false; }, allListed, {}},
        {"long", 3, [](int) { return true; }, [](int i) { return i == 1; },
         {"long.pictern/icons/icon-1.svg | its name is longer than the library can use"}, "Set long"},
        {"outside", 2, [](int) { return true; }, [](int) { return false; }, {outside.arg(0), outside.arg(1)}, {},
         "../outside/icon-%1.svg"},
        {"unnamed", 2, [](int) { return true; }, [](int) { return false; },
         {"unnamed.pictern | a set's name is longer than the library can use, so its icons came into a set named "
          "“Untitled Set”"},
         "Untitled Set", "icon-%1.svg", QString(300, u's')},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QVector<QJsonObject> items;
        for (int i = 0; i < test.icons; ++i)
            items << record({{"identifier", QString::number(i)},
                             {"name", test.named(i) ? longName : QStringLiteral("Icon %1").arg(i)},
                             {"file", test.file.arg(i)},
                             {"parent", "S"}});
        const QString setName = test.bundleSet.isEmpty() ? QStringLiteral("Set %1").arg(test.name) : test.bundleSet;
        const QString bundle = writeBundle(test.name, gzipped(QJsonObject{
            {"sets", section({record({{"identifier", "S"}, {"name", setName}})})},
            {"items", section(items)},
        }));
        for (int i = 0; i < test.icons; ++i) {
            if (test.present(i)) {
                ASSERT_TRUE(QFile::copy(themeIcon(), QDir(bundle).filePath(QStringLiteral("icons/icon-%1.svg").arg(i))));
            }
        }
        auto issues = std::make_shared<Issues>();
        // The output folder, so listed paths begin at the bundle's folder.
        issues->folder = out.path();
        PTReplacementImport::install(issues);
        bool done = false;
        PTTernImporter::importRorevAtURLs({bundle}, [&] { done = true; });
        ASSERT_TRUE(runMainQueueUntil([&] { return done; }));
        PTReplacementImport::install(nullptr);

        // The issues are presented exactly once per bundle, after it has been read.
        EXPECT_EQ(issues->shown, 1);
        EXPECT_EQ(issues->listed, test.listed);
        PTCollection* set = nullptr;
        for (PTCollection* candidate : all<PTCollection>())
            set = candidate->name() == test.set || candidate->name() == setName ? candidate : set;
        if (test.set.isEmpty()) {
            EXPECT_EQ(set, nullptr) << "an empty set came in";
            continue;
        }
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->name(), test.set);
        // Icons that came = icons minus listed lines: half gives 20 − 10 = 10 and long 3 − 1 = 2;
        // for unnamed the listed line is the set's, so all 2 count.
        EXPECT_EQ(set->items().size(), test.icons - (test.bundleSet.isEmpty() ? test.listed.size() : 0));
    }
}

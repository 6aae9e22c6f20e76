/*
 * Exercises PTTernExporter through the BundleTest fixture: each test builds groups, sets, items
 * and licences, saves, exports to a .pictern folder, then reads the bundle's META back as JSON and
 * lists its icons folder. The tests pin down the record format, which records get a parent link,
 * how clashing icon file names are renamed with a counter, the sheet titles and alerts the fake
 * shell records, and which target paths the exporter keeps, renames or refuses. Two tests bound
 * cost and failure: processor time for thousands of icons of one name, and a filled scratch disk
 * while the index is written.
 */
#include "BundleTestSupport.h"

#include "ScratchMount.h"

#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "library/bundle/PTTernExporter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <sys/resource.h>

using namespace pt::test;

namespace {

// Fails the test unless the section holds exactly one record, and answers an empty object when it
// holds none so the caller's later checks still run.
QJsonObject onlyRecord(const QJsonObject& section)
{
    EXPECT_EQ(section.size(), 1);
    return section.isEmpty() ? QJsonObject() : section.begin()->toObject();
}

// Sections are keyed by identifier, so a record is found by scanning for its name; with duplicate
// names the first in key order wins, and a miss fails the test and answers an empty object.
QJsonObject recordNamed(const QJsonObject& section, const QString& name)
{
    for (const QJsonValue& record : section) {
        if (record.toObject().value(QStringLiteral("name")).toString() == name)
            return record.toObject();
    }
    ADD_FAILURE() << "no record " << name.toStdString();
    return {};
}

// Processor time the process has spent so far, all its threads together.
double processorSeconds()
{
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    // User and system time are summed, whole seconds and microseconds apart: 1 s 500000 µs of user
    // plus 0 s 700000 µs of system gives 1 + 1.2 = 2.2 seconds.
    return double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
           double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

} // namespace

TEST_F(BundleTest, SetExportedAloneWritesTheExactFormat)
{
    // The set sits in a group, yet exporting the set alone writes an empty groups section and no
    // parent for the set.
    PTGroup* group = makeGroup(QStringLiteral("Outer"), nullptr);
    PTCollection* set = makeSet(QStringLiteral("Arrows"));
    set->setGroup(group);
    // Whitespace-only text counts as none: the set record carries no description key.
    set->setInformativeText(QStringLiteral("  \n"));
    PTLicence* licence = makeLicence(QStringLiteral("MIT"));
    set->setLicence(licence);
    PTItem* upper = makeItem(set, QStringLiteral("Left"), QStringLiteral("Arrow.svg"));
    upper->setTagsString(QStringLiteral("left,arrow"));
    upper->setInformativeText(QStringLiteral("points left"));
    upper->setLicence(licence);
    // Arrow.svg and arrow.SVG differ only in case; the export writes file names in lower case, so
    // one copy keeps arrow.svg and the other becomes arrow.1.svg.
    makeItem(set, QStringLiteral("Right"), QStringLiteral("arrow.SVG"));
    saveAndWait();

    const QString bundle = out.filePath(QStringLiteral("Arrows.pictern"));
    exportAndWait(set, bundle);

    QFile meta(QDir(bundle).filePath(QStringLiteral("META")));
    ASSERT_TRUE(meta.open(QIODevice::ReadOnly));
    // The first two bytes are compared with the gzip signature before readMeta parses the file.
    EXPECT_EQ(meta.read(2), QByteArray("\x1f\x8b"));
    const QJsonObject root = readMeta(bundle);
    QStringList keys = root.keys();
    keys.sort();
    // All five sections are written even when one is empty, as groups is here.
    EXPECT_EQ(keys, QStringList({"groups", "items", "licences", "meta", "sets"}));
    EXPECT_EQ(root.value("meta")["version"].toDouble(), 2.0);
    EXPECT_TRUE(root.value("meta")["build"].toObject().contains("version"));
    // The date must match the fixed layout year-month-day hour:minute:second, with no time zone or
    // fraction.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(root.value("meta")["date"].toString()).hasMatch());
    EXPECT_TRUE(root.value("groups").toObject().isEmpty());

    const QJsonObject setRecord = onlyRecord(root.value("sets").toObject());
    // Set identifiers are upper-case hex in 8-4-4-4-12 groups, and the set's key in its section is
    // that same identifier.
    const QRegularExpression uuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const QString setID = setRecord.value("identifier").toString();
    EXPECT_TRUE(uuid.match(setID).hasMatch()) << setID.toStdString();
    EXPECT_EQ(root.value("sets").toObject().keys(), QStringList{setID});
    EXPECT_FALSE(setRecord.contains("parent"));
    EXPECT_FALSE(setRecord.contains("description"));
    EXPECT_EQ(setRecord.value("name").toString(), "Arrows");

    const QJsonObject licenceRecord = onlyRecord(root.value("licences").toObject());
    EXPECT_EQ(setRecord.value("licence").toString(), licenceRecord.value("identifier").toString());
    // A licence without url or text still writes both keys as empty strings, whereas the item
    // below without tags or date leaves those keys out.
    EXPECT_EQ(licenceRecord.value("url"), QJsonValue(""));
    EXPECT_EQ(licenceRecord.value("text"), QJsonValue(""));

    const QJsonObject items = root.value("items").toObject();
    ASSERT_EQ(items.size(), 2);
    const QJsonObject left = recordNamed(items, "Left");
    const QJsonObject right = recordNamed(items, "Right");
    EXPECT_EQ(left.value("parent").toString(), setID);
    EXPECT_EQ(left.value("tags").toString(), "left,arrow");
    EXPECT_EQ(left.value("description").toString(), "points left");
    EXPECT_EQ(left.value("licence").toString(), licenceRecord.value("identifier").toString());
    // An item with no licence gets an empty licence string and an empty unicode string rather than
    // no key.
    EXPECT_EQ(right.value("licence"), QJsonValue(""));
    EXPECT_EQ(right.value("unicode"), QJsonValue(""));
    EXPECT_FALSE(right.contains("tags"));
    EXPECT_FALSE(right.contains("date"));
    QStringList files{left.value("file").toString(), right.value("file").toString()};
    files.sort();
    EXPECT_EQ(files, QStringList({"arrow.1.svg", "arrow.svg"}));
    // The icons folder holds exactly the files the records name, nothing more.
    QStringList onDisk = QDir(QDir(bundle).filePath("icons")).entryList(QDir::Files);
    EXPECT_EQ(onDisk, files);
}

TEST_F(BundleTest, GroupExportLinksChildrenButNotTheRoot)
{
    // Outer has a parent of its own, Above, which is not exported, so Outer's record carries no
    // parent.
    PTGroup* outer = makeGroup(QStringLiteral("Outer"), makeGroup(QStringLiteral("Above"), nullptr));
    PTGroup* inner = makeGroup(QStringLiteral("Inner"), outer);
    inner->setInformativeText(QStringLiteral("nested"));
    PTCollection* empty = makeSet(QStringLiteral("Empty"));
    empty->setGroup(inner);
    PTCollection* missing = makeSet(QStringLiteral("Missing file"));
    missing->setGroup(outer);
    PTItem* gone = makeItem(missing, QStringLiteral("Gone"), QStringLiteral("gone.svg"));
    gone->setLicence(makeLicence(QStringLiteral("Kept")));
    saveAndWait();
    // The file is deleted after saving, so the export finds no file to copy for Gone.
    QFile::remove(gone->fileURL().toLocalFile());

    const QString bundle = out.filePath(QStringLiteral("Outer.pictern"));
    exportAndWait(outer, bundle);
    const QJsonObject root = readMeta(bundle);
    const QJsonObject groups = root.value("groups").toObject();
    // Only Outer and Inner are written; Above lies outside the exported tree.
    ASSERT_EQ(groups.size(), 2);
    const QJsonObject outerRecord = recordNamed(groups, "Outer");
    EXPECT_FALSE(outerRecord.contains("parent"));
    EXPECT_EQ(recordNamed(groups, "Inner").value("parent").toString(), outerRecord.value("identifier").toString());
    EXPECT_EQ(recordNamed(groups, "Inner").value("description").toString(), "nested");
    const QJsonObject sets = root.value("sets").toObject();
    EXPECT_EQ(recordNamed(sets, "Empty").value("parent").toString(),
              recordNamed(groups, "Inner").value("identifier").toString());
    // An item whose file could not be copied is left out; its licence is still written.
    EXPECT_TRUE(root.value("items").toObject().isEmpty());
    EXPECT_EQ(onlyRecord(root.value("licences").toObject()).value("name").toString(), "Kept");
    // The finished bundle is revealed once through the fake shell.
    EXPECT_EQ(shell->revealed, QStringList{bundle});
}

TEST_F(BundleTest, ConcurrentSetsNeverShareAFileName)
{
    PTGroup* group = makeGroup(QStringLiteral("Many"), nullptr);
    for (int i = 0; i < 20; ++i) {
        PTCollection* set = makeSet(QStringLiteral("Set %1").arg(i));
        set->setGroup(group);
        // All twenty items ask for Icon.svg and alternate between two source icons, so each
        // written name must lead back to the right bytes.
        makeItem(set, QStringLiteral("Icon %1").arg(i), QStringLiteral("Icon.svg"), themeIcon(i % 2 ? "go-next" : "go-previous"));
    }
    saveAndWait();
    const QString bundle = out.filePath(QStringLiteral("Many.pictern"));
    exportAndWait(group, bundle);

    const QJsonObject items = readMeta(bundle).value("items").toObject();
    ASSERT_EQ(items.size(), 20);
    QSet<QString> files;
    for (const QJsonValue& record : items) {
        const QString file = record.toObject().value("file").toString();
        files.insert(file);
        // The item's number is the second word of its name; its parity tells which source icon it
        // was made from.
        const int number = record.toObject().value("name").toString().section(' ', 1).toInt();
        QFile copy(QDir(bundle).filePath("icons/" + file));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        QFile source(themeIcon(number % 2 ? "go-next" : "go-previous"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), source.readAll()) << file.toStdString();
    }
    EXPECT_EQ(files.size(), 20);
    // Names run from the plain icon.svg to icon.19.svg: lower-cased, with a counter added for each
    // clash.
    EXPECT_TRUE(files.contains("icon.svg"));
    EXPECT_TRUE(files.contains("icon.19.svg"));
}

// Thousands of icons of one file name export under names of their own, the plain name and then a count on from it,
// in about the processor time of as many different names (a second or two): each copy costs a lookup or two, not
// one per name taken before it (a minute for these). The bound is on the processor time the export took, far from
// both.
TEST_F(BundleTest, IconsOfOneNameExportInLinearTime)
{
    constexpr int Icons = 8000;
    constexpr double CpuSeconds = 20;
    PTCollection* set = makeSet(QStringLiteral("Same"));
    makeItem(set, QStringLiteral("ok"), QStringLiteral("ok.svg"));
    // The remaining items are inserted bare with the same file name in the same set, so all 8000
    // name the one file makeItem wrote.
    for (int i = 1; i < Icons; ++i) {
        PTItem* item = PTItem::insert(context());
        item->setName(QStringLiteral("ok"));
        item->setNewFileName(QStringLiteral("ok.svg"));
        item->setType(PTItem::SVG);
        item->setCollection(set);
    }
    saveAndWait();
    const QString bundle = out.filePath(QStringLiteral("Same.pictern"));
    // Only the export is timed, not building or saving the items.
    const double before = processorSeconds();
    exportAndWait(set, bundle);
    EXPECT_LT(processorSeconds() - before, CpuSeconds);
    // Expected: ok.svg, then ok.1.svg to ok.7999.svg, sorted as strings so that ok.10.svg comes
    // before ok.2.svg.
    QStringList expected{"ok.svg"};
    for (int n = 1; n < Icons; ++n)
        expected << QStringLiteral("ok.%1.svg").arg(n);
    expected.sort();
    QStringList files;
    for (const QJsonValue& record : readMeta(bundle).value("items").toObject())
        files << record.toObject().value("file").toString();
    files.sort();
    EXPECT_EQ(files, expected);
    QStringList copied = QDir(QDir(bundle).filePath("icons")).entryList(QDir::Files);
    copied.sort();
    EXPECT_EQ(copied, expected);
}

TEST_F(BundleTest, ExportFromThePanelForcesTheExtensionAndReportsProgress)
{
    PTCollection* set = makeSet(QStringLiteral("Panel Set"));
    makeItem(set, QStringLiteral("One"), QStringLiteral("one.svg"));
    saveAndWait();
    // The fake save panel answers a .zip name; the exporter swaps the extension, so the bundle
    // lands at Chosen.pictern.
    shell->panelAnswer = out.filePath(QStringLiteral("Chosen.zip"));
    PTTernExporter::exportManagedObject(set);
    const QString bundle = out.filePath(QStringLiteral("Chosen.pictern"));
    // The export runs asynchronously; the main queue is pumped until the progress sheet records
    // the end of its session.
    ASSERT_TRUE(runMainQueueUntil([&] { return !shell->sheets.isEmpty() && shell->sheets[0]->sessionEnded; }));
    EXPECT_EQ(shell->sheets[0]->titles, QStringList({"Exporting Tern, please wait...", "Export Complete"}));
    EXPECT_TRUE(QFile::exists(QDir(bundle).filePath("META")));
    EXPECT_EQ(shell->revealed, QStringList{bundle});
}

TEST_F(BundleTest, OnlyAConfirmedPathIsReplacedAndNeverOneHoldingTheLibrary)
{
    const QString existing = out.filePath(QStringLiteral("Taken.pictern"));
    QDir().mkpath(existing);
    // Chosen as "Taken.svg": the forced name was never shown to the user.
    EXPECT_EQ(PTTernExporter::bundlePathForPath(out.filePath("Taken.svg"), out.filePath("Taken.svg")),
              out.filePath("Taken 2.pictern"));
    // A path the user confirmed is kept as it is, even though a folder already exists there.
    EXPECT_EQ(PTTernExporter::bundlePathForPath(existing, existing), existing);
    // With no confirmed path, the extension is added to a free name.
    EXPECT_EQ(PTTernExporter::bundlePathForPath(out.filePath("Free"), {}), out.filePath("Free.pictern"));

    PTCollection* set = makeSet(QStringLiteral("Set"));
    saveAndWait();
    const QString store = PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath();
    // Exporting onto the library folder or onto the fixture's dir must not replace them: the store
    // file survives and no icons folder appears inside the library.
    exportAndWait(set, libraryPath());
    exportAndWait(set, dir.path());
    EXPECT_TRUE(QFile::exists(store));
    EXPECT_FALSE(QDir(libraryPath()).exists("icons"));

    // A library created inside Holder.pictern makes that path one holding the library, so even
    // when confirmed it is renamed to Holder 2.pictern.
    const QString holder = out.filePath(QStringLiteral("Holder.pictern"));
    PTLibraryController::setCurrentLibrary(
        PTLibraryController::initWithCreatingLibraryAtPath(QDir(holder).filePath("Inner.ptlibrary")));
    EXPECT_EQ(PTTernExporter::bundlePathForPath(holder, holder), out.filePath("Holder 2.pictern"));
}

TEST_F(BundleTest, LongNamesFitAndAMissingFileMakesTheExportIncomplete)
{
    PTGroup* group = makeGroup(QStringLiteral("Long"), nullptr);
    // The longest name a file may have, twice: the second copy needs a counter.
    const QString longest = QString(251, u'a') + QStringLiteral(".svg");
    for (int i = 0; i < 2; ++i) {
        PTCollection* set = makeSet(QStringLiteral("Set %1").arg(i));
        set->setGroup(group);
        makeItem(set, QStringLiteral("Icon %1").arg(i), longest, themeIcon(i ? "go-next" : "go-previous"));
    }
    PTCollection* broken = makeSet(QStringLiteral("Broken"));
    broken->setGroup(group);
    // Broken's only file is removed before saving, which turns the outcome into Export Incomplete
    // with a single alert.
    ASSERT_TRUE(QFile::remove(makeItem(broken, QStringLiteral("Gone"), QStringLiteral("gone.svg"))->fileURL().toLocalFile()));
    saveAndWait();

    // The given path has no extension; the bundle is written as Long.pictern.
    PTTernExporter::exportManagedObjectToPath(group, out.filePath(QStringLiteral("Long")));
    ASSERT_TRUE(runMainQueueUntil([&] { return !shell->sheets.isEmpty() && shell->sheets[0]->sessionEnded; }));
    EXPECT_EQ(shell->sheets[0]->titles, QStringList({"Exporting Tern, please wait...", "Export Incomplete"}));
    EXPECT_EQ(shell->alerts.size(), 1);

    const QString bundle = out.filePath(QStringLiteral("Long.pictern"));
    const QJsonObject items = readMeta(bundle).value("items").toObject();
    ASSERT_EQ(items.size(), 2);
    QSet<QString> files;
    for (const QJsonValue& record : items) {
        const QString file = record.toObject().value("file").toString();
        // Both names must fit in 255 UTF-8 bytes; the first is exactly 251 + 4 = 255, so the copy
        // that needs a counter cannot simply grow to 257 bytes and must be shortened.
        EXPECT_LE(file.toUtf8().size(), 255);
        EXPECT_TRUE(QFile::exists(QDir(bundle).filePath("icons/" + file))) << file.toStdString();
        files.insert(file);
    }
    EXPECT_EQ(files.size(), 2);
}

TEST_F(BundleTest, AnExportThatCannotWriteTheBundleSaysItFailed)
{
    PTCollection* set = makeSet(QStringLiteral("Nowhere"));
    saveAndWait();
    // A plain file where the bundle's folder would go: nothing can be written below it.
    QFile blocker(out.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Bundle lies below the plain file blocker, so its folder cannot be created: the sheet says
    // Export Failed, one alert is shown and nothing is revealed.
    PTTernExporter::exportManagedObjectToPath(set, out.filePath(QStringLiteral("blocker/Bundle")));
    ASSERT_TRUE(runMainQueueUntil([&] { return !shell->sheets.isEmpty() && shell->sheets[0]->sessionEnded; }));
    EXPECT_EQ(shell->sheets[0]->titles, QStringList({"Exporting Tern, please wait...", "Export Failed"}));
    EXPECT_EQ(shell->alerts.size(), 1);
    EXPECT_TRUE(shell->revealed.isEmpty());
}

// A full disk while the bundle's index is written is a failed export, said as such, and leaves no index: a bundle
// whose META is empty or missing cannot be imported.
TEST_F(BundleTest, AFullDiskFailsTheExportAndLeavesNoIndex)
{
    PTCollection* set = makeSet(QStringLiteral("Full"));
    saveAndWait();
    const QString disk = out.filePath(QStringLiteral("disk"));
    // A scratch disk of 256 KiB is set up at disk; where that is not possible the test is skipped
    // with the reason.
    const pt::test::ScratchMount mount = pt::test::ScratchMount::smallDisk(disk, 256 * 1024);
    if (!mount.ok())
        GTEST_SKIP() << mount.error().toStdString();
    // The disk is filled before the export so that writing into it fails.
    mount.fillUp();

    PTTernExporter::exportManagedObjectToPath(set, QDir(disk).filePath(QStringLiteral("Bundle")));
    ASSERT_TRUE(runMainQueueUntil([&] { return !shell->sheets.isEmpty() && shell->sheets[0]->sessionEnded; }));
    EXPECT_EQ(shell->sheets[0]->titles, QStringList({"Exporting Tern, please wait...", "Export Failed"}));
    ASSERT_EQ(shell->alerts.size(), 1);
    // The alert must carry the system's message for ENOSPC, as strerror gives it in the local
    // encoding.
    EXPECT_TRUE(shell->alerts[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << shell->alerts[0].toStdString();
    const QDir bundle(QDir(disk).filePath(QStringLiteral("Bundle.pictern")));
    EXPECT_FALSE(bundle.exists(PTTernExporter::MetaFile));
    // No leftover hidden file whose name starts with .META may remain either.
    EXPECT_EQ(bundle.entryList({QStringLiteral(".META*")}, QDir::Files | QDir::Hidden), QStringList());
}

#include "ImportTestSupport.h"

#include "FakeBrowserSeams.h"
#include "ScratchMount.h"
#include "TestSupport.h"
#include "foundation/SystemError.h"
#include "library/PTLibraryController.h"
#include "library/controllers/PTTagController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "platform/store/StoreError.h"
#include "svg/PTSVG.h"
#include "transfer/import/PTImportLeftOut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSize>

#include <algorithm>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/xattr.h>

using namespace pt::test;

namespace {

QStringList itemNames(const QVector<PTItem*>& items)
{
    QStringList names;
    for (PTItem* item : items)
        names << item->name();
    names.sort();
    return names;
}

// "Set@Group:items" for each set, "Group@Parent" for each group, sorted.
QStringList describe(const PTImporter2::Result& result)
{
    QStringList lines;
    for (PTCollection* set : result.sets)
        lines << QStringLiteral("%1@%2:%3").arg(set->name(), set->group() ? set->group()->name() : "-").arg(set->items().size());
    for (PTGroup* group : result.groups)
        lines << QStringLiteral("%1@%2").arg(group->name(), group->group() ? group->group()->name() : "-");
    lines.sort();
    return lines;
}

QStringList importTemporaryFolders()
{
    return QDir::temp().entryList({"pictern-import-*"}, QDir::AllEntries | QDir::Hidden);
}

} // namespace

class Importer : public ImportTest {};

TEST_F(Importer, FoldersAgainstOptionsAndTargets)
{
    source("Brand Icons/a.svg");
    source("Brand Icons/b.svg");
    source("Brand Icons/sub-one/c.svg");
    source("Brand Icons/sub-two/d.svg");
    source("Brand Icons/sub-two/deeper/e.svg");
    source("loose/x.svg");
    const QString folder = sourcePath("Brand Icons");
    const QString loose = sourcePath("loose/x.svg");
    struct Case {
        const char* label;
        bool groupTarget;
        QStringList paths;
        PTImportOptions options;
        int items;
        QStringList made;
    };
    const std::vector<Case> cases{
        {"descend, no groups", false, {folder}, 0x143DC, 5, {}},
        {"one folder, no descent", false, {folder}, 0x143DC & ~0x4, 2, {}},
        {"several paths, no descent", false, {folder, loose}, 0x143DC & ~0x4, 1, {}},
        // The folder brings its own files: named beside it, or twice, they still come once.
        {"a folder and files within it", false, {folder, sourcePath("Brand Icons/a.svg"), folder,
                                                 sourcePath("Brand Icons/sub-two/deeper/e.svg")}, 0x143DC, 5, {}},
        // The top-level folder never becomes a set of its own: its files go into the target.
        {"set target, 0x6",
         false,
         {folder},
         0x143DE,
         5,
         {"Brand Icons@-", "Deeper@Sub Two:1", "Sub One@Brand Icons:1", "Sub Two@Brand Icons", "Sub Two@Brand Icons:1"}},
        {"group target, 0x6",
         true,
         {folder},
         0x143DE,
         5,
         {"Brand Icons@Target", "Brand Icons@Target:2", "Deeper@Sub Two:1", "Sub One@Brand Icons:1",
          "Sub Two@Brand Icons", "Sub Two@Brand Icons:1"}},
        {"group target, loose files", true, {loose}, 0x143DE, 0, {}},
        {"group target, two folders, 0x6",
         true,
         {sourcePath("Brand Icons/sub-one"), sourcePath("loose")},
         0x143DE,
         2,
         {"Loose@Target:1", "Sub One@Target:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        pt::store::ManagedObject* target = c.groupTarget ? static_cast<pt::store::ManagedObject*>(makeGroup("Target"))
                                                     : makeSet("Target");
        saveAndWait();
        const PTImporter2::Result result = importAndWait(target, c.paths, c.options);
        EXPECT_EQ(result.items.size(), c.items);
        EXPECT_EQ(describe(result), c.made);
        EXPECT_TRUE(result.rejected.isEmpty());
        qint64 made = 0;
        for (PTCollection* set : result.sets)
            made += set->items().size();
        if (PTCollection* set = PTCollection::from(target)) {
            EXPECT_EQ(set->items().size() + made, c.items);
        }
    }
}

TEST_F(Importer, SameNamesGetTheirOwnFiles)
{
    PTCollection* set = makeSet("Arrows");
    source("one/Arrow Left.svg");
    source("two/Arrow Left.svg");
    ASSERT_TRUE(run("png2icns", {sourcePath("one/icon.icns"), writePng(sourcePath("p/16.png"), QSize(16, 16))}));
    ASSERT_TRUE(run("png2icns", {sourcePath("two/icon.icns"), writePng(sourcePath("p/32.png"), QSize(32, 32))}));
    saveAndWait();
    const PTImporter2::Result result =
        importAndWait(set, {sourcePath("one"), sourcePath("two")}, 0x143DC | PTImportOption::ExpandICNS);
    QStringList fileNames;
    QSet<QString> files;
    for (PTItem* item : result.items) {
        const QString file = item->fileURL().toLocalFile();
        EXPECT_TRUE(QFileInfo(file).isFile() && !QFileInfo(file).isSymLink()) << file.toStdString();
        files.insert(file);
        if (item->type() == PTItem::SVG)
            fileNames << item->newFileName();
    }
    EXPECT_EQ(files.size(), result.items.size());
    fileNames.sort();
    EXPECT_EQ(fileNames, (QStringList{"arrow-left.1.svg", "arrow-left.svg"}));
    EXPECT_EQ(itemNames(result.items), (QStringList{"Arrow Left", "Arrow Left", "Icon", "Icon", "Icon 16x16", "Icon 32x32"}));
    EXPECT_TRUE(importTemporaryFolders().isEmpty());
}

// Batches of several naming turns each, from folders side by side, meet on one file name: every copy gets a name of
// its own, counted on without a gap, and no name is left behind without its icon.
TEST_F(Importer, BatchesMeetingOnOneNameCountOnTogether)
{
    PTCollection* set = makeSet("Arrows");
    constexpr int Folders = 3;
    const int perFolder = int(PTImporter2::CopiesPerNamingTurn) + 8;
    const QString letters = QStringLiteral("абвгдежзиклмнопрстуфхцчшщэюя");
    QStringList folders;
    for (int f = 0; f < Folders; ++f) {
        folders << sourcePath(QStringLiteral("folder-%1").arg(f));
        // Names that differ only in letters a file name leaves out, so that all ask for one copy name.
        for (int i = 0; i < perFolder; ++i)
            source(QStringLiteral("folder-%1/arrow %2%3.svg").arg(f).arg(letters[i / letters.size()], letters[i % letters.size()]));
    }
    saveAndWait();
    const PTImporter2::Result result = importAndWait(set, folders, PTDefaultImportOptions());
    EXPECT_TRUE(result.rejected.isEmpty());
    ASSERT_EQ(result.items.size(), Folders * perFolder);
    QStringList fileNames;
    for (PTItem* item : result.items)
        fileNames << item->newFileName();
    fileNames.sort();
    // The plain name is the shortest; the others count on from it.
    const QString plain = *std::min_element(fileNames.begin(), fileNames.end(),
                                            [](const QString& a, const QString& b) { return a.size() < b.size(); });
    ASSERT_TRUE(plain.endsWith(".svg"));
    QStringList expected{plain};
    for (int n = 1; n < Folders * perFolder; ++n)
        expected << QStringLiteral("%1.%2.svg").arg(plain.chopped(4)).arg(n);
    expected.sort();
    EXPECT_EQ(fileNames.join(' ').toStdString(), expected.join(' ').toStdString());
    QStringList inFolder = QDir(set->formattedDirectory()).entryList(QDir::Files);
    inFolder.sort();
    EXPECT_EQ(inFolder.join(' ').toStdString(), expected.join(' ').toStdString());
}

// Two imports into one set at once, of folders whose files all ask for one name: every icon gets a file of its own
// holding its own picture, and the files of each folder, named in one turn, take a run of names that no other turn
// cuts into, from this import or the other: importers name their files one turn at a time.
TEST_F(Importer, ImportsIntoOneSetAtOnceNameTheirFilesATurnAtATime)
{
    PTCollection* set = makeSet("Shared");
    constexpr int Imports = 2;
    constexpr int FoldersEach = 8;
    const int perFolder = int(PTImporter2::CopiesPerNamingTurn);
    const QString letters = QStringLiteral("абвгдежзиклмнопрстуфхцчшщэюя");
    QVector<QStringList> folders(Imports);
    for (int i = 0; i < Imports; ++i) {
        for (int f = 0; f < FoldersEach; ++f) {
            const QString folder = QStringLiteral("import-%1/folder-%2").arg(i).arg(f);
            folders[i] << sourcePath(folder);
            for (int k = 0; k < perFolder; ++k)
                source(QStringLiteral("%1/ok %2%3.svg").arg(folder).arg(letters[k / letters.size()], letters[k % letters.size()]),
                       QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                                      R"(<path d="M0 0h24v24z"/><!--%1 %2--></svg>)").arg(folder).arg(k).toUtf8());
        }
    }
    saveAndWait();
    std::vector<std::shared_ptr<PTImporter2>> importers;
    QVector<PTItem*> items;
    int done = 0;
    for (const QStringList& paths : std::as_const(folders)) {
        importers.push_back(PTImporter2::create(set, paths, PTDefaultImportOptions()));
        importers.back()->setCompletionHandler([&](const PTImporter2::Result& result) {
            EXPECT_TRUE(result.rejected.isEmpty());
            items += result.items;
            ++done;
        });
    }
    for (const auto& each : importers)
        each->begin();
    ASSERT_TRUE(runMainQueueUntil([&] { return done == Imports; }));
    saveAndWait();
    ASSERT_EQ(items.size(), Imports * FoldersEach * perFolder);
    // The number in each file's name ("ok-.svg" counts as 0, "ok-.7.svg" as 7), by the source its bytes came from.
    QMap<QString, QList<int>> numbersByFolder;
    QSet<QString> sourcesSeen;
    for (PTItem* item : std::as_const(items)) {
        QFile file(item->fileURL().toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const qsizetype start = bytes.indexOf("<!--") + 4;
        const QStringList marker = QString::fromUtf8(bytes.mid(start, bytes.indexOf("-->") - start)).split(u' ');
        ASSERT_EQ(marker.size(), 2);
        sourcesSeen.insert(marker.join(u' '));
        const QStringList parts = item->newFileName().split(u'.');
        numbersByFolder[marker[0]] << (parts.size() == 3 ? parts[1].toInt() : 0);
    }
    EXPECT_EQ(sourcesSeen.size(), items.size()) << "a file holds another icon's picture";
    EXPECT_EQ(QDir(set->formattedDirectory()).entryList(QDir::Files).size(), items.size());
    for (auto it = numbersByFolder.begin(); it != numbersByFolder.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        QList<int>& numbers = it.value();
        std::sort(numbers.begin(), numbers.end());
        ASSERT_EQ(numbers.size(), perFolder);
        EXPECT_EQ(numbers.last() - numbers.first(), perFolder - 1) << "another turn took names inside this one's";
    }
}

// An ICNS file of one element of the type, holding the PNG.
QByteArray icnsWith(const QByteArray& type, const QString& png)
{
    QFile file(png);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const auto bigEndian = [](quint32 value) {
        const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        return QByteArray(bytes, 4);
    };
    const QByteArray element = type + bigEndian(quint32(8 + data.size())) + data;
    return "icns" + bigEndian(quint32(8 + element.size())) + element;
}

TEST_F(Importer, Expansions)
{
    ASSERT_TRUE(run("icotool", {"-c", "-o", sourcePath("tool.ico"), writePng(sourcePath("p/16.png"), QSize(16, 16)),
                                writePng(sourcePath("p/32.png"), QSize(32, 32))}));
    ASSERT_TRUE(run("png2icns", {sourcePath("icon.icns"), sourcePath("p/16.png")}));
    // A 32-pixel image standing for 16 points at twice the density.
    source("retina/icon.icns", icnsWith("ic11", sourcePath("p/32.png")));
    // A web sprite: symbols in a sheet without a size of its own.
    source("web/sprite.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" style="display: none">
  <symbol id="icon-home" viewBox="0 0 24 24"><path d="M3 12 12 3l9 9v9H3z"/></symbol>
  <symbol id="icon-star" viewBox="0 0 32 32"><path d="M16 2l4 10h10l-8 6 3 10-9-6-9 6 3-10-8-6h10z"/></symbol>
  <symbol id="icon-wide" viewBox="0 0 48 16"><rect width="48" height="16"/></symbol>
</svg>)svg");
    struct Case {
        const char* label;
        QString path;
        PTImportOptions options;
        std::function<void(const PTImporter2::Result&)> check;
    };
    const std::vector<Case> cases{
        {"icon font with the shipped mapping", "/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.ttf", 0x143DC,
         [](const PTImporter2::Result& result) {
             EXPECT_GT(result.items.size(), 600);
             const auto glass = std::find_if(result.items.begin(), result.items.end(),
                                             [](PTItem* item) { return item->unicode() == "f000"; });
             ASSERT_NE(glass, result.items.end());
             EXPECT_EQ((*glass)->name(), "Glass");
             EXPECT_EQ((*glass)->type(), PTItem::SVG);
             EXPECT_TRUE((*glass)->tagsString().contains("glass", Qt::CaseInsensitive));
         }},
        {"SVG font", "/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.svg", 0x143DC | 0x800,
         [](const PTImporter2::Result& result) {
             EXPECT_GT(result.items.size(), 600);
             EXPECT_TRUE(itemNames(result.items).contains("Glass"));
         }},
        {"SVG font, sprite sheets off", "/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.svg", 0x143DC,
         [](const PTImporter2::Result& result) { EXPECT_EQ(result.items.size(), 1); }},
        {"symbol sprite sheet", sourcePath("web/sprite.svg"), 0x143DC | 0x800,
         [](const PTImporter2::Result& result) {
             // Each symbol stored in the set's folder as a document of the symbol's size; the sheet, no picture of
             // its own, stays out.
             QStringList parts;
             for (PTItem* item : result.items) {
                 const PTSVG::Result stored = PTSVG::svgWithFile(item->fileURL().toLocalFile(), false);
                 const QSizeF size = stored ? (*stored)->proposedSize() : QSizeF(0, 0);
                 parts << QStringLiteral("%1 %2x%3").arg(item->name()).arg(size.width()).arg(size.height());
             }
             parts.sort();
             EXPECT_EQ(parts, (QStringList{"Icon Home 24x24", "Icon Star 32x32", "Icon Wide 48x16"}));
         }},
        {"symbol sprite sheet, not expanded", sourcePath("web/sprite.svg"), 0x143DC,
         [](const PTImporter2::Result& result) { EXPECT_EQ(itemNames(result.items), QStringList{"Sprite"}); }},
        {"ICO", sourcePath("tool.ico"), 0x143DC | 0x8000,
         [](const PTImporter2::Result& result) {
             EXPECT_EQ(itemNames(result.items), (QStringList{"Tool", "Tool 16x16", "Tool 32x32"}));
         }},
        {"ICNS", sourcePath("icon.icns"), 0x143DC | 0x400,
         [](const PTImporter2::Result& result) {
             QStringList files;
             for (PTItem* item : result.items)
                 files << item->newFileName();
             files.sort();
             EXPECT_EQ(files, (QStringList{"icon-16x16.png", "icon.icns"}));
         }},
        {"ICNS at 2x", sourcePath("retina/icon.icns"), 0x143DC | 0x400,
         [](const PTImporter2::Result& result) {
             QStringList files;
             for (PTItem* item : result.items)
                 files << item->newFileName() + QStringLiteral(":%1").arg(item->width());
             files.sort();
             EXPECT_EQ(files, (QStringList{"icon-16x16@2x.png:32", "icon.icns:32"}));
         }},
        {"ICO, not expanded", sourcePath("tool.ico"), 0x143DC,
         [](const PTImporter2::Result& result) { EXPECT_EQ(itemNames(result.items), QStringList{"Tool"}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PTCollection* set = makeSet(c.label);
        saveAndWait();
        const PTImporter2::Result result = importAndWait(set, {c.path}, c.options);
        EXPECT_TRUE(result.rejected.isEmpty());
        c.check(result);
        for (PTItem* item : result.items)
            ASSERT_TRUE(QFileInfo(item->fileURL().toLocalFile()).isFile());
    }
    EXPECT_TRUE(importTemporaryFolders().isEmpty());
}

TEST_F(Importer, IcnsOfJpeg2000Elements)
{
    // A JPEG 2000 picture in a 128-pixel element, as icon tools store the larger sizes (a JP2 file or a bare
    // codestream), and the same cut short.
    const QString png = writePng(sourcePath("p/128.png"), QSize(128, 128));
    ASSERT_TRUE(run("opj_compress", {"-i", png, "-o", sourcePath("p/128.jp2")}));
    ASSERT_TRUE(run("opj_compress", {"-i", png, "-o", sourcePath("p/128.j2k")}));
    QFile jp2(sourcePath("p/128.jp2"));
    ASSERT_TRUE(jp2.open(QIODevice::ReadOnly));
    source("p/cut.jp2", jp2.read(jp2.size() / 2));
    source("whole/icon.icns", icnsWith("ic07", sourcePath("p/128.jp2")));
    source("bare/codestream.icns", icnsWith("ic07", sourcePath("p/128.j2k")));
    source("cut/icon.icns", icnsWith("ic07", sourcePath("p/cut.jp2")));
    PTCollection* set = makeSet("Pictures");
    saveAndWait();

    const PTImporter2::Result result = importAndWait(
        set, {sourcePath("whole/icon.icns"), sourcePath("bare/codestream.icns"), sourcePath("cut/icon.icns")},
        0x143DC | PTImportOption::ExpandICNS);
    ASSERT_EQ(result.rejected.size(), 1);
    EXPECT_EQ(result.rejected.first().path, sourcePath("cut/icon.icns"));
    EXPECT_TRUE(result.rejected.first().reason.startsWith("not an image"));
    QStringList files;
    for (PTItem* item : result.items) {
        files << item->newFileName();
        if (item->type() == PTItem::PNG) {
            const QImage picture(item->fileURL().toLocalFile());
            EXPECT_EQ(picture.size(), QSize(128, 128));
            EXPECT_EQ(picture.pixel(64, 64), QColor(Qt::blue).rgba());
        }
    }
    files.sort();
    EXPECT_EQ(files, (QStringList{"codestream-128x128.png", "codestream.icns", "icon-128x128.png", "icon.icns"}));
}

TEST_F(Importer, BadInputIsRejectedWithAReason)
{
    PTCollection* set = makeSet("Bad");
    saveAndWait();
    QFile::link(sourcePath("missing.png"), sourcePath("dangling.png"));
    QFile::link(sourcePath("loop-b.svg"), sourcePath("loop-a.svg"));
    QFile::link(sourcePath("loop-a.svg"), sourcePath("loop-b.svg"));
    ASSERT_EQ(mkfifo(sourcePath("pipe.png").toLocal8Bit().constData(), 0600), 0);
    QFile png(writePng(sourcePath("whole.png"), QSize(64, 64)));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    source("truncated.png", png.read(png.size() / 2));
    source("huge.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0", 29));
    source("text.png", "this is text, not an image");
    source("empty.svg", " ");
    // No reader opens these: they must not come in as icons that can never be drawn.
    source("zeros.svg", QByteArray(4096, '\0'));
    QFile huge(sourcePath("huge.svg"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(2) << 30)); // sparse: no disk taken
    huge.close();
    source("fine.svg");
    QFile::link(sourcePath("fine.svg"), sourcePath("link-to-fine.svg"));
    // A file refused is refused again when reached through a link: only valid files are taken on trust.
    QFile::link(sourcePath("zeros.svg"), sourcePath("link-to-zeros.svg"));
    QFile::remove(sourcePath("whole.png"));
    const QStringList sourcesBefore = filesBelow(sources.path());
    EXPECT_TRUE(PTImporter2::isFileValid(sourcePath("fine.svg"), PTImportFileType::SVG));
    EXPECT_FALSE(PTImporter2::isFileValid(sourcePath("text.png"), PTImportFileType::PNG));

    const PTImporter2::Result result = importAndWait(set, {sources.path()}, 0x143DC);
    QStringList reasons;
    for (const PTImporter2::Rejected& rejected : result.rejected)
        reasons << QFileInfo(rejected.path).fileName() + ": " + rejected.reason.section(' ', 0, 1);
    reasons.sort();
    EXPECT_EQ(reasons, (QStringList{"dangling.png: dangling link", "empty.svg: not an", "huge.png: too large",
                                    "huge.svg: too large", "link-to-zeros.svg: not an", "loop-a.svg: link loop",
                                    "loop-b.svg: link loop", "pipe.png: not a", "text.png: not an",
                                    "truncated.png: not an", "zeros.svg: not an"}));
    EXPECT_EQ(itemNames(result.items), (QStringList{"Fine", "Link TO Fine"}));
    // The link brought the bytes of its target, as a file of the library's own.
    for (PTItem* item : result.items) {
        const QFileInfo file(item->fileURL().toLocalFile());
        EXPECT_TRUE(file.isFile() && !file.isSymLink());
        EXPECT_TRUE(file.absoluteFilePath().startsWith(libraryPath()));
    }
    EXPECT_EQ(filesBelow(sources.path()), sourcesBefore);
    EXPECT_TRUE(importTemporaryFolders().isEmpty());
}

// The tags a file manager keeps on a file come with it, through a link as well.
TEST_F(Importer, FileTagsComeWithTheirFiles)
{
    PTCollection* set = makeSet("Tagged");
    saveAndWait();
    source("tagged.svg");
    QFile::link(sourcePath("tagged.svg"), sourcePath("alias.svg"));
    const QByteArray tags = "Red,Blue Sky";
    if (::setxattr(QFile::encodeName(sourcePath("tagged.svg")).constData(), PTTagController::FileTagsAttribute,
                   tags.constData(), tags.size(), 0)
        != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    const PTImporter2::Result result = importAndWait(set, {sources.path()}, 0x143DC);
    ASSERT_EQ(result.items.size(), 2);
    for (PTItem* item : result.items)
        EXPECT_TRUE(item->tagComponents().contains("Red") && item->tagComponents().contains("Blue Sky"))
            << item->name().toStdString();
    // Switched off, they stay behind.
    PTCollection* plain = makeSet("Plain");
    saveAndWait();
    for (PTItem* item : importAndWait(plain, {sources.path()}, 0x143DC & ~PTImportOption::UseFileTags).items)
        EXPECT_FALSE(item->tagComponents().contains("Red")) << item->name().toStdString();
}

TEST_F(Importer, UnreadableFileIsRejected)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    PTCollection* set = makeSet("Unreadable");
    saveAndWait();
    const QString path = writePng(sourcePath("locked.png"), QSize(8, 8));
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    const PTImporter2::Result result = importAndWait(set, {path}, 0x143DC);
    ASSERT_EQ(result.rejected.size(), 1);
    EXPECT_TRUE(result.rejected.first().reason.startsWith("unreadable"));
}

TEST_F(Importer, TargetSetRemovedWhileImporting)
{
    PTCollection* set = makeSet("Going");
    saveAndWait();
    for (int i = 0; i < 3 * PTImporter2::FilesPerBatch; ++i)
        source(QStringLiteral("many/icon-%1.svg").arg(i));
    const QString folder = set->formattedDirectory();
    bool removed = false;
    const PTImporter2::Result result = importAndWait(set, {sourcePath("many")}, 0x143DC, [&](qint64) {
        if (removed)
            return;
        // A removal takes the set's folder with the files copied so far.
        removed = true;
        QDir(folder).removeRecursively();
        context().deleteObject(set);
        saveAndWait();
    });
    ASSERT_TRUE(removed);
    EXPECT_TRUE(result.items.isEmpty());
    EXPECT_EQ(result.rejected.size(), 3 * PTImporter2::FilesPerBatch);
    pt::store::FetchRequest request;
    request.entityName = PTItem::EntityName;
    for (pt::store::ManagedObject* object : context().fetch(request).valueOr({}))
        EXPECT_TRUE(PTItem::from(object)->collection()) << PTItem::from(object)->name().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder) && !QDir(folder).isEmpty());
    EXPECT_EQ(shell->notices.last(), "Nothing Imported | " + PTImporter2::TargetRemovedMessage.arg("set"));
}

// A target removed after it was chosen and before the import began (a delete that ended as the user confirmed the
// add-icons sheet): nothing comes in, and the notice says the target went rather than that the files could not be
// imported.
TEST_F(Importer, TargetRemovedBeforeTheImportBeganIsSaid)
{
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "group" : "set");
        pt::store::ManagedObject* target = group ? static_cast<pt::store::ManagedObject*>(makeGroup("Gone"))
                                                 : makeSet("Gone");
        saveAndWait();
        context().deleteObject(target);
        const PTImporter2::Result result = importAndWait(target, {source(group ? "group.svg" : "set.svg")}, 0x143DC);
        EXPECT_TRUE(result.items.isEmpty());
        EXPECT_EQ(shell->notices.last(),
                  "Nothing Imported | " + PTImporter2::TargetRemovedMessage.arg(group ? "group" : "set"));
    }
}

// An import whose set the store could not keep: every file it would take, in sub-folders too, is listed with the
// store's reason, nothing is made although folders would become groups and sets, and the notice says why.
TEST_F(Importer, ARefusedImportListsEveryFileAndMakesNothing)
{
    const QStringList files = {source("pack/a.svg"), source("pack/sub/b.svg"), source("pack/sub/deeper/c.svg")};
    source("pack/notes.txt", "not an icon");
    const QString full = diskFullSentence(QStringLiteral("import"));
    const struct {
        pt::Error error;
        QString reason;
        QString notice;
    } cases[] = {
        {pt::Error::withDescription(pt::store::StoreErrorDomain, pt::store::StoreDiskFull, "The disk is full", {}),
         full, "Nothing Imported | " + full},
        {pt::Error::withDescription(pt::store::StoreErrorDomain, pt::store::StoreReadOnly, "The Library is read-only", {}),
         "not stored: The Library is read-only", "Nothing Imported | " + PTImporter2::NothingMessage},
    };
    ASSERT_EQ(context().count({PTCollection::EntityName}).valueOr(-1), 0);
    // Made and taken away again would still have shown for a moment.
    QVector<pt::store::ObjectID> stored;
    const pt::store::ObservationToken merges =
        context().onDidMerge([&](const pt::store::DidSave& saved) { stored += saved.inserted; });
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.reason.toStdString());
        PTImporter2::Result result;
        bool done = false;
        importer = PTImporter2::create(nullptr, {sourcePath("pack")}, 0x143DE);
        importer->refuse(refused.error);
        importer->setCompletionHandler([&](const PTImporter2::Result& r) {
            result = r;
            done = true;
        });
        importer->begin();
        ASSERT_TRUE(runMainQueueUntil([&] { return done; }));
        EXPECT_EQ(describe(result), QStringList());
        EXPECT_TRUE(result.items.isEmpty());
        EXPECT_EQ(stored.size(), 0);
        QStringList listed;
        for (const PTImporter2::Rejected& rejected : result.rejected) {
            listed << rejected.path;
            EXPECT_EQ(rejected.reason, refused.reason) << rejected.path.toStdString();
        }
        listed.sort();
        EXPECT_EQ(listed, files);
        EXPECT_EQ(shell->notices.last(), refused.notice);
        EXPECT_EQ(filesBelow(QDir(libraryPath()).filePath(PTLibraryController::SetsFolderName)), QStringList());
    }
}

// A quit asked while an import runs waits for it: the import holds the quit from its start to its completion.
TEST_F(Importer, AnImportHoldsTheQuitUntilItHasEnded)
{
    PTCollection* set = makeSet("Held");
    saveAndWait();
    int heldWhileImporting = 0;
    const PTImporter2::Result result =
        importAndWait(set, {source("go.svg")}, 0x143DC, [&](qint64) { heldWhileImporting = shell->holds; });
    EXPECT_EQ(result.items.size(), 1);
    EXPECT_EQ(heldWhileImporting, 1);
    EXPECT_EQ(shell->holds, 0);
}

TEST_F(Importer, NoticeAndLookupBySource)
{
    PTCollection* set = makeSet("Notice");
    saveAndWait();
    const QString icon = source("go.svg");
    PTImporter2::Result result = importAndWait(set, {icon}, 0x143DC);
    ASSERT_EQ(result.items.size(), 1);
    EXPECT_EQ(importer->numberOfItemsImported(), 1);
    EXPECT_EQ(importer->initialPaths(), QStringList{icon});
    EXPECT_EQ(importer->importedItemForPathURL(icon), result.items.first());
    EXPECT_EQ(result.items.first()->collection(), set);
    result = importAndWait(set, {sourcePath("nothing-here.svg")}, 0x143DC);
    EXPECT_TRUE(result.items.isEmpty());
    EXPECT_EQ(shell->notices, (QStringList{"Icons Imported | 1 icon has successfully been imported.",
                                           "Nothing Imported | None of the files could be imported."}));
    EXPECT_FALSE(shell->noticeActions.last()) << "a notice that names nothing has nothing for a click to show";
    // Files left out are counted beside the icons that came in: the notice never reads as the whole import. So are
    // the files that never reached a folder given (an unpacked archive's links), which are listed with the others.
    const struct {
        const char* name;
        int icons;
        int bad;
        int linksLeftOut;
        QString notice;
    } cases[] = {
        {"one left out", 1, 1, 0, "1 icon has successfully been imported. 1 file could not be imported."},
        {"two left out", 1, 2, 0, "1 icon has successfully been imported. 2 files could not be imported."},
        {"links of the folder", 1, 0, 3, "1 icon has successfully been imported. 3 files could not be imported."},
        {"links and a bad file", 2, 1, 1, "2 icons have successfully been imported. 2 files could not be imported."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = sourcePath(QString::fromLatin1(c.name));
        for (int i = 0; i < c.icons; ++i)
            source(QStringLiteral("%1/fine-%2.svg").arg(c.name).arg(i));
        for (int i = 0; i < c.bad; ++i)
            source(QStringLiteral("%1/text-%2.png").arg(c.name).arg(i), "this is no image");
        QVector<PTImporter2::Rejected> links;
        for (int i = 0; i < c.linksLeftOut; ++i)
            links.append({QStringLiteral("%1/link-%2.svg").arg(folder).arg(i), QStringLiteral("a link")});
        PTImportLeftOut::note(folder, links);
        // Noted for another folder: not this import's.
        PTImportLeftOut::note(sourcePath("elsewhere"), {{sourcePath("elsewhere/link.svg"), QStringLiteral("a link")}});
        result = importAndWait(set, {folder}, 0x143DC);
        EXPECT_EQ(result.items.size(), c.icons);
        EXPECT_EQ(result.rejected.size(), c.bad + c.linksLeftOut);
        EXPECT_EQ(shell->notices.last(), QStringLiteral("Icons Imported | ") + c.notice);
        EXPECT_EQ(PTImportLeftOut::take({sourcePath("elsewhere")}).size(), 1);
        EXPECT_TRUE(PTImportLeftOut::take({folder}).isEmpty()) << "the import left the links it listed noted";
    }
}

// A click on the notice of an import chooses the set the icons went into, as long as the set is there.
TEST_F(Importer, TheNoticeOfAnImportShowsItsSet)
{
    const auto selection = std::make_shared<RecordingSelection>();
    PTSourceListSelection::install(selection);
    const auto uninstall = qScopeGuard([] { PTSourceListSelection::install(nullptr); });
    PTCollection* set = makeSet("Shown");
    saveAndWait();
    ASSERT_EQ(importAndWait(set, {source("go.svg")}, 0x143DC).items.size(), 1);
    ASSERT_EQ(shell->noticeActions.size(), 1);
    ASSERT_TRUE(shell->noticeActions.first());
    EXPECT_TRUE(selection->selected.isEmpty()) << "the notice chose the set before any click";

    shell->noticeActions.first()();
    EXPECT_EQ(selection->selected, QVector<pt::store::ManagedObject*>{set});

    selection->selected.clear();
    context().deleteObject(set);
    shell->noticeActions.first()();
    saveAndWait();
    shell->noticeActions.first()();
    EXPECT_TRUE(selection->selected.isEmpty()) << "a click chose a removed set";
}

// Files of types the options switch off are passed over without complaint, and an import of nothing else says
// that those switches were the cause.
TEST_F(Importer, SwitchedOffTypesAreNamedWhenNothingElseCame)
{
    PTCollection* set = makeSet("Off");
    saveAndWait();
    source("off/a.webp", "RIFF");
    source("off/b.otf", "OTTO");
    source("off/c.OTF", "OTTO");
    source("off/notes.txt", "text");
    PTImporter2::Result result = importAndWait(set, {sourcePath("off")}, 0x143DC);
    EXPECT_TRUE(result.items.isEmpty());
    EXPECT_TRUE(result.rejected.isEmpty());
    EXPECT_EQ(result.switchedOffTypes, (QStringList{"OTF", "WebP"}));
    EXPECT_EQ(shell->notices, QStringList{"Nothing Imported | Importing OTF and WebP files is switched off in "
                                          "Preferences > Import/Export > Import File Types."});
    // A click on it opens those switches.
    const auto browser = std::make_shared<FakeBrowserShell>();
    PTBrowserShell::install(browser);
    const auto uninstall = qScopeGuard([] { PTBrowserShell::install(nullptr); });
    ASSERT_TRUE(shell->noticeActions.last());
    shell->noticeActions.last()();
    EXPECT_EQ(browser->calls, QStringList{"prefs io"});

    // Beside icons that did come, the success notice stands.
    source("off/go.svg");
    result = importAndWait(set, {sourcePath("off")}, 0x143DC);
    EXPECT_EQ(result.items.size(), 1);
    EXPECT_EQ(shell->notices.last(), "Icons Imported | 1 icon has successfully been imported.");
}

// An import into a set whose disk is full lists every file as not imported because the disk is full (a font's
// glyphs by the font and the glyph, not by the temporary files they were written to), and its notice says so
// rather than blaming the switched-off types it passed over.
TEST_F(Importer, AFullDiskIsToldAsSuch)
{
    PTCollection* set = makeSet("Full");
    saveAndWait();
    const QString folder = set->formattedDirectory();
    ASSERT_TRUE(QDir().mkpath(folder));
    const ScratchMount disk = ScratchMount::smallDisk(folder, 1 << 20);
    if (!disk.ok())
        GTEST_SKIP() << disk.error().toStdString();
    disk.fillUp();
    source("full/go.svg");
    source("full/badge.webp", "RIFF");
    const QString font = sourcePath("full/awesome.ttf");
    ASSERT_TRUE(QFile::copy("/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.ttf", font));
    const PTImporter2::Result result = importAndWait(set, {sourcePath("full")}, 0x143DC);
    const QString full = diskFullSentence(QStringLiteral("import"));
    EXPECT_TRUE(result.items.isEmpty());
    EXPECT_EQ(shell->notices, QStringList{"Nothing Imported | " + full});
    ASSERT_GT(result.rejected.size(), 600);
    qsizetype glyphs = 0;
    for (const PTImporter2::Rejected& rejected : result.rejected) {
        const bool ofFont = rejected.path == font;
        EXPECT_TRUE(ofFont || rejected.path == sourcePath("full/go.svg")) << rejected.path.toStdString();
        EXPECT_TRUE(rejected.reason.endsWith(full)) << rejected.reason.toStdString();
        glyphs += ofFont && rejected.reason.startsWith(QStringLiteral("glyph “")) ? 1 : 0;
    }
    EXPECT_EQ(glyphs, result.rejected.size() - 1);
}

// A disk that runs full part of the way through: the icons imported before stay, the files after are listed, and
// the notice says the import stopped on the full disk after those icons rather than calling it a success.
TEST_F(Importer, AnImportCutShortByAFullDiskIsNoSuccess)
{
    PTCollection* set = makeSet("Part");
    saveAndWait();
    const QString folder = set->formattedDirectory();
    ASSERT_TRUE(QDir().mkpath(folder));
    const ScratchMount disk = ScratchMount::smallDisk(folder, 256 << 10);
    if (!disk.ok())
        GTEST_SKIP() << disk.error().toStdString();
    // Some 6 kB each: a few dozen fit.
    const QByteArray padding = "<!--" + QByteArray(6000, 'x') + "-->";
    for (int i = 0; i < 120; ++i)
        source(QStringLiteral("part/icon-%1.svg").arg(i),
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">" + padding + "</svg>");
    const PTImporter2::Result result = importAndWait(set, {sourcePath("part")}, 0x143DC);
    const QString full = diskFullSentence(QStringLiteral("import"));
    ASSERT_GT(result.items.size(), 1);
    ASSERT_GT(result.rejected.size(), 0);
    EXPECT_EQ(result.items.size() + result.rejected.size(), 120);
    EXPECT_EQ(shell->notices,
              QStringList{QStringLiteral("Import Stopped | %1 %2 icons were imported before that.")
                              .arg(full)
                              .arg(result.items.size())});
}

TEST_F(Importer, IconThemeFolderWithLinks)
{
    PTGroup* group = makeGroup("Papirus");
    saveAndWait();
    const QString apps = QStringLiteral("/usr/share/icons/Papirus/64x64/apps");
    // Links to other folders of the theme lead outside the one chosen.
    const QString inside = QFileInfo(apps).canonicalFilePath() + u'/';
    int expected = 0;
    int outside = 0;
    for (const QFileInfo& info : QDir(apps).entryInfoList(QDir::Files | QDir::System)) {
        if (info.suffix() != "svg" || !info.exists())
            continue;
        ++(info.canonicalFilePath().startsWith(inside) ? expected : outside);
    }
    ASSERT_GT(expected, 100);
    const PTImporter2::Result result = importAndWait(group, {apps}, 0x143DE);
    EXPECT_EQ(result.items.size(), expected);
    EXPECT_EQ(describe(result), QStringList{QStringLiteral("Apps@Papirus:%1").arg(expected)});
    EXPECT_EQ(result.rejected.size(), outside);
}

TEST_F(Importer, LinksAreFollowedOnlyInsideTheChosenFolders)
{
    PTCollection* set = makeSet("Pack");
    saveAndWait();
    QTemporaryDir outside;
    writePng(outside.filePath("private/secret.png"), QSize(8, 8));
    source("pack/a.svg");
    source("pack/sub/b.svg");
    QFile::link(outside.path(), sourcePath("pack/escape"));
    QFile::link(outside.filePath("private"), sourcePath("pack/sub/private"));
    QFile::link(outside.filePath("private/secret.png"), sourcePath("pack/stolen.png"));
    // A sibling whose name starts with the chosen folder's name is still outside it.
    source("pack-private/hidden.svg");
    QFile::link(sourcePath("pack-private"), sourcePath("pack/neighbour"));
    QFile::link(sourcePath("pack-private/hidden.svg"), sourcePath("pack/peek.svg"));
    // Through a link inside the tree to the link leading out.
    QFile::link(sourcePath("pack/stolen.png"), sourcePath("pack/sub/relayed.png"));
    // Links within the tree, as icon themes make them, and a link back up that would walk forever.
    QFile::link(sourcePath("pack/sub"), sourcePath("pack/alias"));
    QFile::link(sourcePath("pack"), sourcePath("pack/sub/up"));
    QFile::link(sourcePath("pack/a.svg"), sourcePath("pack/sub/c.svg"));
    // A link to a file beside it, as themes make most of them, and one to a link beside it that leads out.
    QFile::link(QStringLiteral("b.svg"), sourcePath("pack/sub/d.svg"));
    QFile::link(QStringLiteral("stolen.png"), sourcePath("pack/twice-stolen.png"));
    // A link the user chose is taken wherever it leads.
    QFile::link(outside.filePath("private/secret.png"), sourcePath("chosen.png"));
    // Relative targets resolve from the folder a link really lies in: through a folder link and back up its
    // own target, not the path as written (which reads as inside), after the folders were met.
    QFile::link(QStringLiteral("sub/private/../private/secret.png"), sourcePath("pack/zz-detour.png"));
    QFile::link(QStringLiteral("private/../private/secret.png"), sourcePath("pack/sub/zz-detour.png"));

    const PTImporter2::Result result = importAndWait(set, {sourcePath("pack"), sourcePath("chosen.png")}, 0x143DC);
    EXPECT_EQ(itemNames(result.items), (QStringList{"A", "B", "C", "Chosen", "D"}));
    QStringList reasons;
    for (const PTImporter2::Rejected& rejected : result.rejected)
        reasons << QFileInfo(rejected.path).fileName() + ": " + rejected.reason;
    reasons.sort();
    EXPECT_EQ(reasons, (QStringList{"escape: link leads outside the imported folders",
                                    "neighbour: link leads outside the imported folders",
                                    "peek.svg: link leads outside the imported folders",
                                    "private: link leads outside the imported folders",
                                    "relayed.png: link leads outside the imported folders",
                                    "stolen.png: link leads outside the imported folders",
                                    "twice-stolen.png: link leads outside the imported folders",
                                    "zz-detour.png: link leads outside the imported folders",
                                    "zz-detour.png: link leads outside the imported folders"}));
}

TEST_F(Importer, NamesThatAreNotUTF8AreReported)
{
    PTCollection* set = makeSet("Raw");
    saveAndWait();
    source("raw/fine.svg");
    source("raw/inner/keep.svg");
    const QByteArray folder = QFile::encodeName(sourcePath("raw"));
    const QByteArray svg = QFile::encodeName(sourcePath("raw/fine.svg"));
    // The temporary folder's removal does not see these names either.
    const auto removeRaw = qScopeGuard([&] {
        for (const char* name : {"/\xff\xfe.svg", "/caf\xe9.txt", "/dir\xff/c.svg"})
            unlink((folder + name).constData());
        rmdir((folder + "/dir\xff").constData());
    });
    // Written by the byte name: no QString can name them.
    ASSERT_EQ(link(svg.constData(), (folder + "/\xff\xfe.svg").constData()), 0);
    ASSERT_EQ(link(svg.constData(), (folder + "/caf\xe9.txt").constData()), 0);
    ASSERT_EQ(mkdir((folder + "/dir\xff").constData(), 0700), 0);
    ASSERT_EQ(link(svg.constData(), (folder + "/dir\xff/c.svg").constData()), 0);

    for (const PTImportOptions options : {PTImportOptions(0x143DC), PTImportOptions(0x143DC & ~0x4)}) {
        SCOPED_TRACE(options);
        const PTImporter2::Result result = importAndWait(set, {sourcePath("raw")}, options);
        QStringList reasons;
        for (const PTImporter2::Rejected& rejected : result.rejected) {
            EXPECT_EQ(QFileInfo(rejected.path).absolutePath(), sourcePath("raw"));
            reasons << QFileInfo(rejected.path).suffix() + ": " + rejected.reason;
        }
        reasons.sort();
        // Folders count only where the import descends; files of types not taken are passed over as ever.
        const QStringList expected = options & PTImportOption::DescendIntoFolders
                                         ? QStringList{": name is not valid UTF-8", "svg: name is not valid UTF-8"}
                                         : QStringList{"svg: name is not valid UTF-8"};
        EXPECT_EQ(reasons, expected);
    }
}

TEST_F(Importer, MappingFilesThatAreNoRegularFilesAreNeverOpened)
{
    const QString font = QStringLiteral("/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.ttf");
    struct Case {
        const char* label;
        const char* mapping;
    };
    const std::vector<Case> cases{{"beside the font", "fontawesome-webfont.ptmap"},
                                  {"base of the folder", "base.picternmap"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PTCollection* set = makeSet(c.label);
        saveAndWait();
        const QString folder = sourcePath(c.label);
        QDir().mkpath(folder);
        ASSERT_TRUE(QFile::copy(font, QDir(folder).filePath("fontawesome-webfont.ttf")));
        const QByteArray pipe = QFile::encodeName(QDir(folder).filePath(c.mapping));
        ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
        ASSERT_EQ(mkfifo(QFile::encodeName(QDir(folder).filePath("stray.svg")).constData(), 0600), 0);

        PTImporter2::Result result;
        bool done = false;
        importer = PTImporter2::create(set, {folder}, 0x143DC);
        importer->setCompletionHandler([&](const PTImporter2::Result& r) {
            result = r;
            done = true;
        });
        importer->begin();
        const bool ended = runMainQueueUntil([&] { return done; });
        // A worker stuck on the pipe is let go (a writer that leaves at once), so a failure does not hang.
        for (const QString& name : {QString::fromLatin1(c.mapping), QStringLiteral("stray.svg")})
            if (const int writer = open(QFile::encodeName(QDir(folder).filePath(name)).constData(), O_WRONLY | O_NONBLOCK);
                writer >= 0)
                close(writer);
        EXPECT_TRUE(ended) << "the import waited on a pipe";
        ASSERT_TRUE(runMainQueueUntil([&] { return done; }));
        saveAndWait();
        EXPECT_GT(result.items.size(), 600);
        // The shipped mapping still names the glyphs.
        EXPECT_TRUE(itemNames(result.items).contains("Glass"));
        ASSERT_EQ(result.rejected.size(), 1);
        EXPECT_EQ(QFileInfo(result.rejected.first().path).fileName(), "stray.svg");
        EXPECT_EQ(result.rejected.first().reason, "not a regular file");
    }
}

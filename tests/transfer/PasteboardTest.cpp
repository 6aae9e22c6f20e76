#include "ExportTestFiles.h"
#include "LibraryTestSupport.h"
#include "TestSupport.h"

#include "platform/runtime/DispatchQueue.h"
#include "transfer/PTIconTransfer.h"
#include "transfer/pasteboard/PTPasteboardItemProvider.h"
#include "transfer/pasteboard/PTPasteboardMimeData.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

#include <sys/resource.h>

using namespace pt::test;

namespace {

// Items of a real library whose files the providers read, exports landing in a runtime folder of the test's own.
class PasteboardTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        ASSERT_TRUE(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        set = makeSet(QStringLiteral("Icons"));
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
        LibraryTest::TearDown();
    }
    PTItem* item(const QString& name, PTItem::Type type, const QString& source = {})
    {
        const QString extension = PTItem::extensionForType(type);
        PTItem* made = makeItem(set, name, name + QLatin1Char('.') + extension, source);
        made->setType(type);
        return made;
    }
    PTItem* png(const QString& name, QSize size = QSize(48, 48))
    {
        return item(name, PTItem::PNG, writePNG(sources.filePath(name + ".png"), size, Qt::black));
    }
    QStringList exported() const
    {
        QStringList files;
        QDirIterator it(runtime.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    QTemporaryDir runtime;
    QTemporaryDir sources;
    QByteArray previousRuntime;
    PTCollection* set = nullptr;
    PTIconTransfer transfer;
};

QSize imageSize(const QUrl& url)
{
    return QImageReader(url.toLocalFile()).size();
}

} // namespace

TEST_F(PasteboardTest, ExportsOnlyWhenARenderingAsksForIt)
{
    PTItem* plain = png("plain");
    PTItem* vector = item("vector", PTItem::SVG);
    PTItem* document = item("document", PTItem::PDF, writeTwoPagePDF(sources.filePath("page.pdf")));
    struct Case {
        const char* name;
        PTItem* item;
        QColor color;
        QSizeF size;
        QString sizeFormat;
        bool internalRenderer;
        QString suffix; // empty: the library's own file
        QSize pixels;
    };
    const Case cases[] = {
        {"plain PNG", plain, {}, {}, {}, false, {}, {}},
        {"SVG without a renderer flag", vector, {}, {}, {}, false, {}, {}},
        {"SVG with the renderer flag", vector, {}, {}, {}, true, "svg", {}},
        {"PNG item with the renderer flag", plain, {}, {}, {}, true, {}, {}},
        {"PDF with a colour", document, Qt::red, {}, {}, false, "png", {40, 20}},
        {"square size", plain, {}, {24, 24}, {}, false, "png", {24, 24}},
        {"oblong size", plain, {}, {24, 12}, {}, false, "png", {24, 12}},
        {"size text wins", plain, {}, {24, 24}, "16s", false, "png", {16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PTPasteboardItemProvider provider(c.item);
        provider.color = c.color;
        provider.size = c.size;
        provider.sizeFormat = c.sizeFormat;
        provider.useInternalRenderer = c.internalRenderer;
        const QStringList before = exported();
        const QUrl url = QUrl::fromEncoded(provider.dataForType(PTPasteboardItemProvider::FileURLType));
        if (c.suffix.isEmpty()) {
            EXPECT_EQ(url, c.item->fileURL());
            EXPECT_EQ(exported(), before);
            continue;
        }
        ASSERT_NE(url, c.item->fileURL());
        EXPECT_EQ(exported().size(), before.size() + 1);
        const QFileInfo file(url.toLocalFile());
        EXPECT_EQ(file.suffix(), c.suffix);
        EXPECT_TRUE(file.absoluteFilePath().startsWith(runtime.path() + "/com.pictern.Pictern.pasteboard/"));
        if (c.pixels.isValid()) {
            EXPECT_EQ(imageSize(url), c.pixels);
        }
    }
    // Both levels of the export folder are the user's alone.
    const QString root = runtime.filePath(PTPasteboardItemProvider::FolderName);
    const QFileInfo folder(exported().value(0));
    for (const QString& path : {root, folder.absolutePath()})
        EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0) << path.toStdString();
}

TEST_F(PasteboardTest, NothingIsWrittenUntilAskedThenOnceForEveryType)
{
    PTItem* vector = item("vector", PTItem::SVG);
    std::unique_ptr<QMimeData> data(transfer.mimeDataForItems({vector}, {{Qt::red, {}, false}},
                                                               PTBrowserTransfer::Use::Drag));
    EXPECT_TRUE(data->hasUrls());
    EXPECT_TRUE(data->hasFormat(PTBrowserTransfer::ItemType));
    EXPECT_FALSE(data->hasFormat(PTPasteboardMimeData::GnomeCopiedFilesType));
    // Nor while the drag reads its icons on later turns.
    bool turned = false;
    pt::DispatchQueue::main().async([&] { turned = true; });
    ASSERT_TRUE(runMainQueueUntil([&] { return turned; }));
    EXPECT_TRUE(exported().isEmpty());

    // The item type needs no file: asked first, it exports none.
    EXPECT_EQ(PTBrowserTransfer::itemURIs(data->data(PTBrowserTransfer::ItemType)),
              QStringList{vector->objectID().uriString()});
    EXPECT_TRUE(exported().isEmpty());
    const QList<QUrl> urls = data->urls();
    const QStringList written = exported();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(urls, QList<QUrl>{QUrl::fromLocalFile(written.first())});
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(written.first())});
    EXPECT_EQ(exported(), written);
    // Types it never promised give nothing and export nothing.
    EXPECT_TRUE(data->data("image/png").isEmpty());
}

TEST_F(PasteboardTest, ClipboardPayloadOfSeveralItemsAndRenderings)
{
    const QVector<PTItem*> items{png("one"), png("two"), png("three")};
    QStringList uris;
    for (PTItem* item : items)
        uris << item->objectID().uriString();

    std::unique_ptr<QMimeData> copy(transfer.mimeDataForItems(items, {{}}, PTBrowserTransfer::Use::Clipboard));
    EXPECT_EQ(PTBrowserTransfer::itemURIs(copy->data(PTBrowserTransfer::ItemType)), uris);
    const QList<QUrl> files{items[0]->fileURL(), items[1]->fileURL(), items[2]->fileURL()};
    EXPECT_EQ(copy->urls(), files);
    // File managers paste from this one.
    const QList<QByteArray> lines = copy->data(PTPasteboardMimeData::GnomeCopiedFilesType).split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "copy");
    EXPECT_EQ(QUrl::fromEncoded(lines[3]), files[2]);

    // One file per item and rendering, item by item; each item's URI once.
    std::unique_ptr<QMimeData> drag(transfer.mimeDataForItems(
        {items[0], items[1]}, {{{}, {16, 16}, false}, {{}, {32, 32}, false}}, PTBrowserTransfer::Use::Drag));
    const QList<QUrl> urls = drag->urls();
    ASSERT_EQ(urls.size(), 4);
    EXPECT_EQ(imageSize(urls[0]), QSize(16, 16));
    EXPECT_EQ(imageSize(urls[1]), QSize(32, 32));
    EXPECT_EQ(imageSize(urls[3]), QSize(32, 32));
    EXPECT_TRUE(QFileInfo(urls[2].toLocalFile()).fileName().startsWith("two"));
    EXPECT_EQ(PTBrowserTransfer::itemURIs(drag->data(PTBrowserTransfer::ItemType)), uris.mid(0, 2));
}

TEST_F(PasteboardTest, ExcludingTheItemTypeLeavesTheFilesAlone)
{
    const auto make = [](PTItem* item, PTPasteboardMimeData::Providers& providers) {
        providers.push_back(std::make_unique<PTPasteboardItemProvider>(item));
    };
    PTPasteboardMimeData data({png("one")->objectID()}, make, false, {PTBrowserTransfer::ItemType});
    EXPECT_EQ(data.formats(), QStringList{"text/uri-list"});
    EXPECT_TRUE(data.data(PTBrowserTransfer::ItemType).isEmpty());
}

TEST_F(PasteboardTest, ACopyThatCannotBeMadeIsNeverTheUnmodifiedFile)
{
    // A name longer than a file name can be still gives the coloured copy.
    PTItem* named =
        makeItem(set, QString(300, u'l'), "long.png", writePNG(sources.filePath("long.png"), {48, 48}, Qt::black));
    named->setType(PTItem::PNG);
    PTPasteboardItemProvider coloured(named);
    coloured.color = Qt::red;
    const QUrl url = QUrl::fromEncoded(coloured.dataForType(PTPasteboardItemProvider::FileURLType));
    ASSERT_FALSE(url.isEmpty());
    ASSERT_NE(url, named->fileURL());
    EXPECT_EQ(QImage(url.toLocalFile()).pixel(24, 24), qRgb(255, 0, 0));

    // A size no file can have: no file is offered, and the item itself still is.
    PTItem* plain = png("plain");
    std::unique_ptr<QMimeData> data(transfer.mimeDataForItems(
        {plain}, {{Qt::red, {}, false, -1, "20000s", {}, false}}, PTBrowserTransfer::Use::Clipboard));
    EXPECT_TRUE(data->urls().isEmpty());
    EXPECT_FALSE(data->data(PTPasteboardMimeData::GnomeCopiedFilesType).contains(plain->fileURL().toEncoded()));
    EXPECT_EQ(PTBrowserTransfer::itemURIs(data->data(PTBrowserTransfer::ItemType)),
              QStringList{plain->objectID().uriString()});
    EXPECT_EQ(exported().size(), 1);
}

// A file manager asks for the files again and again during one drag: the list is built once, at the first ask,
// and answered as built from then on (the same bytes, not a copy rebuilt from every provider).
TEST_F(PasteboardTest, TheFilesAreBuiltOnceForEveryAsk)
{
    std::unique_ptr<QMimeData> copy(
        transfer.mimeDataForItems({png("one"), png("two"), png("three")}, {{}}, PTBrowserTransfer::Use::Clipboard));
    for (const QString& type : {PTPasteboardItemProvider::FileURLType, PTPasteboardMimeData::GnomeCopiedFilesType}) {
        SCOPED_TRACE(type.toStdString());
        // Each answer is kept, so that no two builds can share a buffer freed in between.
        QByteArrayList answers;
        QSet<const char*> builds;
        for (int ask = 0; ask < 4; ++ask) {
            answers << copy->data(type);
            builds.insert(answers.last().constData());
        }
        EXPECT_FALSE(answers.first().isEmpty());
        EXPECT_EQ(builds.size(), 1);
    }
}

// An icon copied before its first save is still offered once saved, by the URI it keeps.
TEST_F(PasteboardTest, AnIconCopiedBeforeItsFirstSaveIsOfferedAfterIt)
{
    PTItem* fresh = png("fresh");
    ASSERT_TRUE(fresh->objectID().isTemporary());
    std::unique_ptr<QMimeData> copy(transfer.mimeDataForItems({fresh}, {{}}, PTBrowserTransfer::Use::Clipboard));
    saveAndWait();
    EXPECT_EQ(PTBrowserTransfer::itemURIs(copy->data(PTBrowserTransfer::ItemType)),
              QStringList{fresh->objectID().uriString()});
    EXPECT_EQ(copy->urls(), QList<QUrl>{fresh->fileURL()});
}

// A drag of tens of thousands of icons, as the grid hands them over after a launch (unread), starts without reading
// one, and our own windows' asks for the item type read none either. The icons are then read on later turns of the
// main queue, and their files listed, so that a file manager's ask, which comes as the pointer enters it and is
// refused when kept waiting, finds the list built and reads nothing more (held to processor time in a child): every
// icon once, in order, those deleted since the drag began left out.
TEST_F(PasteboardTest, ADragOfFiftyThousandIconsIsReadAfterItStartsAndBeforeTheDropAsks)
{
    constexpr int Sets = 100;
    constexpr int Count = 50000;
    QVector<PTCollection*> sets{set};
    for (int s = 1; s < Sets; ++s)
        sets << makeSet(QStringLiteral("Icons %1").arg(s));
    const QVector<PTItem*> items = makeSavedItems(sets, Count);
    QStringList uris;
    QList<QUrl> files;
    for (PTItem* made : items) {
        uris << made->objectID().uriString();
        files << made->fileURL();
        // Empty: what matters is that the file is there to be offered.
        QFile(files.last().toLocalFile()).open(QIODevice::WriteOnly);
        context().refresh(made, false);
    }
    const auto loaded = [&] {
        return std::count_if(items.begin(), items.end(), [](PTItem* made) { return !made->isFault(); });
    };

    std::unique_ptr<QMimeData> drag(transfer.mimeDataForItems(items, {{}}, PTBrowserTransfer::Use::Drag));
    EXPECT_TRUE(drag->hasUrls());
    EXPECT_TRUE(drag->hasFormat(PTBrowserTransfer::ItemType));
    EXPECT_EQ(loaded(), 0) << "icons were read as the drag started";
    context().deleteObject(items[7]);
    uris.removeAt(7);
    files.removeAt(7);
    // The deletion itself reads the deleted icon.
    const auto deleted = loaded();
    EXPECT_EQ(PTBrowserTransfer::itemURIs(drag->data(PTBrowserTransfer::ItemType)), uris);
    EXPECT_EQ(loaded(), deleted) << "the item type read the icons";

    const auto* promise = dynamic_cast<const PTPasteboardMimeData*>(drag.get());
    ASSERT_TRUE(promise);
    ASSERT_TRUE(runMainQueueUntil([&] { return promise->isListed(); })) << loaded() << " icons read before the drop";
    const auto read = loaded();
    const int result = runInBoundedChild(qint64(2) << 30, 30, [&] {
        if (drag->urls() != files)
            return 1;
        return loaded() == read ? 0 : 2;
    });
    EXPECT_EQ(result, 0) << "1: the files were not each once, in order, 2: the drop's ask read icons";
}

// A drag whose files need exports (a colour, from the Dragging preferences): a receiver's first ask neither exports
// every icon there and then on the main thread nor exports anything before it comes; it starts the exports on the
// workers and is answered once the list is built on later turns, as they end: each icon's copy once, in order, and
// a later ask exports nothing more.
TEST_F(PasteboardTest, ADragsExportsRunOnTheWorkersOnceItsFilesAreAskedFor)
{
    const QStringList names{"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india"};
    QVector<PTItem*> items;
    for (const QString& name : names)
        items << png(name);
    std::unique_ptr<QMimeData> drag(transfer.mimeDataForItems(items, {{Qt::red, {}, false}},
                                                               PTBrowserTransfer::Use::Drag));
    auto* promise = dynamic_cast<PTPasteboardMimeData*>(drag.get());
    ASSERT_TRUE(promise);
    bool turned = false;
    pt::DispatchQueue::main().async([&] { turned = true; });
    ASSERT_TRUE(runMainQueueUntil([&] { return turned; }));
    EXPECT_TRUE(exported().isEmpty()) << "exported before anyone asked";

    EXPECT_TRUE(promise->isReadyFor(PTBrowserTransfer::ItemType));
    EXPECT_FALSE(promise->isReadyFor(PTPasteboardItemProvider::FileURLType));
    EXPECT_FALSE(promise->isListed()) << "the ask built the list itself";
    ASSERT_TRUE(runMainQueueUntil([&] { return promise->isListed(); }));
    EXPECT_TRUE(promise->isReadyFor(PTPasteboardItemProvider::FileURLType));
    const QStringList written = exported();
    ASSERT_EQ(written.size(), names.size());
    const QList<QUrl> urls = drag->urls();
    ASSERT_EQ(urls.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(written.contains(urls[i].toLocalFile())) << urls[i].toString().toStdString();
        EXPECT_TRUE(urls[i].fileName().startsWith(names[i])) << urls[i].toString().toStdString();
    }
    EXPECT_EQ(exported(), written);
}

// A drag of more copies than the process may hold files open: each export lets its folder go once it has ended, so
// that every copy is made and listed, none found missing.
TEST_F(PasteboardTest, ADragsCopiesOutnumberingTheOpenFilesAllowedAreAllMade)
{
    constexpr int Icons = 300;
    QVector<PTItem*> items;
    for (int n = 0; n < Icons; ++n)
        items << png(QStringLiteral("icon %1").arg(n));
    std::unique_ptr<QMimeData> drag(transfer.mimeDataForItems(items, {{Qt::red, {}, false}},
                                                               PTBrowserTransfer::Use::Drag));
    auto* promise = dynamic_cast<PTPasteboardMimeData*>(drag.get());
    ASSERT_TRUE(promise);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &previous), 0);
    // Room for what is open now and a little more, far fewer than the copies.
    const auto open = rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    rlimit lowered = previous;
    lowered.rlim_cur = std::min(previous.rlim_max, open + Icons / 3);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    EXPECT_FALSE(promise->isReadyFor(PTPasteboardItemProvider::FileURLType));
    const bool ended = runMainQueueUntil([&] { return promise->isListed() || promise->missingFiles() > 0; });
    setrlimit(RLIMIT_NOFILE, &previous);
    ASSERT_TRUE(ended);
    EXPECT_EQ(promise->missingFiles(), 0);
    EXPECT_EQ(drag->urls().size(), Icons);
}

// A drag's list is had whole or not at all: an icon whose file has gone since, or whose copy cannot be made, is
// missing; then reading stops, the list is not built (the drag refuses it), the handler is told, and nothing is
// deleted: the icons' files and the copies made stay.
TEST_F(PasteboardTest, ADragWithAMissingFileIsNotListedAndDeletesNothing)
{
    struct Case {
        const char* name;
        QColor color;
        // The second icon's file: removed, or made unreadable as an image.
        bool removed;
    };
    const Case cases[] = {
        {"file gone", {}, true},
        {"copy cannot be made", Qt::red, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<PTItem*> items{png(QStringLiteral("first %1").arg(c.name)), png(QStringLiteral("second %1").arg(c.name)),
                               png(QStringLiteral("third %1").arg(c.name))};
        const QString broken = items[1]->fileURL().toLocalFile();
        if (c.removed) {
            ASSERT_TRUE(QFile::remove(broken));
        } else {
            QFile file(broken);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("not a picture");
        }
        const QStringList before = exported();
        std::unique_ptr<QMimeData> drag(transfer.mimeDataForItems(items, {{c.color, {}, false}},
                                                                   PTBrowserTransfer::Use::Drag));
        auto* promise = dynamic_cast<PTPasteboardMimeData*>(drag.get());
        ASSERT_TRUE(promise);
        bool told = false;
        promise->readOnLaterTurns([&] { told = true; });
        promise->isReadyFor(PTPasteboardItemProvider::FileURLType);
        ASSERT_TRUE(runMainQueueUntil([&] { return told; }));
        EXPECT_EQ(promise->missingFiles(), 1);
        EXPECT_FALSE(promise->isListed());
        EXPECT_TRUE(QFileInfo::exists(items[0]->fileURL().toLocalFile()));
        EXPECT_TRUE(QFileInfo::exists(items[2]->fileURL().toLocalFile()));
        EXPECT_EQ(QFileInfo::exists(broken), !c.removed);
        for (const QString& copy : before)
            EXPECT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
        // A removal of the copies handed to a worker has run by then.
        ASSERT_TRUE(pt::test::settleWorkers());
        const QStringList after = exported();
        for (const QString& copy : after)
            EXPECT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
    }
}

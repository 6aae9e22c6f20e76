// Checking item files against their types, over real files of every kind.
#include "LibraryTestSupport.h"

#include "TestSupport.h"
#include "foundation/PDF.h"
#include "foundation/WebP.h"
#include "library/controllers/PTCollectionController.h"
#include "library/upkeep/PTIconItegrityController.h"
#include "library/upkeep/PTSVGFileCheck.h"
#include "svg/PTSVG.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>

#include <atomic>
#include <optional>

namespace {

// The SVG engine's parser, as the application installs it.
class ParserCheck : public PTSVGFileCheck {
public:
    // Valid only when the engine's parser accepts the file; the second argument is passed as the
    // application passes it.
    bool isValidSVGFile(const QString& path) const override { return PTSVG::svgWithFile(path, false).ok(); }
};

// The parser, counting the files it reads.
class CountingCheck : public ParserCheck {
public:
    bool isValidSVGFile(const QString& path) const override
    {
        // Counted before delegating, so every read counts, whether the file passes or fails; the
        // counter is mutable because this method is const, and atomic so concurrent calls each
        // count.
        ++reads;
        return ParserCheck::isValidSVGFile(path);
    }
    mutable std::atomic<int> reads = 0;
};

class IntegrityTest : public pt::test::LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Every test starts with the real parser; TearDown installs nullptr so no check outlives
        // the test.
        PTSVGFileCheck::install(std::make_shared<ParserCheck>());
        set = PTCollectionController::sharedController().createCollectionWithName("Checked", nullptr);
        // One 24 x 16 translucent image is encoded as PNG, ICO, WebP and PDF, so each valid case
        // holds real bytes of its kind.
        QImage image(24, 16, QImage::Format_ARGB32);
        image.fill(QColor(200, 40, 90, 180));
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
        // The ICO goes through a file in dir and is read back as bytes.
        ASSERT_TRUE(image.save(dir.filePath("icon.ico"), "ICO"));
        ico = read(dir.filePath("icon.ico"));
        webp = WebP::webPRepresentationWithPreset(image, 0, 80);
        pdf = PDF::PDFData(image);
    }
    void TearDown() override
    {
        PTSVGFileCheck::install(nullptr);
        LibraryTest::TearDown();
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A file that will not open yields a null array, which item() treats as a missing file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // An item of the type whose file holds the bytes; a null array leaves the file missing.
    PTItem* item(const QString& fileName, qint64 type, const QByteArray& bytes)
    {
        PTItem* made = PTItem::insert(context());
        made->setName(fileName);
        made->setNewFileName(fileName);
        made->setType(type);
        made->setCollection(set);
        // QByteArray("") is empty but not null, so empty.ico gets a zero-byte file, while
        // QByteArray() leaves no file at all.
        if (!bytes.isNull()) {
            QFile file(made->fileURL().toLocalFile());
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        return made;
    }

    PTCollection* set = nullptr;
    QByteArray png, ico, webp, pdf;
};

} // namespace

TEST_F(IntegrityTest, EachTypeIsDecodedByItsOwnReader)
{
    // Without encoded bytes, the fine.webp and fine.pdf cases would test nothing.
    ASSERT_FALSE(webp.isEmpty());
    ASSERT_FALSE(pdf.isEmpty());
    struct Case {
        const char* fileName;
        qint64 type;
        QByteArray bytes;
        bool valid;
    };
    QByteArray brokenWebP = webp;
    // Only the first 40 bytes of a valid WebP remain.
    brokenWebP.resize(40);
    const QByteArray svg = read(pt::test::themeIcon());
    const std::vector<Case> cases{
        {"fine.png", PTItem::PNG, png, true},
        {"missing.png", PTItem::PNG, QByteArray(), false},
        {"truncated.png", PTItem::PNG, png.left(png.size() / 2), false},
        {"png-named-gif.gif", PTItem::GIF, png, true},
        {"fine.svg", PTItem::SVG, svg, true},
        {"broken.svg", PTItem::SVG, "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0", false},
        {"not-svg.svg", PTItem::SVG, png, false},
        {"fine.webp", PTItem::WEBP, webp, true},
        {"truncated.webp", PTItem::WEBP, brokenWebP, false},
        {"png-named-webp.webp", PTItem::WEBP, png, false},
        {"fine.pdf", PTItem::PDF, pdf, true},
        {"header-only.pdf", PTItem::PDF, "%PDF-1.4\n%%EOF\n", false},
        // Made with png2icns from a 32 x 32 PNG.
        {"fine.icns", PTItem::ICNS, read(pt::test::fixturePath("icon32.icns")), true},
        {"fine.ico", PTItem::ICO, ico, true},
        {"empty.ico", PTItem::ICO, QByteArray(""), false},
    };
    QVector<PTItem*> items;
    QSet<QString> expectedInvalid;
    for (const Case& c : cases) {
        items << item(c.fileName, c.type, c.bytes);
        if (!c.valid)
            expectedInvalid.insert(items.last()->fileURL().toLocalFile());
    }

    PTIconItegrityController controller(items);
    EXPECT_FALSE(controller.checkIntegrity());
    // invalidItems and invalidURLs run in parallel: entry i of each names the same item, which the
    // loop below checks.
    ASSERT_EQ(controller.invalidItems().size(), controller.invalidURLs().size());
    QSet<QString> invalid;
    for (int i = 0; i < controller.invalidURLs().size(); ++i) {
        EXPECT_EQ(controller.invalidItems()[i]->fileURL(), controller.invalidURLs()[i]);
        invalid.insert(controller.invalidURLs()[i].toLocalFile());
    }
    EXPECT_EQ(invalid, expectedInvalid);

    // Without waiting, the same answer comes on the main queue; a check dropped before its answer says nothing.
    auto background = std::make_shared<PTIconItegrityController>(items);
    std::optional<bool> answer;
    background->checkIntegrityInBackground([&](bool valid) { answer = valid; });
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    const auto asSet = [](const QVector<QUrl>& urls) { return QSet<QUrl>(urls.begin(), urls.end()); };
    // Compared as sets, since the background check need not list items in the same order.
    EXPECT_EQ(asSet(background->invalidURLs()), asSet(controller.invalidURLs()));
    ASSERT_EQ(background->invalidItems().size(), background->invalidURLs().size());
    bool dropped = true;
    auto early = std::make_shared<PTIconItegrityController>(items);
    early->checkIntegrityInBackground([&](bool) { dropped = false; });
    // Dropped before the main queue runs, so the callback must never fire.
    early.reset();
    // The dropped check's queue has emptied and its end been handed to the main queue.
    ASSERT_TRUE(pt::test::settleWorkers());
    EXPECT_TRUE(dropped);
}

TEST_F(IntegrityTest, TheFirstAnswerIsKept)
{
    PTItem* fine = item("fine.png", PTItem::PNG, png);
    PTIconItegrityController controller({fine});
    EXPECT_TRUE(controller.checkIntegrity());
    ASSERT_TRUE(QFile::remove(fine->fileURL().toLocalFile()));
    // The first answer is kept: removing the file does not change what this controller reports.
    EXPECT_TRUE(controller.checkIntegrity());
    EXPECT_TRUE(controller.invalidURLs().isEmpty());

    // A new controller checks again and finds the file gone.
    PTIconItegrityController again({fine});
    EXPECT_FALSE(again.checkIntegrity());
    EXPECT_EQ(again.invalidURLs(), QVector<QUrl>{fine->fileURL()});
    // A check with no items passes.
    EXPECT_TRUE(PTIconItegrityController({}).checkIntegrity());
}

TEST_F(IntegrityTest, AnUnchangedValidFileIsNotReadAgainButARewrittenOneIs)
{
    auto counting = std::make_shared<CountingCheck>();
    PTSVGFileCheck::install(counting);
    const QByteArray svg = read(pt::test::themeIcon());
    PTItem* fine = item("fine.svg", PTItem::SVG, svg);
    PTItem* broken = item("broken.svg", PTItem::SVG, "<svg");
    EXPECT_FALSE(PTIconItegrityController({fine, broken}).checkIntegrity());
    // Both files are parsed once each.
    EXPECT_EQ(counting->reads, 2);
    EXPECT_FALSE(PTIconItegrityController({fine, broken}).checkIntegrity()) << "a failure is checked again";
    // Only the broken file is read again (2 + 1 = 3). The valid file's result carries over to a
    // new controller.
    EXPECT_EQ(counting->reads, 3);

    // Spoilt with the same size: only the modification time tells.
    const QString path = fine->fileURL().toLocalFile();
    const QDateTime written = QFileInfo(path).lastModified();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.write(QByteArray(svg.size(), 'x')) == svg.size() && file.flush());
        // The stamp is moved one second past the first write, so it differs even when the rewrite
        // falls in the same second; the size is left as it was.
        ASSERT_TRUE(file.setFileTime(written.addSecs(1), QFileDevice::FileModificationTime));
    }
    PTIconItegrityController spoilt({fine});
    EXPECT_FALSE(spoilt.checkIntegrity());
    EXPECT_EQ(spoilt.invalidItems(), QVector<PTItem*>{fine});
}

// An item whose file name would not stay inside its set's folder has no file to check.
TEST_F(IntegrityTest, AnItemWithoutAFileFails)
{
    PTItem* nameless = item("x", PTItem::PNG, QByteArray());
    // A file name that climbs out of the set's folder gives the item no file.
    nameless->setNewFileName("../escape.png");
    PTIconItegrityController controller({nameless});
    EXPECT_FALSE(controller.checkIntegrity());
    EXPECT_EQ(controller.invalidItems(), QVector<PTItem*>{nameless});
    // Such an item is reported with an empty URL rather than a path.
    EXPECT_EQ(controller.invalidURLs(), QVector<QUrl>{QUrl()});
}

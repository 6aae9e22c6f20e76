/*
 * Tests the transfer handler the application installs, against a real library from the import
 * fixture. Preset menu entries must export every item in every output option of the preset.
 * Dropped SVG files, but not plain text, must be imported into a new set through the sheet that
 * appears. Drag data for chosen renderings must write one file per item and size. The fixture
 * registers the handlers once, and each test polls the main queue with runMainQueueUntil until the
 * state it expects shows up.
 */
#include "ImportTestSupport.h"

#include "TestSupport.h"
#include "browser/PTBrowserTransfer.h"
#include "library/controllers/PTCollectionController.h"
#include "transfer/PTIconTransfer.h"
#include "transfer/TransferSetUp.h"
#include "transfer/export/PTExportPresetController.h"
#include "transfer/export/PTExportSheetController.h"
#include "transfer/import/PTFileOpenHandler.h"
#include "ui/controls/PTToolbarSegmentedControl.h"
#include "ui/views/PTSheet.h"

#include <QApplication>
#include <QDirIterator>
#include <QImage>
#include <QMimeData>
#include <QMenu>

#include <gtest/gtest.h>

using namespace pt::test;

namespace {

// What the application installs at start-up, against a real library.
class IconTransferTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // The static initialiser runs registerAll only on the first SetUp in the process; later
        // tests reuse what it installed.
        static const bool registered = [] {
            TransferSetUp::registerAll();
            return true;
        }();
        ASSERT_TRUE(registered);
        transfer = PTBrowserTransfer::installed();
        // Every test below relies on the installed handler being the icon transfer, so a different
        // one fails here.
        ASSERT_TRUE(dynamic_cast<PTIconTransfer*>(transfer.get()));
    }

    static int filesIn(const QString& folder)
    {
        int count = 0;
        // Counts files at every depth, so exports written into subfolders of the output folder
        // count too.
        for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
            ++count;
        return count;
    }
    static PTToolbarSegmentedControl* importButton()
    {
        // Returns null until a visible sheet holding the "Import to a New Set" control shows,
        // which the caller polls for.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!qobject_cast<PTSheet*>(window) || !window->isVisible())
                continue;
            for (auto* control : window->findChildren<PTToolbarSegmentedControl*>())
                if (control->accessibleName() == QStringLiteral("Import to a New Set"))
                    return control;
        }
        return nullptr;
    }

    std::shared_ptr<PTBrowserTransfer> transfer;
};

} // namespace

TEST_F(IconTransferTest, PresetEntriesExportTheItems)
{
    PTCollection* set = makeSet("Icons");
    const QVector<PTItem*> items{makeItem(set, "left", "left.svg", themeIcon("go-previous")),
                                 makeItem(set, "right", "right.svg", themeIcon("go-next"))};
    QMenu menu;
    transfer->addPresetEntries(&menu, [items] { return items; });
    QAction* chosen = nullptr;
    for (QAction* action : menu.actions()) {
        // Takes the first enabled action that carries a preset output set; other menu entries are
        // skipped.
        if (action->isEnabled() && action->property(PTExportPresetController::OutputSetProperty).isValid()) {
            chosen = action;
            break;
        }
    }
    ASSERT_TRUE(chosen);
    const auto preset = chosen->property(PTExportPresetController::OutputSetProperty).value<PTExportOutputOptionSet>();
    // Each output option writes one file per item: a preset of 3 options over these 2 items
    // expects 6 files.
    const int expected = int(preset.outputOptions().size() * items.size());
    ASSERT_GT(expected, 0);

    QTemporaryDir out;
    // The shell answers the folder panel with the temporary folder, so the export lands there and
    // can be counted.
    shell->panelAnswer = out.path();
    chosen->trigger();
    EXPECT_EQ(shell->lastRequest.folderKey, PTExportSheetController::ExportFolderKey) << "not the export folder panel";
    // Waits for exactly the expected count; on failure the message gives the entry's text and how
    // many files came.
    EXPECT_TRUE(runMainQueueUntil([&] { return filesIn(out.path()) == expected; }))
        << chosen->text().toStdString() << ": " << filesIn(out.path()) << " of " << expected;
}

TEST_F(IconTransferTest, DroppedFilesAreImportedIntoTheLibrary)
{
    // A text file is refused, while the two SVG files below are accepted.
    EXPECT_FALSE(transfer->handlesURLs({QUrl::fromLocalFile(source("notes.txt", "just text"))}));
    const QList<QUrl> files{QUrl::fromLocalFile(source("drop/arrow.svg")),
                            QUrl::fromLocalFile(source("drop/other.svg"))};
    ASSERT_TRUE(transfer->handlesURLs(files));

    transfer->queueItems(files);
    // Queued files are only handled once launch has finished, which is what brings up the import
    // sheet.
    PTFileOpenHandler::sharedController().applicationDidFinishLaunching();
    PTToolbarSegmentedControl* add = nullptr;
    ASSERT_TRUE(runMainQueueUntil([&] { return (add = importButton()) != nullptr; }));
    add->performClick(0);

    const auto imported = [] {
        // Picks out the imported set as the one holding two items; null until it exists.
        for (PTCollection* set : PTCollectionController::sharedController().collections())
            if (set->items().size() == 2)
                return set;
        return static_cast<PTCollection*>(nullptr);
    };
    ASSERT_TRUE(runMainQueueUntil([&] { return imported() != nullptr; }));
    QStringList names;
    for (PTItem* item : imported()->items())
        names << item->name();
    // Sorted first, so the check does not depend on the order of import.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Arrow", "Other"}));
    // The handler's queue of pending files must drain once the import is done.
    EXPECT_TRUE(runMainQueueUntil([] { return PTFileOpenHandler::sharedController().pendingCount() == 0; }));
}

// The inspector's preview drags in its chosen format and sizes: each item x size is its own file, the size in
// the name when asked.
TEST_F(IconTransferTest, PreviewRenderingsExportInTheirFormatAndSize)
{
    PTCollection* set = makeSet("Icons");
    const QVector<PTItem*> items{makeItem(set, "left", "left.svg", themeIcon("go-previous"))};
    QVector<PTBrowserTransfer::Rendering> renderings(2);
    renderings[0].format = renderings[1].format = 0; // PNG
    // "32s" must come out at 32×32 pixels; "2x" is only checked through the name it gives.
    renderings[0].sizeFormat = QStringLiteral("32s");
    renderings[1].sizeFormat = QStringLiteral("2x");
    renderings[1].appendSizeSuffix = true;
    std::unique_ptr<QMimeData> data(transfer->mimeDataForItems(items, renderings, PTBrowserTransfer::Use::Drag));
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 2);
    const QImage small(urls[0].toLocalFile());
    EXPECT_EQ(small.size(), QSize(32, 32)) << urls[0].toLocalFile().toStdString();
    EXPECT_TRUE(urls[0].fileName().endsWith(QStringLiteral(".png")));
    // Without appendSizeSuffix the name carries no size suffix, while the second one carries
    // "@2x".
    EXPECT_FALSE(urls[0].fileName().contains(QStringLiteral("@")));
    EXPECT_TRUE(urls[1].fileName().contains(QStringLiteral("@2x"))) << urls[1].fileName().toStdString();
}

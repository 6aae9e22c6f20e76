/*
 * Shows the grid view controller in real widgets, saves screenshots of it, and checks chosen
 * pixels of each grab against the grid's background colour. Each test first creates sets and items
 * in the test library and saves them. It then hands the sets to a PTGridViewController and runs
 * the main queue until the thumbnails are drawn and the load-in animation has stopped. Only then
 * does it grab, so the picture does not depend on timing. The fixture installs the shell and
 * sidebar fakes before any controller is made and removes them afterwards, so the browser code
 * under test finds the fakes through the installed seams.
 */
#include "BrowserThemeScope.h"
#include "TestSupport.h"
#include "FakeBrowserSeams.h"
#include "LibraryTestSupport.h"

#include "browser/controller/PTGridViewController.h"
#include "browser/controller/PTGridViewDataProvider.h"
#include "browser/controller/PTSearchController.h"
#include "browser/grid/PTGridView.h"
#include "browser/grid/PTGridViewImageCell.h"
#include "browser/views/PTEmptyGridView.h"
#include "browser/views/PTToolbarFilterControl.h"
#include "browser/views/PTToolbarSearchField.h"
#include "ui/theme/PTStyles.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class GridControllerScreenshotTest : public pt::test::LibraryTest {
protected:
    // The library is set up before the seams are installed, and TearDown reverses this order.
    void SetUp() override
    {
        LibraryTest::SetUp();
        PTBrowserShell::install(shell);
        PTBrowserSidebar::install(sidebar);
    }
    // The seams are removed before the library is torn down, the reverse of SetUp.
    void TearDown() override
    {
        PTBrowserShell::install(nullptr);
        PTBrowserSidebar::install(nullptr);
        LibraryTest::TearDown();
    }
    // Shared pointers let the installed seam and the test body refer to the same fake, so the test
    // can read its logs and set its fields.
    std::shared_ptr<FakeBrowserShell> shell = std::make_shared<FakeBrowserShell>();
    std::shared_ptr<FakeBrowserSidebar> sidebar = std::make_shared<FakeBrowserSidebar>();
};

// Two sets of the icon theme's pictures under their headers, with thumbnails drawn.
TEST_F(GridControllerScreenshotTest, SetsWithHeadersAndThumbnails)
{
    // Real SVG files from the system icon theme are used. The test stops here if fewer than nine
    // qualify.
    const QDir apps(QStringLiteral("/usr/share/icons/Papirus/48x48/apps"));
    QStringList files;
    for (const QFileInfo& info : apps.entryInfoList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name)) {
        // Symbolic links are skipped, so each of the nine paths names a regular file.
        if (!info.isSymLink())
            files << info.filePath();
        if (files.size() == 9)
            break;
    }
    ASSERT_EQ(files.size(), 9);
    PTCollection* first = makeSet(QStringLiteral("First"));
    PTCollection* second = makeSet(QStringLiteral("Second"));
    // A sort of 1 places Second after First. That makes it section 1, whose header the last check
    // probes.
    second->setSort(1);
    // Items 0 to 5 go into First and items 6 to 8 into Second. Item i is named "icon i" with file
    // name "ii.svg".
    for (int i = 0; i < 9; ++i)
        makeItem(i < 6 ? first : second, QStringLiteral("icon %1").arg(i), QStringLiteral("i%1.svg").arg(i), files[i]);
    saveAndWait();

    PTGridViewController controller;
    QWidget* container = controller.containerView();
    // Both sets fit without scrolling at the default size, six items to a row.
    const QSize size(700, 360);
    container->resize(size);
    container->show();
    controller.setCollections({first, second}, {first, second}, false);
    PTGridView& grid = *controller.view();
    // True only once all nine visible image cells have a non-null thumbnail, because thumbnails
    // arrive asynchronously.
    const auto drawn = [&] {
        int images = 0;
        for (PTGridViewCell* cell : grid.visibleCells()) {
            if (auto* image = dynamic_cast<PTGridViewImageCell*>(cell); image && !image->image().isNull())
                ++images;
        }
        return images == 9;
    };
    ASSERT_TRUE(pt::test::runMainQueueUntil(drawn));
    // The grid glides its cells in after loading, so grabbing before the animation ends would
    // catch cells in motion.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !grid.animator().running(); })) << "the load-in glide never ended";
    const QImage image = container->grab().toImage();
    ASSERT_TRUE(pt::test::writeScreenshot(image, QStringLiteral("grid-controller")));

    const QColor background = PTStyles::gridBackgroundColorForAppearance(static_cast<int>(controller.gridViewAppearance()));
    // A point 5 pixels in from the bottom-right corner lies past every item, so it must show bare
    // background.
    EXPECT_EQ(image.pixelColor(size.width() - 5, size.height() - 5), background);
    // Each item's picture covers the centre of its picture area.
    for (PTGridViewCell* cell : grid.visibleCells()) {
        auto* item = dynamic_cast<PTGridViewImageCell*>(cell);
        if (!item)
            continue;
        // drawingRect is relative to the cell. Adding the cell frame's origin gives grid
        // coordinates, and subtracting the visible rect's top gives coordinates in the grabbed
        // image.
        const QRectF area = item->drawingRect().translated(cell->frame().topLeft()).translated(0, -grid.visibleRect().top());
        EXPECT_NE(image.pixelColor(area.center().toPoint()), background) << item->title().toStdString();
    }
    // The second set's header band lies between the two sets' items.
    const QRectF header = grid.geometry().rectForSectionHeader(1).translated(0, -grid.visibleRect().top());
    // The probe at x 250, one pixel above the header's bottom edge, must not be background. This
    // shows a header band is drawn between the sets.
    EXPECT_NE(image.pixelColor(QPoint(250, static_cast<int>(header.bottom()) - 1)), background);
}

// The browser as a window shows it: the filter and the search field with its count badge over the results.
TEST_F(GridControllerScreenshotTest, BrowsingWithASearchBadge)
{
    PTCollection* set = makeSet(QStringLiteral("Arrows"));
    for (const char* name : {"go-next", "go-previous", "go-up", "go-down", "go-home"})
        makeItem(set, QString::fromLatin1(name), QString::fromLatin1(name) + QStringLiteral(".svg"), pt::test::themeIcon(QString::fromLatin1(name)));
    saveAndWait();

    QWidget window;
    window.setAccessibleName(QStringLiteral("Browsing window"));
    auto* filter = new PTToolbarFilterControl(&window);
    auto* field = new PTToolbarSearchField(&window);
    field->setFixedWidth(200);
    auto controller = std::make_unique<PTGridViewController>();
    // Ties the search field to the controller, so text typed into the field decides what the grid
    // shows.
    PTSearchController search(field, controller.get());
    auto* bar = new QHBoxLayout;
    bar->addWidget(filter);
    bar->addWidget(field);
    bar->addStretch();
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    // A stretch factor of 1 lets the grid take all the height left below the toolbar row.
    layout->addWidget(controller->containerView(), 1);
    window.resize(500, 300);
    window.show();
    controller->setCollections({set}, {set}, false);
    // "go-" matches all five item names, so the badge should count 5.
    field->setText(QStringLiteral("go-"));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return field->badgeTitle() == QStringLiteral("5"); }));
    const auto drawn = [&] {
        int images = 0;
        for (PTGridViewCell* cell : controller->view()->visibleCells()) {
            if (auto* image = dynamic_cast<PTGridViewImageCell*>(cell); image && !image->image().isNull())
                ++images;
        }
        return images == 5;
    };
    ASSERT_TRUE(pt::test::runMainQueueUntil(drawn));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !controller->view()->animator().running(); }))
        << "the load-in glide never ended";
    const QImage image = window.grab().toImage();
    ASSERT_TRUE(pt::test::writeScreenshot(image, QStringLiteral("browsing-search")));

    // The search section's header path is "Search" followed by the query as it is displayed,
    // "Go-".
    EXPECT_EQ(controller->dataProvider().pathComponentsForSection(0), (QStringList{"Search", "Go-"}));
    // The badge is drawn in its rectangle at the field's right end, in the accent colour.
    const QRect badgeRect = field->cancelButtonRect().translated(field->geometry().topLeft());
    bool accent = false;
    for (int x = badgeRect.left(); x <= badgeRect.right() && !accent; ++x) {
        const QColor c = image.pixelColor(x, badgeRect.center().y());
        // A pixel counts as accent when its blue exceeds its red by more than 60. For example,
        // (40, 120, 220) passes and a grey such as (200, 200, 200) fails. The scan stops at the
        // first hit.
        accent = c.blue() > c.red() + 60;
    }
    EXPECT_TRUE(accent);
    // The grid under the bar shows the results' thumbnails.
    const QPoint gridOrigin = controller->containerView()->mapTo(&window, QPoint(0, 0));
    const QColor background = PTStyles::gridBackgroundColorForAppearance(static_cast<int>(controller->gridViewAppearance()));
    // This point near the grid's lower right is expected to show bare background, past where the
    // five results are drawn.
    EXPECT_EQ(image.pixelColor(gridOrigin.x() + 490, gridOrigin.y() + 240), background);
    // Destroys the controller while the window still holds its container, before the search
    // controller and the window go out of scope.
    controller.reset();
}

// An empty set offers only what this build can do: without an address of free icons there is no browse button,
// in either theme, and the row holds the add button alone.
TEST_F(GridControllerScreenshotTest, AnEmptySetOffersOnlyWhatTheBuildCanDo)
{
    PTCollection* set = makeSet(QStringLiteral("Empty"));
    saveAndWait();
    PTGridViewController controller;
    QWidget* container = controller.containerView();
    container->resize(560, 320);
    container->show();
    controller.setCollections({set}, {set}, false);
    // The empty view is created and shown asynchronously, so the test waits until it exists and is
    // visible.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return controller.emptyView() && controller.emptyView()->isVisible(); }));
    PTEmptyGridView* empty = controller.emptyView();
    // Whether the browse button should show depends on whether this build has a non-empty
    // free-icons address.
    const bool hasAddress = !PTGridViewController::freebiesAddress().isEmpty();
    for (int appearance : {PTAppearanceAqua, PTAppearanceDark}) {
        // The appearance applies for this pass through the loop. processEvents lets the widgets
        // repaint in it before the grab.
        BrowserThemeScope theme(appearance);
        QApplication::processEvents();
        const QImage image = container->grab().toImage();
        const QString name = appearance == PTAppearanceDark ? QStringLiteral("empty-set-offer-dark")
                                                            : QStringLiteral("empty-set-offer-light");
        ASSERT_TRUE(pt::test::writeScreenshot(image, name));
        QPushButton* add = nullptr;
        QStringList shown;
        // Visible buttons are collected by accessible name. The add button is found by its name
        // whether or not it is visible.
        for (QPushButton* button : empty->findChildren<QPushButton*>()) {
            if (button->isVisible())
                shown << button->accessibleName();
            if (button->accessibleName() == QStringLiteral("Add Icons..."))
                add = button;
        }
        ASSERT_NE(add, nullptr);
        EXPECT_TRUE(add->isEnabled());
        EXPECT_EQ(shown.contains(QStringLiteral("Browse Free Icons")), hasAddress) << name.toStdString();
        // When a browse button is shown, it would also differ from the background, so the row
        // check applies only when there is no address.
        if (hasAddress)
            continue;
        // Along the button row, only the add button differs from the grid's background.
        const QColor background = PTStyles::gridBackgroundColor();
        const QRect button = QRect(add->mapTo(container, QPoint(0, 0)), add->size());
        int foreign = 0;
        // Scans the whole row through the add button's centre. A 2-pixel margin around the button
        // is excluded, so only pixels clearly outside it are counted.
        for (int x = 0; x < image.width(); ++x) {
            if (x < button.left() - 2 || x > button.right() + 2)
                foreign += image.pixelColor(x, button.center().y()) != background;
        }
        EXPECT_EQ(foreign, 0) << name.toStdString();
        // A pixel 6 in from the button's left edge must differ from the background, which proves
        // the button itself is drawn.
        EXPECT_NE(image.pixelColor(button.left() + 6, button.center().y()), background) << name.toStdString();
    }
}

} // namespace

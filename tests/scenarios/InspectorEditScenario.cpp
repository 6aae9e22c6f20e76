#include "ScenarioTest.h"

#include "app/PTWindow.h"
#include "browser/grid/PTGridView.h"
#include "library/PTLibraryController.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTSVGFileCheck.h"
#include "sidebar/inspector/PTIconSideBarColorWell.h"
#include "sidebar/inspector/PTIconSideBarController.h"
#include "sidebar/inspector/PTIconSideBarPreviewImageView.h"
#include "sidebar/inspector/PTIconSideBarPreviewViewController.h"
#include "ui/colour/PTColorBlockView.h"
#include "ui/colour/PTColourPickerController.h"
#include "ui/colour/PTSaturationAndBrightnessView.h"
#include "ui/views/PTPopover.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

using InspectorEditScenario = ScenarioTest;

// The inspector's shown field of that kind with the accessible name; null while there is none.
template <typename Field>
Field* shownField(QWidget* inspector, const QString& accessibleName)
{
    for (Field* field : inspector->findChildren<Field*>())
        if (field->isVisible() && field->accessibleName() == accessibleName)
            return field;
    return nullptr;
}

// The application's check of SVG files, held until the scenario lets it go on: the window is driven while a large
// selection is still being checked, as on a library whose files take seconds to read.
class HeldSVGCheck : public PTSVGFileCheck {
public:
    explicit HeldSVGCheck(std::shared_ptr<const PTSVGFileCheck> real) : real_(std::move(real)) {}

    bool isValidSVGFile(const QString& path) const override
    {
        {
            std::unique_lock lock(mutex_);
            // Bounded, so that a scenario failing before it lets go leaves no worker waiting for ever.
            released_.wait_for(lock, std::chrono::minutes(1), [this] { return free_; });
        }
        return real_ ? real_->isValidSVGFile(path) : true;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex_);
            free_ = true;
        }
        released_.notify_all();
    }
    const std::shared_ptr<const PTSVGFileCheck>& real() const { return real_; }

private:
    std::shared_ptr<const PTSVGFileCheck> real_;
    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    bool free_ = false;
};

// A tag typed in the inspector and confirmed with Return (then Tab, on to the next field) shows at once and is in
// the store on disk moments later, where a kill no longer loses it; nothing else has to happen first.
TEST_F(InspectorEditScenario, ATagConfirmedWithReturnIsInTheStoreOnDisk)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Tagged"));
    clickGridItem(QStringLiteral("Circle"));
    QTextEdit* tags = nullptr;
    ASSERT_TRUE(waitFor([&] { return (tags = shownField<QTextEdit>(inspector(), QStringLiteral("Tags"))); }))
        << "no tags field in the inspector";
    QTest::mouseClick(tags->viewport(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([tags] { return tags->hasFocus(); }));
    QTest::keyClicks(tags, QStringLiteral("urgent"));
    QTest::keyClick(tags, Qt::Key_Return);
    QTest::keyClick(tags, Qt::Key_Tab);
    EXPECT_FALSE(tags->hasFocus()) << "Tab moves on";
    EXPECT_EQ(selectedItemNames(), QStringList{"Circle"});
    const QString stored = QStringLiteral("SELECT tagsString FROM PTItem WHERE name = 'Circle'");
    // A hang bound only: the save starts at once.
    EXPECT_TRUE(waitFor([&] { return storeColumnOnDisk(stored).value(0).split(u',').contains(QStringLiteral("urgent")); }))
        << "the store on disk holds " << storeColumnOnDisk(stored).join(QStringLiteral(", ")).toStdString();
}

// Of a selection too large to check before it shows, with one icon's file gone, nothing is saved while its files
// are being checked: the description typed then does not reach the icons, not even when another set is chosen,
// and the selection shows the error view once the check has answered.
TEST_F(InspectorEditScenario, ALargeDamagedSelectionTakesNoEditWhileItIsChecked)
{
    constexpr int Count = PTIconSideBarController::SelectionCheckedAtOnce + 44;
    QTemporaryDir source;
    for (int i = 0; i < Count; ++i) {
        QFile file(QDir(source.path()).filePath(QStringLiteral("icon-%1.svg").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"/></svg>)");
    }
    importFolder(QStringLiteral("shapes"), QStringLiteral("Other"));
    importFolder(source.path(), QStringLiteral("Checked"));
    const QStringList identifier =
        storeColumnOnDisk(QStringLiteral("SELECT identifier FROM PTCollection WHERE name = 'Checked'"));
    ASSERT_EQ(identifier.size(), 1);
    const QString gone = PTLibraryController::currentLibrary()->locationByAppendingPath(
        PTLibraryController::SetsFolderName + QStringLiteral("/%1/icon-7.svg").arg(identifier[0]), false);
    ASSERT_TRUE(QFile::remove(gone)) << gone.toStdString();

    // One icon is checked before the window shows it (the inspector shows its name once it was); the others only
    // on a worker.
    const QString first = gridItemNames().value(0);
    clickGridItem(first);
    ASSERT_TRUE(waitFor([&] {
        const QLineEdit* name = shownField<QLineEdit>(inspector(), QStringLiteral("Name"));
        return name && name->text() == first;
    }));
    const auto held = std::make_shared<HeldSVGCheck>(PTSVGFileCheck::installed());
    PTSVGFileCheck::install(held);
    press(QKeySequence::SelectAll);
    ASSERT_TRUE(waitFor([&] { return selectedItemNames().size() == Count; }));
    const QString shownCount = QStringLiteral("%1 Items").arg(Count);
    ASSERT_TRUE(waitFor([&] {
        const QList<QLabel*> labels = inspector()->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(),
                           [&](const QLabel* label) { return label->isVisible() && label->text() == shownCount; });
    })) << "the inspector does not show the selection";

    QLineEdit* description = shownField<QLineEdit>(inspector(), QStringLiteral("Description"));
    ASSERT_NE(description, nullptr);
    QTest::mouseClick(description, Qt::LeftButton);
    QTest::keyClicks(description, QStringLiteral("Leaked"));
    QTest::keyClick(description, Qt::Key_Return);
    EXPECT_NE(description->text(), QStringLiteral("Leaked")) << "the field took the keys";
    clickSourceListRow(QStringLiteral("Other"));
    ASSERT_TRUE(waitFor([&] { return gridItemNames() == QStringList({"Circle", "Square", "Triangle"}); }));
    held->release();
    // Saves end in the order they began: once this one has, any the set change began has too.
    bool saved = false;
    PTSaveManagedObjectContextWithCompletion([&saved](const pt::Error&) { saved = true; });
    ASSERT_TRUE(waitFor([&saved] { return saved; }));
    EXPECT_EQ(storeColumnOnDisk(QStringLiteral("SELECT COUNT(*) FROM PTItem WHERE informativeText = 'Leaked'")),
              QStringList{"0"});

    clickSourceListRow(QStringLiteral("Checked"));
    ASSERT_TRUE(waitFor([&] { return gridItemNames().size() == Count; }));
    clickGridItem(gridItemNames().value(0));
    press(QKeySequence::SelectAll);
    EXPECT_TRUE(waitFor([] { return visibleWidget(QStringLiteral("Damaged icons")) != nullptr; }))
        << "no error view for the damaged selection";
    PTSVGFileCheck::install(held->real());
}

} // namespace

// A colour chosen in the inspector's well recolours the preview the window shows at once, for one icon as for a
// selection summed up a step per turn; the selection stays as it was.
TEST_F(InspectorEditScenario, AColourChosenInTheWellRecoloursThePreviewAtOnce)
{
    constexpr int Many = PTIconSideBarController::SelectionCheckedAtOnce + 4;
    QTemporaryDir source;
    for (int i = 0; i < Many; ++i) {
        QFile file(QDir(source.path()).filePath(QStringLiteral("icon-%1.svg").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><circle cx="12" cy="12" r="9" fill="#2f6fde"/></svg>)");
    }
    importFolder(source.path(), QStringLiteral("Coloured"));
    for (const int count : {1, Many}) {
        SCOPED_TRACE(count);
        // The keys go back to the window once the picker has gone.
        window()->activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window(); }));
        clickGridItem(gridItemNames().value(0));
        if (count > 1)
            press(QKeySequence::SelectAll);
        ASSERT_TRUE(waitFor([&] { return selectedItemNames().size() == count; }));
        PTIconSideBarPreviewViewController* preview = nullptr;
        ASSERT_TRUE(waitFor([&] {
            preview = inspector()->findChild<PTIconSideBarPreviewViewController*>();
            return preview && preview->isVisible() && !preview->imageView()->image().isNull();
        })) << "no preview of the icon";
        // What the window shows in the middle of the preview, as last drawn: a view not drawn again keeps its pixels.
        const auto shown = [preview] {
            QWidget* top = preview->window();
            const QPoint middle = preview->imageView()->mapTo(top, preview->imageView()->rect().center());
            const QImage screen = top->screen()->grabWindow(top->winId()).toImage();
            return screen.pixelColor(middle * screen.devicePixelRatio());
        };
        const QColor before = shown();

        QTest::mouseClick(preview->colorWell(), Qt::LeftButton);
        PTColourPickerController* picker = nullptr;
        ASSERT_TRUE(waitFor([&] { return (picker = preview->colorWell()->colorController()) != nullptr; }))
            << "the well opened no picker";
        // Low in the square for the first, high for the second: far from each other and from the icon's blue.
        PTSaturationAndBrightnessView* square = picker->saturationAndBrightnessView();
        const int y = count == 1 ? square->height() - 2 : 2;
        QTest::mouseClick(square, Qt::LeftButton, {}, QPoint(square->width() - 2, y));
        picker->popover()->hide();
        ASSERT_TRUE(waitFor([&] { return !preview->colorWell()->colorController(); }));
        EXPECT_EQ(selectedItemNames().size(), count);
        QColor after;
        EXPECT_TRUE(waitFor([&] { return (after = shown()) != before; }))
            << "the preview kept " << before.name().toStdString() << " for "
            << preview->colorWell()->color().name().toStdString();
    }
}

// The first colour chosen for an icon of many colours, one of them black (the default fill of its shadows),
// recolours the whole preview: a well with no colour opens its picker on all of the icon's colours, not on the
// black that stands for none. As a user meets it: the icon clicked in the grid, a green swatch clicked in the
// well's popover.
TEST_F(InspectorEditScenario, TheFirstColourChosenRecoloursAnIconOfManyColours)
{
    QTemporaryDir source;
    for (const char* name : {"010editor.svg", "0ad.svg", "1password.svg"})
        ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/icons/Papirus/64x64/apps/") + QLatin1String(name),
                                QDir(source.path()).filePath(QLatin1String(name))));
    importFolder(source.path(), QStringLiteral("Apps"));
    clickGridItem(QStringLiteral("010editor"));
    PTIconSideBarPreviewViewController* preview = nullptr;
    ASSERT_TRUE(waitFor([&] {
        preview = inspector()->findChild<PTIconSideBarPreviewViewController*>();
        return preview && preview->isVisible() && !preview->imageView()->image().isNull()
               && preview->colorWell()->mode() == 1;
    })) << "no preview of the icon offering its colours";
    ASSERT_FALSE(preview->colorWell()->color().isValid()) << "the well has a colour before one was chosen";
    const std::vector<QColor>& palette = preview->colorWell()->replacementColors();
    ASSERT_NE(std::find(palette.begin(), palette.end(), QColor(Qt::black)), palette.end())
        << "the icon draws no black: the fixture no longer shows the fault";
    // How much of the preview, as the window last drew it, is plainly green: none of the orange icon is.
    const auto greenShare = [preview] {
        QWidget* top = preview->window();
        const QImage screen = top->screen()->grabWindow(top->winId()).toImage();
        const QRect area(preview->imageView()->mapTo(top, QPoint(0, 0)) * screen.devicePixelRatio(),
                         preview->imageView()->size() * screen.devicePixelRatio());
        int green = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = screen.pixelColor(x, y);
                green += pixel.green() > pixel.red() + 40 && pixel.green() > pixel.blue() + 40;
            }
        }
        return double(green) / double(std::max(1LL, qint64(area.width()) * area.height()));
    };
    ASSERT_LT(greenShare(), 0.01);

    QTest::mouseClick(preview->colorWell(), Qt::LeftButton);
    PTColourPickerController* picker = nullptr;
    ASSERT_TRUE(waitFor([&] { return (picker = preview->colorWell()->colorController()) != nullptr; }))
        << "the well opened no picker";
    PTColorBlockView* swatches = picker->colorBlockView();
    ASSERT_TRUE(waitFor([&] { return swatches->isVisible() && swatches->width() > 100; }));
    // A green of the built-in swatches, which come after the swatch for none.
    const auto green = std::find_if(swatches->colors().begin(), swatches->colors().end(), [](const QColor& color) {
        return color.hsvHue() >= 75 && color.hsvHue() <= 160 && color.hsvSaturationF() > 0.6F && color.valueF() > 0.4F;
    });
    ASSERT_NE(green, swatches->colors().end()) << "no green swatch";
    const int index = int(green - swatches->colors().begin()) + 1;
    QTest::mouseClick(swatches, Qt::LeftButton, {},
                      PTColorBlockView::rectForIndex(index, PTColorBlockView::numberOfColumns(swatches->width())).center());
    ASSERT_EQ(preview->colorWell()->color(), *green) << "the well did not take the swatch";
    picker->popover()->hide();
    ASSERT_TRUE(waitFor([&] { return !preview->colorWell()->colorController(); }));
    double share = 0;
    EXPECT_TRUE(waitFor([&] { return (share = greenShare()) > 0.1; }))
        << "the preview stays in its own colours (" << share * 100 << "% green) under a well of "
        << green->name().toStdString();
}

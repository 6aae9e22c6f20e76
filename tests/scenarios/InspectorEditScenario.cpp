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

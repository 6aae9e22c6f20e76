#include "platform/ui/SheetHost.h"

#include "TestSupport.h"

#include "platform/ui/ModalRunner.h"
#include "ui/views/PTSheet.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

TEST(SheetHostTest, SheetSitsUnderTheTopEdgeAndFollowsItsParent)
{
    QWidget window;
    window.setGeometry(100, 80, 400, 300);
    window.show();
    auto* sheet = new QWidget;
    sheet->resize(200, 100);
    int completions = 0;
    int lastCode = -1;
    pt::SheetHost::begin(&window, sheet, [&](int code) {
        ++completions;
        lastCode = code;
    });

    EXPECT_EQ(pt::SheetHost::attachedSheet(&window), sheet);
    EXPECT_EQ(pt::SheetHost::parentOfSheet(sheet), &window);
    EXPECT_TRUE(sheet->isWindow());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->geometry().topLeft(), QPoint(200, 80));

    window.setGeometry(300, 150, 600, 300);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return sheet->geometry().topLeft() == QPoint(500, 150); }));

    pt::SheetHost::end(sheet, 5);
    pt::SheetHost::end(sheet, 6);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(lastCode, 5);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(pt::SheetHost::attachedSheet(&window), nullptr);
}

TEST(SheetHostTest, ASheetCanCarryASheetAndADestroyedSheetDetaches)
{
    QWidget window;
    window.show();
    auto* first = new QWidget;
    auto* second = new QWidget;
    pt::SheetHost::begin(&window, first);
    pt::SheetHost::begin(first, second);
    EXPECT_EQ(pt::SheetHost::attachedSheet(&window), first);
    EXPECT_EQ(pt::SheetHost::attachedSheet(first), second);

    delete second;
    EXPECT_EQ(pt::SheetHost::attachedSheet(first), nullptr);
    pt::SheetHost::end(first, 0);
}

// A sheet asked for on a window that shows one comes up once that one has ended, in the order asked; one taken
// back while it waits never shows, and its completion says so.
TEST(SheetHostTest, ASheetAskedForWhileOneIsUpWaitsItsTurn)
{
    QWidget window;
    window.show();
    auto* first = new QWidget;
    auto* second = new QWidget;
    auto* third = new QWidget;
    std::vector<int> codes;
    pt::SheetHost::begin(&window, first);
    pt::SheetHost::begin(&window, second, [&](int code) { codes.push_back(code); });
    pt::SheetHost::begin(&window, third);
    EXPECT_EQ(pt::SheetHost::attachedSheet(&window), first);
    EXPECT_EQ(pt::SheetHost::attachedSheet(first), nullptr);
    EXPECT_FALSE(second->isVisible());

    EXPECT_TRUE(pt::SheetHost::end(second, 7));
    EXPECT_EQ(codes, std::vector<int>{7});
    EXPECT_FALSE(pt::SheetHost::end(second, 8));
    pt::SheetHost::end(first, 0);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return pt::SheetHost::attachedSheet(&window) == third; }));
    EXPECT_TRUE(third->isVisible());
    EXPECT_FALSE(second->isVisible());
    pt::SheetHost::end(third, 0);
    delete second;
}

// A sheet asked for, or asked for on top, while an alert awaits its answer would block the alert: both wait until
// it has been answered, and come up then, the one asked for on top first and on top.
TEST(SheetHostTest, SheetsAskedForDuringAnAlertComeAfterIt)
{
    QWidget window;
    window.show();
    auto* sheet = new QWidget;
    auto* progress = new QWidget;
    QDialog alert;
    bool shownDuringAlert = true;
    pt::ModalRunner::setHook([&](QWidget* modal) {
        pt::SheetHost::begin(&window, sheet);
        pt::SheetHost::beginOnTop(&window, progress);
        QCoreApplication::processEvents();
        shownDuringAlert = sheet->isVisible() || progress->isVisible();
        static_cast<QDialog*>(modal)->accept();
    });
    pt::ModalRunner::run(&alert);
    pt::ModalRunner::setHook({});
    EXPECT_FALSE(shownDuringAlert) << "a sheet came up over the alert";
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return progress->isVisible(); }));
    EXPECT_EQ(pt::SheetHost::attachedSheet(&window), progress);
    EXPECT_FALSE(sheet->isVisible());
    pt::SheetHost::end(progress, 0);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return sheet->isVisible(); }));
    EXPECT_EQ(pt::SheetHost::attachedSheet(&window), sheet);
    pt::SheetHost::end(sheet, 0);
    delete sheet;
    delete progress;
}

// A window that runs modally itself (the welcome window setting up a library) shows its progress at once: the sheet
// waits only for a run other than its window's own, such as an alert over it.
TEST(SheetHostTest, ASheetOnTheWindowThatRunsModallyShowsAtOnce)
{
    QDialog window;
    auto* progress = new QWidget(nullptr);
    auto* later = new QWidget(nullptr);
    bool shownInRun = false;
    bool shownDuringAlert = true;
    pt::ModalRunner::setHook([&](QWidget* modal) {
        if (modal != &window) {
            pt::SheetHost::begin(&window, later);
            QCoreApplication::processEvents();
            shownDuringAlert = later->isVisible();
            static_cast<QDialog*>(modal)->accept();
            return;
        }
        pt::SheetHost::beginOnTop(&window, progress);
        QCoreApplication::processEvents();
        shownInRun = progress->isVisible() && pt::SheetHost::attachedSheet(&window) == progress;
        pt::SheetHost::end(progress, 0);
        QDialog alert;
        pt::ModalRunner::run(&alert);
        window.accept();
    });
    pt::ModalRunner::run(&window);
    pt::ModalRunner::setHook({});
    EXPECT_TRUE(shownInRun) << "the progress sheet waited for its own window's run";
    EXPECT_FALSE(shownDuringAlert) << "a sheet came up over an alert on the running window";
    pt::SheetHost::end(later, 0);
    delete progress;
    delete later;
}

// A sheet that comes back from under the sheet on it (an export's sheet once its progress has ended) while an alert
// awaits its answer (what the export lost) would block the alert: it stays out of sight until the alert has gone.
TEST(SheetHostTest, ASheetUncoveredDuringAnAlertComesBackAfterIt)
{
    QWidget window;
    window.show();
    auto* below = new QWidget;
    auto* progress = new QWidget;
    pt::SheetHost::begin(&window, below);
    pt::SheetHost::beginOnTop(&window, progress);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return progress->isVisible() && below->isHidden(); }));
    pt::SheetHost::end(progress, 1);
    QDialog alert;
    bool shownDuringAlert = true;
    pt::ModalRunner::setHook([&](QWidget* modal) {
        QCoreApplication::processEvents();
        shownDuringAlert = below->isVisible();
        static_cast<QDialog*>(modal)->accept();
    });
    pt::ModalRunner::run(&alert);
    pt::ModalRunner::setHook({});
    EXPECT_FALSE(shownDuringAlert) << "the sheet came back over the alert";
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return below->isVisible(); })) << "the sheet never came back";
    pt::SheetHost::end(below, 0);
    delete progress;
    delete below;
}

// Work going on shows its progress over the sheet up. When the sheet beneath ends first (its owner deletes it
// with all it holds), the one on it stays up on the window, and the window's turn passes on only when it ends.
TEST(SheetHostTest, ASheetOutlivesTheSheetItSatOn)
{
    QWidget window;
    window.show();
    auto* beneath = new QWidget;
    auto* waiting = new QWidget;
    const QPointer<QWidget> onTop = new QWidget;
    pt::SheetHost::begin(&window, beneath);
    pt::SheetHost::beginOnTop(&window, onTop);
    pt::SheetHost::begin(&window, waiting);
    ASSERT_EQ(pt::SheetHost::attachedSheet(beneath), onTop);

    pt::SheetHost::end(beneath, 0);
    delete beneath;
    ASSERT_FALSE(onTop.isNull()) << "the sheet went with the one beneath it";
    EXPECT_TRUE(onTop->isVisible());
    EXPECT_EQ(pt::SheetHost::attachedSheet(&window), onTop);
    EXPECT_EQ(pt::SheetHost::parentOfSheet(onTop), &window);
    QCoreApplication::processEvents();
    EXPECT_FALSE(waiting->isVisible());

    pt::SheetHost::end(onTop, 0);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return pt::SheetHost::attachedSheet(&window) == waiting; }));
    pt::SheetHost::end(waiting, 0);
    delete onTop;
}

// A window that goes cancels what it carries and what waits for it: each completion runs once, with code 0, and a
// later window at its address starts with no sheets of its own.
TEST(SheetHostTest, AWindowThatGoesCancelsItsSheets)
{
    alignas(QWidget) std::byte storage[sizeof(QWidget)];
    QWidget* window = new (storage) QWidget;
    window->show();
    std::map<std::string, std::vector<int>> codes;
    const auto recorder = [&codes](const char* name) {
        return [&codes, name](int code) { codes[name].push_back(code); };
    };
    const QPointer<QWidget> shown = new QWidget;
    const QPointer<QWidget> onTop = new QWidget;
    auto* waiting = new QWidget;
    pt::SheetHost::begin(window, shown, recorder("shown"));
    pt::SheetHost::beginOnTop(window, onTop, recorder("on top"));
    pt::SheetHost::begin(window, waiting, recorder("waiting"));
    ASSERT_EQ(pt::SheetHost::attachedSheet(shown), onTop);

    window->~QWidget();
    const std::map<std::string, std::vector<int>> cancelled = {{"shown", {0}}, {"on top", {0}}, {"waiting", {0}}};
    EXPECT_EQ(codes, cancelled);
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(onTop.isNull());

    window = new (storage) QWidget;
    window->show();
    EXPECT_EQ(pt::SheetHost::attachedSheet(window), nullptr);
    auto* later = new QWidget;
    pt::SheetHost::begin(window, later);
    EXPECT_EQ(pt::SheetHost::attachedSheet(window), later);
    pt::SheetHost::end(later, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(pt::SheetHost::attachedSheet(window), nullptr) << "the new window took up the old one's queue";
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_FALSE(pt::SheetHost::end(waiting, 1)) << "the sheet still waits for a window that has gone";
    EXPECT_EQ(codes, cancelled);
    delete later;
    window->~QWidget();
    delete waiting;
}

// When a window's last sheet ends, the keys go back to the window, to the widget that had them before the first
// sheet came up. A sheet that ends right after the one on it never comes back to take them as it goes.
TEST(SheetHostTest, TheKeysGoBackToTheWidgetThatHadThem)
{
    QWidget window;
    auto* top = new QLineEdit(&window);
    auto* bottom = new QLineEdit(&window);
    bottom->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, pt::test::HangMs));
    bottom->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), bottom);

    auto* sheet = new QLineEdit;
    auto* onIt = new QLineEdit;
    pt::SheetHost::begin(&window, sheet);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return QApplication::activeWindow() == sheet; }));
    pt::SheetHost::beginOnTop(&window, onIt);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return QApplication::activeWindow() == onIt; }));
    pt::SheetHost::end(onIt, 0);
    pt::SheetHost::end(sheet, 0);
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] {
        return QGuiApplication::focusWindow() == window.windowHandle() && QApplication::focusWidget() == bottom;
    })) << "the keys are with " << QGuiApplication::focusWindow() << " " << QApplication::focusWidget();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_NE(QApplication::focusWidget(), top);
    delete onIt;
    delete sheet;
}

// Escape and a close by the desktop never hide a sheet behind its owner's back: they are its cancel action.
TEST(SheetHostTest, EscapeOnASheetIsItsCancel)
{
    QWidget window;
    window.show();
    for (const bool withCancel : {false, true}) {
        SCOPED_TRACE(withCancel);
        auto* sheet = new PTSheet;
        int cancels = 0;
        if (withCancel)
            sheet->setCancelAction([&] {
                ++cancels;
                pt::SheetHost::end(sheet, 0);
            });
        pt::SheetHost::begin(&window, sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet, pt::test::HangMs));
        QTest::keyClick(sheet, Qt::Key_Escape);
        sheet->close();
        EXPECT_EQ(cancels, withCancel ? 1 : 0);
        EXPECT_EQ(sheet->isVisible(), !withCancel);
        EXPECT_EQ(pt::SheetHost::attachedSheet(&window), withCancel ? nullptr : sheet);
        pt::SheetHost::end(sheet, 0);
        delete sheet;
    }
}

} // namespace

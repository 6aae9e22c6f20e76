#include "platform/ui/SheetPassThrough.h"

#include "BellWatch.h"
#include "TestSupport.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SheetHost.h"

#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace {

// A window with a menu bar that counts the closes it hears and refuses them, as the main window does.
class Window : public QWidget {
public:
    Window() : bar(new QMenuBar(this)), file(bar->addMenu(QStringLiteral("File")))
    {
        file->addAction(QStringLiteral("Quit"));
        (new QVBoxLayout(this))->setMenuBar(bar);
        resize(400, 300);
        show();
    }
    // As the window system delivers them: Qt alone drops both while a modal window blocks this one.
    void askToClose() { QWindowSystemInterface::handleCloseEvent(windowHandle()); }
    void clickFile()
    {
        const QPoint at = bar->mapTo(this, bar->actionGeometry(file->menuAction()).center());
        QWindowSystemInterface::handleMouseEvent(windowHandle(), at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                                                 QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent(windowHandle(), at, mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                                                 QEvent::MouseButtonRelease);
        QCoreApplication::processEvents();
    }

    QMenuBar* bar;
    QMenu* file;
    int closes = 0;
    int returns = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        event->ignore();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return)
            ++returns;
        QWidget::keyPressEvent(event);
    }
};

// The close button and the menu bar of a window handed over get through its sheet; those of other windows, and
// those of a window while a modal run is up, do not.
TEST(SheetPassThroughTest, TheCloseAndTheMenuBarOfAGivenWindowGetThroughItsSheet)
{
    Window given;
    Window other;
    pt::SheetPassThrough::letThrough(&given);
    for (Window* window : {&given, &other}) {
        SCOPED_TRACE(window == &given ? "given" : "other");
        auto* sheet = new QWidget;
        sheet->resize(200, 80);
        pt::SheetHost::begin(window, sheet);
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet, pt::test::HangMs));
        window->askToClose();
        QCoreApplication::processEvents();
        EXPECT_EQ(window->closes, window == &given ? 1 : 0);
        window->clickFile();
        EXPECT_EQ(window->file->isVisible(), window == &given);
        window->file->close();

        // An alert awaiting its answer holds both back.
        QDialog alert;
        pt::ModalRunner::setHook([window](QWidget* modal) {
            window->askToClose();
            window->clickFile();
            static_cast<QDialog*>(modal)->reject();
        });
        const int before = window->closes;
        pt::ModalRunner::run(&alert);
        pt::ModalRunner::setHook({});
        EXPECT_EQ(window->closes, before);
        EXPECT_FALSE(window->file->isVisible());
        pt::SheetHost::end(sheet, 0);
        delete sheet;
    }
    // Without a sheet a close goes its usual way.
    given.askToClose();
    QCoreApplication::processEvents();
    EXPECT_EQ(given.closes, 2);
}

// A window under a sheet that the desktop makes active (a click on it) would drop the keys: the sheet has them,
// and the click on the window rings the sheet's bell.
TEST(SheetPassThroughTest, AWindowUnderASheetHandsTheKeysToIt)
{
    Window window;
    pt::SheetPassThrough::letThrough(&window);
    auto* sheet = new QWidget;
    sheet->resize(200, 80);
    pt::SheetHost::begin(&window, sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet, pt::test::HangMs));
    pt::test::BellWatch bell;
    const QPoint at(200, 250);
    QWindowSystemInterface::handleMouseEvent(window.windowHandle(), at, window.mapToGlobal(at), Qt::LeftButton,
                                             Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleWindowActivated(window.windowHandle(), Qt::MouseFocusReason);
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] {
        return QGuiApplication::focusWindow() == sheet->windowHandle() && bell.rungFor.size() == 1;
    })) << "the keys stay with the window under the sheet";
    EXPECT_EQ(bell.rungFor.value(0), sheet);
    pt::SheetHost::end(sheet, 0);
    delete sheet;
}

// An alert or a sheet that Return answers: its OK button is the default.
class Answerable : public QDialog {
public:
    Answerable()
    {
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        resize(200, 80);
    }
};

// Keys the desktop gives a window under an alert or a sheet: the X server sends them to the window that had the
// focus, until the window manager has moved it (typed ahead of the alert, or while it maps).
void queueReturnOnWindowBeneath(QWidget* window)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent(window->windowHandle(), type, Qt::Key_Return, Qt::NoModifier);
}

// Whether Return was typed while the alert was up or before it showed, it answers the alert.
TEST(SheetPassThroughTest, KeysGivenToAWindowUnderAnAlertReachTheAlert)
{
    Window window;
    pt::SheetPassThrough::letThrough(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, pt::test::HangMs));
    for (const bool typedAhead : {false, true}) {
        SCOPED_TRACE(typedAhead ? "typed before the alert showed" : "typed while the alert was up");
        Answerable alert;
        if (typedAhead)
            queueReturnOnWindowBeneath(&window);
        pt::ModalRunner::setHook([&window, typedAhead](QWidget* modal) {
            if (!typedAhead)
                queueReturnOnWindowBeneath(&window);
            QWindowSystemInterface::flushWindowSystemEvents();
            // Unanswered, it ends here rather than at the deadline.
            if (modal->isVisible())
                static_cast<QDialog*>(modal)->reject();
        });
        EXPECT_EQ(pt::ModalRunner::run(&alert), QDialog::Accepted) << "Return never reached the alert";
        pt::ModalRunner::setHook({});
    }
}

TEST(SheetPassThroughTest, KeysGivenToAWindowUnderASheetReachTheSheet)
{
    Window window;
    pt::SheetPassThrough::letThrough(&window);
    auto* sheet = new Answerable;
    pt::SheetHost::begin(&window, sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet, pt::test::HangMs));
    queueReturnOnWindowBeneath(&window);
    QWindowSystemInterface::flushWindowSystemEvents();
    EXPECT_EQ(sheet->result(), QDialog::Accepted) << "Return never reached the sheet";
    pt::SheetHost::end(sheet, 0);
    delete sheet;
}

// A sheet holds only the window it is attached to: another window made active keeps the focus, and the keys typed
// in it, with no bell.
TEST(SheetPassThroughTest, AWindowNoSheetBlocksKeepsItsKeys)
{
    Window sheeted;
    Window free;
    pt::SheetPassThrough::letThrough(&sheeted);
    pt::SheetPassThrough::letThrough(&free);
    auto* sheet = new Answerable;
    pt::SheetHost::begin(&sheeted, sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet, pt::test::HangMs));
    pt::test::BellWatch bell;
    QWindowSystemInterface::handleWindowActivated(free.windowHandle(), Qt::MouseFocusReason);
    QWindowSystemInterface::flushWindowSystemEvents();
    queueReturnOnWindowBeneath(&free);
    // Twice: an activation handed on from the first would be delivered by the second.
    QWindowSystemInterface::flushWindowSystemEvents();
    QWindowSystemInterface::flushWindowSystemEvents();
    EXPECT_EQ(QGuiApplication::focusWindow(), free.windowHandle()) << "the sheet took the focus";
    EXPECT_EQ(free.returns, 1) << "the key went to the sheet";
    EXPECT_EQ(sheet->result(), 0);
    EXPECT_TRUE(bell.rungFor.isEmpty());
    pt::SheetHost::end(sheet, 0);
    delete sheet;
}

} // namespace

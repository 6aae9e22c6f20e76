#include "ImportTestSupport.h"

#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PTQuitRequest.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/ModalRunner.h"
#include "transfer/import/PTCorruptImagesSheetController.h"
#include "transfer/import/PTPasteBoard.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using namespace pt::test;

class CorruptImagesSheet : public ImportTest {
protected:
    void TearDown() override
    {
        pt::ModalRunner::setHook(nullptr);
        pt::ModalRunner::setDeadline(0);
        ImportTest::TearDown();
    }
};

TEST_F(CorruptImagesSheet, ListsRevealsOnceAndCloses)
{
    const QVector<PTImporter2::Rejected> files{
        {"/tmp/a.png", "not an image"}, {"/tmp/b.png", "too large (100000 x 100000 pixels)"}, {"/tmp/c.gif", "dangling link"}};
    PTCorruptImagesSheetController sheet(files);
    EXPECT_EQ(sheet.window()->accessibleName(), "File Issues");
    ASSERT_EQ(sheet.list()->count(), 3);
    EXPECT_EQ(sheet.list()->item(1)->text(), QString::fromUtf8("b.png — too large (100000 x 100000 pixels)"));

    pt::ModalRunner::setDeadline(pt::test::HangMs);
    QImage screenshot;
    pt::ModalRunner::setHook([&](QWidget* window) {
        screenshot = writeScreenshot(window, "file-issues-sheet");
        sheet.revealButton()->click();
    });
    sheet.presentSheetFromWindow(nullptr);
    EXPECT_EQ(shell->revealed, (QStringList{"/tmp/a.png", "/tmp/b.png", "/tmp/c.gif"}));
    EXPECT_FALSE(sheet.window()->isVisible());

    // The title band on top, the list's field in the middle, the sheet's body at the left edge, the accent of
    // the default button at the bottom right.
    ASSERT_FALSE(screenshot.isNull());
    const int x = screenshot.width() / 2;
    const QColor band = screenshot.pixelColor(x, 4);
    const QColor list = screenshot.pixelColor(x, screenshot.height() / 2);
    const QColor body = screenshot.pixelColor(4, screenshot.height() / 2);
    const QColor button = screenshot.pixelColor(screenshot.width() - 40, screenshot.height() - 28);
    EXPECT_NE(band, body);
    EXPECT_NE(list, body);
    EXPECT_GT(button.blue(), button.red() + 60) << button.name().toStdString();
    EXPECT_GT(screenshot.height(), 250);
}

// A quit never waits for the user to close the report: asked while it is up, the sheet closes; asked before it
// comes (the quit waiting for the import it reports on), the sheet is not shown. A notice says what it listed.
TEST_F(CorruptImagesSheet, AQuitDoesNotWaitForTheSheet)
{
    QVector<PTImporter2::Rejected> files;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"})
        files.append({QStringLiteral("/tmp/") + QLatin1String(name), QStringLiteral("not an image")});
    for (const bool quitBefore : {false, true}) {
        SCOPED_TRACE(quitBefore ? "quit before the sheet" : "quit while it is up");
        shell->notices.clear();
        PTQuitRequest::setPending(quitBefore);
        PTCorruptImagesSheetController sheet(files);
        int shown = 0;
        // Only a hang reaches the deadline, which then ends the sheet as if it timed out.
        pt::ModalRunner::setDeadline(pt::test::HangMs);
        pt::ModalRunner::setHook([&](QWidget*) {
            ++shown;
            PTQuitRequest::setPending(true);
            pt::NotificationCenter::defaultCenter().post(PTLibraryController::WillTerminateNotification, qApp);
        });
        sheet.presentSheetFromWindow(nullptr);
        EXPECT_EQ(shown, quitBefore ? 0 : 1);
        EXPECT_FALSE(sheet.window()->isVisible());
        EXPECT_EQ(shell->notices,
                  QStringList{"File Issues: 5 | These files could not be imported: a.png, b.png, c.png and 2 more."});
    }
    PTQuitRequest::setPending(false);
}

// While the issues are listed, the import's follow-up (the title "Import Complete", the end) waits.
TEST_F(CorruptImagesSheet, TheFollowUpWaits)
{
    PTCollection* set = makeSet("Issues");
    saveAndWait();
    const QString bad = source("text.png", "this is no image");
    pt::ModalRunner::setDeadline(pt::test::HangMs);
    QStringList titlesWhileOpen;
    int presented = 0;
    pt::ModalRunner::setHook([&](QWidget* window) {
        ++presented;
        titlesWhileOpen = shell->sheets.isEmpty() ? QStringList() : shell->sheets.first()->titles;
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (button->accessibleName() == "Close")
                button->click();
        }
    });
    bool done = false;
    PTPasteBoard::importIcons({QUrl::fromLocalFile(bad)}, 0x143DC, set, nullptr, [&] { done = true; });
    ASSERT_TRUE(runMainQueueUntil([&] { return done; }));
    EXPECT_EQ(presented, 1);
    EXPECT_FALSE(titlesWhileOpen.contains(PTPasteBoard::ImportCompleteTitle));
    ASSERT_FALSE(shell->sheets.isEmpty());
    EXPECT_TRUE(shell->sheets.first()->titles.contains(PTPasteBoard::ImportCompleteTitle));
    EXPECT_TRUE(shell->sheets.first()->sessionEnded);
}

// Return answers the default button, Close, wherever the sheet's focus is; it never reveals the files (the file
// manager would then take the keys).
TEST_F(CorruptImagesSheet, ReturnPressesOnlyClose)
{
    const QVector<PTImporter2::Rejected> files{{"/tmp/a.png", "not an image"}};
    struct Case {
        const char* focus;
        std::function<QWidget*(PTCorruptImagesSheetController&)> widget;
    };
    const Case cases[] = {
        {"as the sheet opens",
         [](PTCorruptImagesSheetController& sheet) {
             QWidget* focus = sheet.window()->focusWidget();
             return focus ? focus : static_cast<QWidget*>(sheet.window());
         }},
        {"on the list", [](PTCorruptImagesSheetController& sheet) { return sheet.list(); }},
        {"on Reveal", [](PTCorruptImagesSheetController& sheet) { return sheet.revealButton(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        PTCorruptImagesSheetController sheet(files);
        bool closed = false;
        QObject::connect(sheet.closeButton(), &QPushButton::clicked, [&closed] { closed = true; });
        pt::ModalRunner::setDeadline(pt::test::HangMs);
        pt::ModalRunner::setHook([&](QWidget* window) {
            QWidget* focus = c.widget(sheet);
            ASSERT_NE(focus, nullptr);
            ASSERT_EQ(focus->window(), window);
            focus->setFocus(Qt::TabFocusReason);
            QTest::keyClick(focus, Qt::Key_Return);
        });
        sheet.presentSheetFromWindow(nullptr);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(shell->revealed.isEmpty()) << shell->revealed.join(", ").toStdString();
        EXPECT_FALSE(sheet.window()->isVisible());
        shell->revealed.clear();
    }
}

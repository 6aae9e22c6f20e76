// The window a drag hides, on a real X server with a window manager: the probe (a Qt client on the xcb platform)
// holds the window; the test reads and moves it through a connection of its own, as the desktop does.
#include "DesktopWindows.h"
#include "FileDropReceiver.h"
#include "ProbeProcess.h"
#include "TestSupport.h"
#include "XvfbDisplay.h"

#include <QDeadlineTimer>
#include <QPoint>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

bool eventually(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(pt::test::HangMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

std::string text(const QPoint& point)
{
    return std::to_string(point.x()) + ' ' + std::to_string(point.y());
}

const std::string Copied = "dropped " + std::to_string(int(Qt::CopyAction));
// What the alert says of a drop that ended without the receiver taking the files: that they were not delivered, or,
// of a receiver that has the list and has not answered, that it may still take them.
const std::string NotDelivered = "alert The icons were not delivered. | The application they were dropped on did not "
                                 "take them. Try the drop again.";
const std::string NotAnswered = "alert The application the icons were dropped on has not answered. | It has been "
                                "given the icons' files and may still take them when it responds. Look there before "
                                "you drop them again.";

// When the button is let go: once the receiver takes the drop, as soon as it waits for the list, or as soon as the
// pointer rests on it, before it has answered at all.
enum class LetGo { OnceTaken, WhileWaited, AtOnce };

// Drops that many files from the probe on the receiver, which answers the drag while the probe's answer is awaited
// and until it has finished the drop; the probe's answer. The list is ready that many milliseconds after the drag
// starts, or then found missing.
std::string drop(pt::test::ProbeProcess& probe, pt::test::FileDropReceiver& receiver, const QRect& place, int files,
                 int lateMs = 0, LetGo letGo = LetGo::OnceTaken, bool missing = false)
{
    receiver.awaitDrop();
    std::atomic<bool> ended = false;
    std::atomic<bool> finished = false;
    std::thread answering([&] {
        while (!ended && !receiver.dropped()) {
            receiver.pump();
            QThread::msleep(5);
        }
        finished = true;
    });
    const std::string answer =
        probe.answer("drop " + text(place.center()) + ' ' + std::to_string(files) + ' ' + std::to_string(lateMs) +
                     ' ' + std::to_string(int(letGo)) + (missing ? " 1" : " 0"));
    if (answer == Copied)
        eventually([&] { return finished.load(); });
    ended = true;
    answering.join();
    return answer;
}

// A file manager's drop target and the probe's window, on an X server of their own.
class DropDesktop {
public:
    explicit DropDesktop(int largestRequestMB = 0) : server_(QSize(1024, 768), largestRequestMB) {}

    // Starts the receiver and the probe and shows the probe's window.
    ::testing::AssertionResult start()
    {
        if (server_.display().isEmpty())
            return ::testing::AssertionFailure() << "no Xvfb came up (scripts/install-deps installs it)";
        receiver = std::make_unique<pt::test::FileDropReceiver>(server_.display(), Place);
        if (!receiver->connected())
            return ::testing::AssertionFailure() << "the receiver did not connect";
        probe_ = std::make_unique<pt::test::ProbeProcess>(QStringLiteral(PICTERN_DRAG_HIDE_PROBE), server_.display(),
                                                          QStringList{settings_.filePath(QStringLiteral("settings.ini"))});
        if (probe_->answer() != "ready" || probe_->answer("show").empty())
            return ::testing::AssertionFailure() << "the probe did not come up";
        return ::testing::AssertionSuccess();
    }
    // Drops that many files on the receiver, listed (or found missing) that many milliseconds after the drag
    // starts, the button let go as asked; the probe's
    // answer.
    std::string drop(int files, int lateMs = 0, LetGo letGo = LetGo::OnceTaken, bool missing = false)
    {
        return ::drop(*probe_, *receiver, Place, files, lateMs, letGo, missing);
    }
    // Sends the probe a command, none to read its next answer.
    std::string answer(const std::string& command = {}) { return probe_->answer(command); }

    std::unique_ptr<pt::test::FileDropReceiver> receiver;

private:
    static constexpr QRect Place{600, 300, 200, 200};
    pt::test::XvfbDisplay server_;
    QTemporaryDir settings_;
    std::unique_ptr<pt::test::ProbeProcess> probe_;
};

} // namespace

// The user moved the window after the desktop placed it, then dragged icons out of it with "Hide Window While
// Dragging": it comes back where the drag found it, not where the desktop would place a new window.
TEST(DraggingOnADesktopTest, TheHiddenWindowComesBackWhereTheDragFoundIt)
{
    pt::test::XvfbDisplay server(QSize(1024, 768));
    ASSERT_FALSE(server.display().isEmpty()) << "no Xvfb came up (scripts/install-deps installs it)";
    ASSERT_TRUE(server.startWindowManager()) << "no window manager came up (scripts/install-deps installs openbox)";
    QTemporaryDir settings;
    pt::test::ProbeProcess probe(QStringLiteral(PICTERN_DRAG_HIDE_PROBE), server.display(),
                                 {settings.filePath(QStringLiteral("settings.ini"))});
    ASSERT_EQ(probe.answer(), "ready");
    pt::test::DesktopWindows desktop(server.display());
    ASSERT_TRUE(desktop.connected());
    const std::string id = probe.answer("show");
    ASSERT_FALSE(id.empty());
    const auto window = xcb_window_t(std::stoul(id));

    std::optional<QPoint> at;
    ASSERT_TRUE(eventually([&] { return (at = desktop.placeOf(window)).has_value(); })) << "never shown";
    const QPoint placed = *at;
    desktop.move(window, QPoint(placed.x() < 400 ? 600 : 100, placed.y() < 300 ? 450 : 100));
    ASSERT_TRUE(eventually([&] { return (at = desktop.placeOf(window)) && *at != placed; })) << "never moved";
    const QPoint moved = *at;
    ASSERT_TRUE(eventually([&] { return probe.answer("where") == text(moved); })) << "the toolkit never heard of it";

    ASSERT_EQ(probe.answer("drag"), "ended");
    ASSERT_TRUE(eventually([&] { return (at = desktop.placeOf(window)).has_value(); })) << "never shown again";
    EXPECT_EQ(text(*at), text(moved)) << "placed first at " << text(placed);
}

// A drag of thousands of icons onto a file manager whose toolkit asks for the file list from a window of its own,
// stamped with a clock of its own, and decides on the drop only as a position comes: it is given the list as the
// pointer enters, refuses the drop while it waits for it, and takes it at a later position though the pointer rests;
// at the drop it gets every file. A receiver that then gives a drop up is told on, and takes the next one.
TEST(DraggingOnADesktopTest, AReceiverThatStampsItsRequestsItsOwnWayGetsEveryFile)
{
    DropDesktop desktop;
    ASSERT_TRUE(desktop.start());
    pt::test::FileDropReceiver& receiver = *desktop.receiver;
    constexpr int Files = 3164;

    EXPECT_EQ(desktop.drop(Files), Copied);
    ASSERT_TRUE(receiver.takesTheDrop()) << "the file list was never given as the pointer entered";
    // The drag's data holds no "TARGETS": that request is left to the toolkit, whose answer for a drag is a refusal.
    EXPECT_TRUE(receiver.formatsAnswered());
    EXPECT_TRUE(receiver.formatsRefused()) << "answered with " << receiver.formats().join(' ').toStdString();
    ASSERT_TRUE(receiver.dropped());
    EXPECT_EQ(receiver.files().size(), Files);

    receiver.ending = pt::test::FileDropReceiver::Ending::GivesUpAtTheDrop;
    EXPECT_EQ(desktop.drop(20), Copied);
    EXPECT_EQ(desktop.answer(), NotDelivered);

    // Told once: the next answer is the next drop's.
    receiver.ending = pt::test::FileDropReceiver::Ending::Takes;
    EXPECT_EQ(desktop.drop(20), Copied);
    ASSERT_TRUE(receiver.dropped());
    EXPECT_EQ(receiver.files().size(), 20);
}

// A drag of a whole theme: its list of files is more than the X server takes in one request, and ready only a while
// after the drag starts, as a large list is built. The receiver's first ask waits for the list (it is neither refused
// nor built there and then), the list comes in parts, and the first drop delivers every file, though the user lets
// go of the button before the receiver has the list.
TEST(DraggingOnADesktopTest, AWholeThemeLargerThanOneRequestArrivesOnTheFirstDrop)
{
    // The least the server takes: 4 MiB a request.
    constexpr int LargestRequestMB = 1;
    DropDesktop desktop(LargestRequestMB);
    ASSERT_TRUE(desktop.start());
    const pt::test::FileDropReceiver& receiver = *desktop.receiver;
    // A library's paths, some 110 bytes a file: more than one request takes on this server.
    constexpr int Files = 50000;
    constexpr int ListedAfterMs = 1500;

    // The user lets the button go before the list is ready, the receiver refusing the drop until it has it: the
    // button is held for it, and the drop goes to it once it takes it.
    // The receiver of the last is busy: it reads nothing for a while after the pointer enters it, the button let go
    // before it has answered.
    struct Case {
        const char* name;
        LetGo letGo;
        int silentMs;
    };
    const Case cases[] = {
        {"let go once taken", LetGo::OnceTaken, 0},
        {"let go while the list is waited for", LetGo::WhileWaited, 0},
        {"let go before a busy receiver answers", LetGo::AtOnce, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.receiver->silentForMs = c.silentMs;
        EXPECT_EQ(desktop.drop(Files, ListedAfterMs, c.letGo), Copied);
        ASSERT_TRUE(receiver.dropped()) << "the probe lost its connection, or the receiver never had the list";
        ASSERT_EQ(receiver.files().size(), Files);
        EXPECT_TRUE(receiver.files().first().endsWith("/icon-0.svg"));
        EXPECT_TRUE(receiver.files().last().endsWith("/icon-49999.svg"));
    }
}

// Every other way a drop ends without the receiver taking the files is told, once, as undelivered: a receiver that
// has the list and never takes the drop (the held button goes after a while), a list found missing files once the
// button is held (refused, and the button let go at once rather than held for the receiver to give up), a receiver
// gone at the drop without finishing it, and one too busy to answer at all (the hold gives up, and the drag ends
// without a drop). The drop after each delivers.
TEST(DraggingOnADesktopTest, ADropThatEndsWithoutTheFilesIsToldOnceAsUndelivered)
{
    using Ending = pt::test::FileDropReceiver::Ending;
    struct Case {
        const char* name;
        Ending ending;
        bool missing;
        // When the button is let go; how long the held button waits once the receiver has the list, and at most.
        LetGo letGo;
        const char* holdMs;
        std::string dropped;
        std::string said;
        int silentMs = 0;
    };
    const std::string notDropped = "dropped " + std::to_string(int(Qt::IgnoreAction));
    const std::string missingFiles = "alert The icons were not delivered. | 200 of the icons' files could not be made "
                                     "or found, so none were given to the application they were dropped on.";
    const Case cases[] = {
        {"never taken", Ending::NeverTakes, false, LetGo::WhileWaited, "1500", notDropped, NotDelivered},
        // Held longer than the probe's answer is waited for: a drop held for the receiver to give up never answers.
        {"files missing", Ending::Takes, true, LetGo::WhileWaited, "600000", notDropped, missingFiles},
        {"gone at the drop", Ending::GoesAtTheDrop, false, LetGo::OnceTaken, "1500", Copied, NotDelivered},
        {"too busy to answer", Ending::Takes, false, LetGo::AtOnce, "1500 2000", notDropped, NotDelivered,
         pt::test::HangMs},
    };
    constexpr int Files = 200;
    constexpr int ListedAfterMs = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropDesktop desktop;
        ASSERT_TRUE(desktop.start());
        pt::test::FileDropReceiver& receiver = *desktop.receiver;
        ASSERT_EQ(desktop.answer(std::string("hold ") + c.holdMs), "held");
        receiver.ending = c.ending;
        receiver.silentForMs = c.silentMs;
        EXPECT_EQ(desktop.drop(Files, ListedAfterMs, c.letGo, c.missing), c.dropped);
        EXPECT_EQ(desktop.answer(), c.said);
        if (c.ending == Ending::GoesAtTheDrop)
            continue;
        receiver.ending = Ending::Takes;
        receiver.silentForMs = 0;
        // The drop that delivers is held as the application holds it: the short holds above are the cases' own, and
        // a loaded machine can keep a receiver quiet for longer than them.
        ASSERT_EQ(desktop.answer("hold 10000 30000"), "held");
        EXPECT_EQ(desktop.drop(Files), Copied);
        ASSERT_TRUE(receiver.dropped());
        EXPECT_EQ(receiver.files().size(), Files);
    }
}

// A file manager that read the list as the pointer rested, and was then stopped at the drop (or too busy to read its
// events) past the wait for its answer, took every file once it went on: the alert had said they were not delivered.
// It says the receiver has not answered and may still take them; going on, the receiver asks for the list again, is
// given it, and finishes the drop with every file, and nothing more is said.
TEST(DraggingOnADesktopTest, TheAlertOfAReceiverStoppedWithTheListSaysItMayStillTakeThem)
{
    using Ending = pt::test::FileDropReceiver::Ending;
    DropDesktop desktop;
    ASSERT_TRUE(desktop.start());
    pt::test::FileDropReceiver& receiver = *desktop.receiver;
    constexpr int Files = 200;
    ASSERT_EQ(desktop.answer("hold 1500 2000"), "held");
    receiver.ending = Ending::StopsAtTheDrop;
    EXPECT_EQ(desktop.drop(Files, 300), Copied);
    EXPECT_EQ(desktop.answer(), NotAnswered);

    receiver.resume();
    ASSERT_TRUE(eventually([&] {
        receiver.pump();
        return receiver.performed() || receiver.refusedAtTheDrop();
    }));
    EXPECT_TRUE(receiver.performed()) << "refused the list it had been told it might still take";
    EXPECT_EQ(receiver.files().size(), Files);
    receiver.sync();
    EXPECT_EQ(desktop.answer("sync"), "synced") << "told twice";
}

// A file manager whose toolkit gave its ask for the list up while the list was built asks again at a later position,
// from the same window, on the same property, and takes the drop with the list it then reads, asking nothing more.
// Every ask answered once the list was ready, it read no files or the list cut short, and the drop was not told on.
// It reads the whole list and drops every file.
TEST(DraggingOnADesktopTest, AReceiverThatAsksAgainAtALaterPositionDropsEveryFile)
{
    DropDesktop desktop;
    ASSERT_TRUE(desktop.start());
    pt::test::FileDropReceiver& receiver = *desktop.receiver;
    // More than a part of the list: it goes in parts.
    constexpr int Files = 20000;
    constexpr int ListedAfterMs = 1500;
    receiver.asksAgain = true;
    receiver.ending = pt::test::FileDropReceiver::Ending::KeepsTheList;
    EXPECT_EQ(desktop.drop(Files, ListedAfterMs), Copied);
    ASSERT_TRUE(receiver.performed()) << "the drop was not finished with files";
    EXPECT_EQ(receiver.files().size(), Files);
    receiver.sync();
    EXPECT_EQ(desktop.answer("sync"), "synced") << "a word was said of a drop that delivered";
}

// The clipboard on a real X server: an Xvfb of the test's own, the probe (a Qt client on the xcb platform) and a
// peer of raw xcb that plays the other programs.
#include "ProbeProcess.h"
#include "SelectionPeer.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using Peer = pt::test::SelectionPeer;

namespace {

// The probe and the peer on an X server of their own.
struct ClipboardDesktop {
    ::testing::AssertionResult start()
    {
        if (server.display().isEmpty())
            return ::testing::AssertionFailure() << "no Xvfb came up (scripts/install-deps installs it)";
        probe = std::make_unique<pt::test::ProbeProcess>(QStringLiteral(PICTERN_CLIPBOARD_PROBE), server.display());
        if (probe->answer() != "ready")
            return ::testing::AssertionFailure() << "the probe did not come up";
        peer = std::make_unique<Peer>(server.display());
        if (!peer->connected())
            return ::testing::AssertionFailure() << "the peer did not connect";
        return ::testing::AssertionSuccess();
    }

    // Made first and gone last: the probe and the peer are its clients.
    pt::test::XvfbDisplay server;
    std::unique_ptr<pt::test::ProbeProcess> probe;
    std::unique_ptr<Peer> peer;
};

// A list of files larger than a part: it goes in parts.
QByteArray longFileList()
{
    QByteArray list;
    for (int i = 0; i < 100000; ++i)
        list += "file:///icons/set/icon-" + QByteArray::number(i) + ".svg\r\n";
    return list;
}

// The server's clock once it has passed the time: a time that no event before it shares.
std::optional<uint32_t> serverTimeAfter(Peer& peer, uint32_t time)
{
    for (;;) {
        const std::optional<uint32_t> now = peer.serverTime();
        if (!now || int32_t(*now - time) > 0)
            return now;
    }
}

} // namespace

// A file manager that took a drop asked for the data with a time from a clock of its own, an age ahead of the
// server's. The toolkit adopted it as its clock; every later copy was stamped in the future and ignored.
TEST(XcbClipboardTest, CopiesTakeTheClipboardAfterAPeerAskedWithATimeAheadOfTheServer)
{
    ClipboardDesktop desktop;
    ASSERT_TRUE(desktop.start());
    pt::test::ProbeProcess& probe = *desktop.probe;
    Peer& peer = *desktop.peer;

    ASSERT_EQ(probe.answer("pt first"), "took");
    const std::optional<uint32_t> now = peer.serverTime();
    ASSERT_TRUE(now);
    peer.convert(peer.clipboard(), peer.atom("TARGETS"), *now + (1u << 30));
    // Another program copies; ours must take the clipboard back.
    peer.own(peer.clipboard());
    ASSERT_EQ(peer.owner(peer.clipboard()), peer.window());

    // The toolkit alone stamps with the peer's time, which the server ignores.
    EXPECT_EQ(probe.answer("qt second"), "missed");
    EXPECT_EQ(peer.owner(peer.clipboard()), peer.window());

    ASSERT_EQ(probe.answer("pt third"), "took");
    const std::optional<uint32_t> later = peer.serverTime();
    ASSERT_TRUE(later);
    // Read as a pasting program reads it: as of its own latest event's time, which the owner checks.
    EXPECT_EQ(peer.convert(peer.clipboard(), peer.atom("UTF8_STRING"), *later), QByteArray("third"));
}

// A file manager's toolkit gives an ask up after a while and asks again from the same window, on the same property,
// taking whatever answer then comes there as the answer to its new ask. Asked twice while a large list was still
// being built, the list went twice over one property once ready: the second transfer's notices were read as parts
// of the first, and the paste or the drop read no files or the list cut short. It reads the whole list, once.
TEST(XcbClipboardTest, ARequestorThatAsksTwiceOnOnePropertyReadsTheWholeListOnce)
{
    const QByteArray list = longFileList();
    const int lines = int(list.count('\n'));
    for (const char* selection : {"CLIPBOARD", "XdndSelection"}) {
        SCOPED_TRACE(selection);
        ClipboardDesktop desktop;
        ASSERT_TRUE(desktop.start());
        pt::test::ProbeProcess& probe = *desktop.probe;
        Peer& peer = *desktop.peer;
        ASSERT_EQ(probe.answer("serve " + std::string(selection) + ' ' + std::to_string(lines)), "served");

        const std::optional<uint32_t> now = peer.serverTime();
        ASSERT_TRUE(now);
        peer.ask(peer.atom(selection), peer.atom("text/uri-list"), *now);
        peer.ask(peer.atom(selection), peer.atom("text/uri-list"), *now);
        ASSERT_EQ(probe.answer("asks 2"), "asked");
        EXPECT_FALSE(peer.isAnswered()) << "answered before the list was ready";
        ASSERT_EQ(probe.answer("ready"), "answered");
        const std::optional<QByteArray> read = peer.answer();
        ASSERT_TRUE(read) << "refused";
        EXPECT_EQ(read->size(), list.size());
        EXPECT_TRUE(*read == list) << read->count('\n') << " of " << lines << " lines read";
        // A second answer would be taken for the answer to the requestor's next ask.
        EXPECT_FALSE(peer.isAnswered()) << "answered twice";
    }
}

// A requestor asks again while the list goes to it in parts: an ask it sent before it took the answer already come
// (the answer is taken for it), or one that lets that answer go or gives the transfer up at any step of it. Answered
// over the transfer it reads, it read the new INCR marker as a part and lost a part to the deletions of both: a mixed
// or cut list. It reads one whole list, once.
TEST(XcbClipboardTest, ARequestorThatAsksAgainDuringATransferInPartsReadsOneWholeList)
{
    const QByteArray list = longFileList();
    // Parts of 1 MiB.
    const int partsInAll = int((list.size() + (1 << 20) - 1) >> 20);
    ASSERT_GT(partsInAll, 2);
    // Before asking again, the answer come is kept untaken or let go, or its INCR marker and so many parts are read.
    enum class Answer { Kept, LetGo, Read };
    struct Row {
        const char* when;
        Answer answer;
        int partsRead;
    };
    const Row rows[] = {
        {"before taking the answer", Answer::Kept, 0},
        {"after letting the answer go", Answer::LetGo, 0},
        {"after the INCR marker", Answer::Read, 0},
        {"after the first part", Answer::Read, 1},
        {"in the middle", Answer::Read, partsInAll / 2},
        {"after the last part", Answer::Read, partsInAll},
    };
    for (const char* selection : {"CLIPBOARD", "XdndSelection"}) {
        ClipboardDesktop desktop;
        ASSERT_TRUE(desktop.start());
        pt::test::ProbeProcess& probe = *desktop.probe;
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(selection) + ", asked again " + row.when);
            // A requestor window of its own for each row: nothing left from the row before.
            Peer peer(desktop.server.display());
            ASSERT_TRUE(peer.connected());
            ASSERT_EQ(probe.answer("serve " + std::string(selection) + ' ' + std::to_string(list.count('\n'))),
                      "served");
            const std::optional<uint32_t> now = peer.serverTime();
            ASSERT_TRUE(now);
            const xcb_atom_t uriList = peer.atom("text/uri-list");
            peer.ask(peer.atom(selection), uriList, *now);
            ASSERT_EQ(probe.answer("asks 1"), "asked");
            ASSERT_EQ(probe.answer("ready"), "answered");
            if (row.answer == Answer::Read) {
                ASSERT_TRUE(peer.answer(row.partsRead)) << "refused";
            } else {
                ASSERT_TRUE(peer.awaitAnswer()) << "not answered";
                if (row.answer == Answer::LetGo)
                    peer.letAnswerGo();
            }
            // Kept, the answer came after the ask again was sent, as of the first ask's time; else the requestor
            // asks again later than the answer came.
            const std::optional<uint32_t> answered = peer.serverTime();
            ASSERT_TRUE(answered);
            const std::optional<uint32_t> later = row.answer == Answer::Kept ? now : serverTimeAfter(peer, *answered);
            ASSERT_TRUE(later);
            peer.ask(peer.atom(selection), uriList, *later);

            const std::optional<QByteArray> read = peer.answer();
            ASSERT_TRUE(read) << "refused";
            EXPECT_EQ(read->size(), list.size());
            EXPECT_TRUE(*read == list) << read->count('\n') << " of " << list.count('\n') << " lines read";
            EXPECT_FALSE(peer.isAnswered()) << "answered twice";
        }
    }
}

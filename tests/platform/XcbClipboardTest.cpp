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
    // More than a part: the list goes in parts.
    constexpr int Lines = 100000;
    QByteArray list;
    for (int i = 0; i < Lines; ++i)
        list += "file:///icons/set/icon-" + QByteArray::number(i) + ".svg\r\n";
    for (const char* selection : {"CLIPBOARD", "XdndSelection"}) {
        SCOPED_TRACE(selection);
        ClipboardDesktop desktop;
        ASSERT_TRUE(desktop.start());
        pt::test::ProbeProcess& probe = *desktop.probe;
        Peer& peer = *desktop.peer;
        ASSERT_EQ(probe.answer("serve " + std::string(selection) + ' ' + std::to_string(Lines)), "served");

        const std::optional<uint32_t> now = peer.serverTime();
        ASSERT_TRUE(now);
        peer.ask(peer.atom(selection), peer.atom("text/uri-list"), *now);
        peer.ask(peer.atom(selection), peer.atom("text/uri-list"), *now);
        EXPECT_FALSE(peer.isAnswered()) << "answered before the list was ready";
        ASSERT_EQ(probe.answer("ready"), "answered");
        const std::optional<QByteArray> read = peer.answer();
        ASSERT_TRUE(read) << "refused";
        EXPECT_EQ(read->size(), list.size());
        EXPECT_TRUE(*read == list) << read->count('\n') << " of " << Lines << " lines read";
        // A second answer would be taken for the answer to the requestor's next ask.
        EXPECT_FALSE(peer.isAnswered()) << "answered twice";
    }
}

// The clipboard on a real X server: an Xvfb of the test's own, the probe (a Qt client on the xcb platform) and a
// peer of raw xcb that plays the other programs.
#include "ProbeProcess.h"
#include "SelectionPeer.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <optional>

using Peer = pt::test::SelectionPeer;

// A file manager that took a drop asked for the data with a time from a clock of its own, an age ahead of the
// server's. The toolkit adopted it as its clock; every later copy was stamped in the future and ignored.
TEST(XcbClipboardTest, CopiesTakeTheClipboardAfterAPeerAskedWithATimeAheadOfTheServer)
{
    pt::test::XvfbDisplay server;
    ASSERT_FALSE(server.display().isEmpty()) << "no Xvfb came up (scripts/install-deps installs it)";
    pt::test::ProbeProcess probe(QStringLiteral(PICTERN_CLIPBOARD_PROBE), server.display());
    ASSERT_EQ(probe.answer(), "ready");
    Peer peer(server.display());
    ASSERT_TRUE(peer.connected());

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

// The clipboard on a real X server: an Xvfb of the test's own, the probe (a Qt client on the xcb platform) and a
// peer of raw xcb that plays the other programs.
#include "ProbeProcess.h"
#include "TestSupport.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds Patience{pt::test::HangMs};

// Another program on the display: a window of its own, asking for and taking selections.
class Peer {
public:
    explicit Peer(const QString& display)
        : connection_(xcb_connect(display.toLatin1().constData(), nullptr), xcb_disconnect)
    {
        if (xcb_connection_has_error(connection_.get()))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data;
        window_ = xcb_generate_id(connection_.get());
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_.get(), XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        clipboard_ = atom("CLIPBOARD");
        property_ = atom("PEER_DATA");
        clock_ = atom("PEER_CLOCK");
    }
    bool connected() const { return window_ != XCB_NONE; }
    xcb_atom_t clipboard() const { return clipboard_; }

    xcb_atom_t atom(const char* name)
    {
        const auto cookie = xcb_intern_atom(connection_.get(), 0, uint16_t(strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection_.get(), cookie, nullptr), std::free);
        return reply ? reply->atom : XCB_NONE;
    }

    // The server's clock now, read as X clients read it: from the notice of a change to our own window.
    std::optional<uint32_t> serverTime()
    {
        xcb_change_property(connection_.get(), XCB_PROP_MODE_APPEND, window_, clock_, XCB_ATOM_STRING, 8, 0, nullptr);
        // Notices of the data property's changes may still wait in the queue, with older times.
        const auto event = waitFor(XCB_PROPERTY_NOTIFY, [this](const xcb_generic_event_t* event) {
            return reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == clock_;
        });
        if (!event)
            return std::nullopt;
        return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
    }

    // Asks the selection's owner for the target, as of the time; the data, or nothing when it was refused.
    std::optional<QByteArray> convert(xcb_atom_t selection, xcb_atom_t target, uint32_t time)
    {
        xcb_convert_selection(connection_.get(), window_, selection, target, property_, time);
        const auto event = waitFor(XCB_SELECTION_NOTIFY);
        if (!event || reinterpret_cast<const xcb_selection_notify_event_t*>(event.get())->property == XCB_NONE)
            return std::nullopt;
        const auto cookie = xcb_get_property(connection_.get(), 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY,
                                             0, 1 << 16);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection_.get(), cookie, nullptr), std::free);
        if (!reply)
            return std::nullopt;
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    void own(xcb_atom_t selection)
    {
        xcb_set_selection_owner(connection_.get(), window_, selection, XCB_CURRENT_TIME);
        xcb_flush(connection_.get());
    }

    xcb_window_t owner(xcb_atom_t selection)
    {
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
            xcb_get_selection_owner_reply(connection_.get(),
                                          xcb_get_selection_owner(connection_.get(), selection), nullptr),
            std::free);
        return reply ? reply->owner : XCB_NONE;
    }
    xcb_window_t window() const { return window_; }

private:
    using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

    Event waitFor(uint8_t type, const std::function<bool(const xcb_generic_event_t*)>& accept = {})
    {
        xcb_flush(connection_.get());
        const auto deadline = Clock::now() + Patience;
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
                if ((event->response_type & 0x7f) == type && (!accept || accept(event)))
                    return Event(event, std::free);
                std::free(event);
            }
            pollfd descriptor{xcb_get_file_descriptor(connection_.get()), POLLIN, 0};
            ::poll(&descriptor, 1, 100);
        }
        return Event(nullptr, std::free);
    }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t property_ = XCB_NONE;
    xcb_atom_t clock_ = XCB_NONE;
};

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

} // namespace

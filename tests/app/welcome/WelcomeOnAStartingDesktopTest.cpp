// The first launch's welcome window on a real X server, whichever of Pictern and the window manager starts first:
// the window shows, and closing it lets the launch go on.
#include "AppProcessHome.h"
#include "DesktopWindows.h"
#include "TestSupport.h"
#include "XvfbDisplay.h"

#include "app/PTSingleInstance.h"
#include "app/scripting/PTScriptingAdaptor.h"
#include "transfer/PTStarterSetDownloads.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int Patience = 120000;

// A window manager of the test's own: it takes the screen (every top-level window's map and configure requests
// come to it) but leaves a window's first map request unanswered, as a manager still starting up may keep it in a
// queue of its own until some other event reaches it. It maps a window when asked again, and configures windows
// as asked.
class HoldingManager {
public:
    explicit HoldingManager(const QString& display)
        : connection_(xcb_connect(display.toLatin1().constData(), nullptr), xcb_disconnect)
    {
        xcb_connection_t* c = connection_.get();
        if (xcb_connection_has_error(c))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask)), std::free);
        managing_ = !error;
        if (managing_)
            thread_ = std::thread([this] { serve(); });
    }
    ~HoldingManager()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool managing() const { return managing_; }

private:
    void serve()
    {
        xcb_connection_t* c = connection_.get();
        std::set<xcb_window_t> asked;
        while (!stop_ && !xcb_connection_has_error(c)) {
            pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&descriptor, 1, 50);
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_MAP_REQUEST) {
                    const xcb_window_t window = reinterpret_cast<xcb_map_request_event_t*>(event)->window;
                    if (!asked.insert(window).second)
                        xcb_map_window(c, window);
                } else if (type == XCB_CONFIGURE_REQUEST) {
                    configure(*reinterpret_cast<xcb_configure_request_event_t*>(event));
                }
                std::free(event);
            }
            xcb_flush(c);
        }
    }
    void configure(const xcb_configure_request_event_t& request)
    {
        std::vector<uint32_t> values;
        const auto add = [&](uint16_t bit, uint32_t value) {
            if (request.value_mask & bit)
                values.push_back(value);
        };
        add(XCB_CONFIG_WINDOW_X, uint32_t(int32_t(request.x)));
        add(XCB_CONFIG_WINDOW_Y, uint32_t(int32_t(request.y)));
        add(XCB_CONFIG_WINDOW_WIDTH, request.width);
        add(XCB_CONFIG_WINDOW_HEIGHT, request.height);
        add(XCB_CONFIG_WINDOW_BORDER_WIDTH, request.border_width);
        add(XCB_CONFIG_WINDOW_SIBLING, request.sibling);
        add(XCB_CONFIG_WINDOW_STACK_MODE, request.stack_mode);
        xcb_configure_window(connection_.get(), request.window, request.value_mask, values.data());
    }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    std::atomic<bool> stop_ = false;
    bool managing_ = false;
    std::thread thread_;
};

QDBusMessage scriptingCall()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(PTSingleInstance::ServiceName, PTSingleInstance::ObjectPath,
                                                             PTScriptingAdaptor::Interface, QStringLiteral("Collections"));
    return QDBusConnection::sessionBus().call(call, QDBus::Block, Patience);
}

} // namespace

// A desktop starting at login starts its window manager and Pictern side by side. Before, with or after Pictern,
// and also a manager that took the screen yet leaves the window's first map request waiting: the welcome window
// shows, the launch waits on it, and once it is closed the main window shows and scripts are served.
TEST(WelcomeOnAStartingDesktopTest, TheWelcomeWindowShowsWhicheverStartsFirst)
{
    enum class Manager { Before, WithPictern, OnceTheWindowShows, HoldingTheFirstMapRequest };
    const struct {
        const char* name;
        Manager manager;
    } cases[] = {
        {"a window manager already running", Manager::Before},
        {"a window manager starting with Pictern", Manager::WithPictern},
        {"a window manager starting once the window shows on the bare server", Manager::OnceTheWindowShows},
        {"a window manager holding the window's first map request", Manager::HoldingTheFirstMapRequest},
    };
    const QString welcomeTitle = QStringLiteral("Welcome to Pictern");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pt::test::XvfbDisplay server(QSize(1024, 768));
        ASSERT_FALSE(server.display().isEmpty()) << "no Xvfb came up (scripts/install-deps installs it)";
        std::unique_ptr<HoldingManager> holding;
        if (c.manager == Manager::Before) {
            ASSERT_TRUE(server.startWindowManager()) << "no window manager came up";
        }
        if (c.manager == Manager::HoldingTheFirstMapRequest) {
            holding = std::make_unique<HoldingManager>(server.display());
            ASSERT_TRUE(holding->managing());
        }
        AppProcessHome home;
        // No starter set to download when the welcome window closes on the empty library.
        home.setDefault(PTStarterSetDownloads::URLKey, QString());
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), server.display());
        // The test's own bus, where the scripts call.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(PICTERN_APP_BINARY), {});
        ASSERT_TRUE(app.waitForStarted(Patience));
        if (c.manager == Manager::WithPictern) {
            ASSERT_TRUE(server.startWindowManager()) << "no window manager came up";
        }

        pt::test::DesktopWindows desktop(server.display());
        ASSERT_TRUE(desktop.connected());
        xcb_window_t welcome = XCB_NONE;
        const auto welcomeShows = [&] { return (welcome = desktop.shownWindow(welcomeTitle)) != XCB_NONE; };
        ASSERT_TRUE(pt::test::runMainQueueUntil(welcomeShows, Patience)) << "the welcome window never showed";
        if (c.manager == Manager::OnceTheWindowShows) {
            ASSERT_TRUE(server.startWindowManager()) << "no window manager came up";
            ASSERT_TRUE(pt::test::runMainQueueUntil(welcomeShows, Patience)) << "the window manager lost the window";
        }
        EXPECT_EQ(scriptingCall().errorName(), PTScriptingAdaptor::NotReadyError) << "the launch waits on the window";

        desktop.close(welcome);
        EXPECT_TRUE(pt::test::runMainQueueUntil(
            [&] { return desktop.shownWindow(QStringLiteral("Pictern")) != XCB_NONE; }, Patience))
            << "the main window never showed";
        QDBusMessage reply;
        EXPECT_TRUE(pt::test::runMainQueueUntil(
            [&] { return (reply = scriptingCall()).type() == QDBusMessage::ReplyMessage; }, Patience))
            << reply.errorName().toStdString();

        app.terminate();
        ASSERT_TRUE(app.waitForFinished(Patience));
    }
}

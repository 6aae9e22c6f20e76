// A client of the X server that the clipboard test starts: it writes the clipboard on the xcb platform, on command
// from its standard input, one command a line, and answers each with "took" or "missed" (whether the server named
// it the clipboard's owner afterwards).
//   qt TEXT   writes through QClipboard alone
//   pt TEXT   writes through pt::Clipboard
//   serve SELECTION LINES
//             takes the selection (CLIPBOARD, or XdndSelection as a drag does) and serves on it a file list of that
//             many lines, not ready until "ready"; answers "served"
//   asks N    handles the X server's events until it has been asked for a selection N times since the last serve;
//             answers "asked", or "unasked" when the asks did not come
//   ready     handles the asks the X server has sent so far, then makes the list ready, answering those that wait;
//             answers "answered", or "unasked" when none waited
#include "platform/ui/Clipboard.h"
#include "platform/ui/XcbClipboardData.h"
#include "platform/ui/XcbDragData.h"
#include "platform/ui/XcbSelectionServer.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

// The list the clipboard test reads back: one file a line, each named after its line.
QByteArray fileList(int lines)
{
    QByteArray list;
    for (int i = 0; i < lines; ++i)
        list += "file:///icons/set/icon-" + QByteArray::number(i) + ".svg\r\n";
    return list;
}

// Takes the drag's selection for a window of the application's own, as a drag does.
void ownDragSelection()
{
    xcb_connection_t* connection = pt::XcbSelectionServer::applicationConnection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const char name[] = "XdndSelection";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr), &std::free);
    xcb_set_selection_owner(connection, window, atom->atom, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

// Counts the asks for a selection that reach the application, before the selection server hears of them.
class AskCounter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override
    {
        if (type == "xcb_generic_event_t"
            && (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_SELECTION_REQUEST)
            ++asks;
        return false;
    }

    int asks = 0;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::unique_ptr<QMimeData> served;
    auto listed = std::make_shared<bool>(false);
    AskCounter counter;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&out, &served, listed, &counter] {
        char line[256];
        if (!std::fgets(line, sizeof line, stdin)) {
            QCoreApplication::quit();
            return;
        }
        const QString command = QString::fromUtf8(line).trimmed();
        if (command.startsWith(QLatin1String("serve "))) {
            const QString selection = command.section(QLatin1Char(' '), 1, 1);
            auto* data = new QMimeData;
            data->setData(QStringLiteral("text/uri-list"), fileList(command.section(QLatin1Char(' '), 2).toInt()));
            *listed = false;
            counter.asks = 0;
            const auto readiness = [listed](const QString&) {
                return *listed ? pt::SelectionReadiness::Ready : pt::SelectionReadiness::Pending;
            };
            if (selection == QLatin1String("CLIPBOARD")) {
                // The clipboard's own, as a copy's.
                pt::Clipboard::setMimeData(data);
                pt::XcbClipboardData::serve(data, readiness);
            } else {
                served.reset(data);
                ownDragSelection();
                pt::XcbDragData::serve(data, {}, readiness);
            }
            // The filter installed last hears first: before the server made on its first serve.
            QCoreApplication::instance()->removeNativeEventFilter(&counter);
            QCoreApplication::instance()->installNativeEventFilter(&counter);
            out << "served" << Qt::endl;
            return;
        }
        if (command.startsWith(QLatin1String("asks "))) {
            // Bounded only to catch a hang.
            const int asks = command.section(QLatin1Char(' '), 1).toInt();
            const QDeadlineTimer hang(120000);
            while (counter.asks < asks && !hang.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
            out << (counter.asks >= asks ? "asked" : "unasked") << Qt::endl;
            return;
        }
        if (command == QLatin1String("ready")) {
            QGuiApplication::sync();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            const bool awaited = pt::XcbClipboardData::isAwaited() || pt::XcbDragData::isAwaited();
            *listed = true;
            pt::XcbClipboardData::ready();
            pt::XcbDragData::ready();
            out << (awaited ? "answered" : "unasked") << Qt::endl;
            return;
        }
        auto* data = new QMimeData;
        data->setText(command.section(QLatin1Char(' '), 1));
        bool took = false;
        if (command.startsWith(QLatin1String("pt "))) {
            took = pt::Clipboard::setMimeData(data);
        } else {
            QGuiApplication::clipboard()->setMimeData(data);
            took = QGuiApplication::clipboard()->mimeData() == data;
        }
        out << (took ? "took" : "missed") << Qt::endl;
    });
    out << "ready" << Qt::endl;
    return QGuiApplication::exec();
}

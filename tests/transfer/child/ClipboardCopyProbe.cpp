// A window on the xcb platform that copies a library's icons to the clipboard as the grid's Copy does, for the
// copying test, driven from its standard input one command a line:
//   copy    copies every icon of the library; answers "copied", or "missed" when the clipboard did not take it
//   hold    from now on, the first ask for the clipboard's data that reaches the window is followed, on a later turn
//           of its event loop, by "turned" (once what the window sent the X server before has reached it), after
//           which the window waits for a line on its input before it goes on, answering it with "going"; answers
//           "holding"
// The one argument is the library package.
#include "ChildLibrary.h"
#include "ProbeCommands.h"

#include "browser/controller/PTClipboardCopy.h"
#include "library/entities/PTItem.h"
#include "transfer/PTIconTransfer.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QTextStream>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>


namespace {

// Tells when the event loop next turns after an ask for the clipboard's data came, and holds it there.
class AskWatch : public QAbstractNativeEventFilter {
public:
    explicit AskWatch(QTextStream& out) : out_(out) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (seen_ || type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        seen_ = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                QGuiApplication::sync();
                out_ << "turned" << Qt::endl;
                char line[64];
                if (std::fgets(line, sizeof line, stdin))
                    out_ << "going" << Qt::endl;
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QTextStream& out_;
    bool seen_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    ChildLibrary library;
    if (!library.open(QString::fromLocal8Bit(argv[1])))
        return 3;
    pt::store::FetchRequest request;
    request.entityName = PTItem::EntityName;
    const auto fetched = PTMainManagedObjectContext()->fetch(request);
    if (!fetched)
        return 4;
    QVector<PTItem*> items;
    for (pt::store::ManagedObject* object : *fetched)
        items << PTItem::from(object);
    // A window of its own, as the application has: the clipboard is a window's.
    QWidget window;
    window.show();
    PTIconTransfer transfer;
    QTextStream out(stdout);
    AskWatch watch(out);
    const pt::test::ProbeCommands commands([&](const QString& command) {
        if (command == QLatin1String("copy")) {
            const bool took =
                PTClipboardCopy::put(transfer.mimeDataForItems(items, {{}}, PTBrowserTransfer::Use::Clipboard));
            out << (took ? "copied" : "missed") << Qt::endl;
        } else if (command == QLatin1String("hold")) {
            // Installed last, it sees the ask before whatever answers it.
            QCoreApplication::instance()->installNativeEventFilter(&watch);
            out << "holding" << Qt::endl;
        }
    });
    out << "ready" << Qt::endl;
    return QApplication::exec();
}

// A window on the xcb platform that the dragging test starts beside a window manager, driven from its standard input
// one command a line:
//   show    shows the window; answers its X window id
//   where   answers its place as the toolkit knows it, "X Y"
//   sync    handles what the X server has sent so far, and what that gave rise to; answers "synced"
//   hold MS [MOST]
//           the held button waits MS milliseconds for a receiver that has the list to take the drop, and at most
//           MOST milliseconds for one that waits (so long a receiver dropped on may say nothing); answers "held"
//   drag    drags out of it through the dragging manager far enough to hide it, and ends the drag; answers "ended"
//           once the X server has every request of it
//   drop X Y N [MS [LETGO [MISSING]]]
//           drags a list of N files, served as the application serves a drag's data, to the point X Y (global), the
//           pointer resting there, and drops it there once the target there takes it; answers "dropped" and the
//           action once the drag has ended, and "alert " and the alert's words (message | text) should the drop
//           end without the target taking the files. With MS, the list is ready only MS milliseconds after the drag
//           starts, as a large list is built; with LETGO 1, the button is let go as soon as the target waits for the list, which is ready MS
//           milliseconds later; with LETGO 2, a moment after the pointer rests on the point, whatever the target
//           did; with MISSING 1, the list then cannot be made (files are missing)
// The one argument is the settings file to use.
#include "ProbeCommands.h"
#include "platform/runtime/Defaults.h"
#include "platform/ui/XcbDragData.h"
#include "transfer/PTIconTransfer.h"
#include "transfer/pasteboard/PTDraggingManager.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QTextStream>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <sstream>


namespace {

// How long the pointer rests on the point before a button let go at once goes.
constexpr int RestedMs = 300;

const QString LibrarySet =
    QStringLiteral("/home/someone/.local/share/Pictern/Pictern.ptlibrary/Sets/45AF8ED4-10B1-4458-929F-983A23A8A144");

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (argc > 1)
        pt::Defaults::useStorageFile(QString::fromLocal8Bit(argv[1]));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Dragged from"));
    window.resize(300, 200);
    auto* source = new QWidget(&window);
    source->setGeometry(10, 10, 100, 100);
    QTextStream out(stdout);
    const pt::test::ProbeCommands commands([&](const QString& command) {
        if (command == QLatin1String("show")) {
            window.show();
            out << window.winId() << Qt::endl;
        } else if (command == QLatin1String("where")) {
            const QPoint at = window.windowHandle()->position();
            out << at.x() << ' ' << at.y() << Qt::endl;
        } else if (command == QLatin1String("sync")) {
            QGuiApplication::sync();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            out << "synced" << Qt::endl;
        } else if (command.startsWith(QLatin1String("hold "))) {
            PTDraggingManager& manager = PTDraggingManager::sharedManager();
            const QStringList numbers = command.mid(5).split(u' ', Qt::SkipEmptyParts);
            manager.releaseHeldAfterListMs = numbers.value(0).toInt();
            if (numbers.size() > 1)
                manager.mostReleaseHeldMs = numbers[1].toInt();
            out << "held" << Qt::endl;
        } else if (command.startsWith(QLatin1String("drop "))) {
            std::istringstream numbers(command.mid(5).toStdString());
            int x = 0, y = 0, count = 0, late = 0, letGo = 0, missing = 0;
            numbers >> x >> y >> count >> late >> letGo >> missing;
            QList<QUrl> files;
            // Paths as long as a library's.
            for (int i = 0; i < count; ++i)
                files << QUrl::fromLocalFile(QStringLiteral("%1/icon-%2.svg").arg(LibrarySet).arg(i));
            auto* data = new QMimeData;
            data->setUrls(files);
            auto listed = std::make_shared<bool>(false);
            pt::XcbDragData::serve(
                data,
                [&out, missing, count](pt::XcbDragData::Outcome outcome) {
                    const PTIconTransfer::UndeliveredAlert alert =
                        PTIconTransfer::undeliveredAlert(outcome, missing ? count : 0);
                    out << "alert " << alert.message << " | " << alert.informativeText << Qt::endl;
                },
                [listed, missing](const QString& type) {
                    using Readiness = pt::XcbDragData::Readiness;
                    if (type != QLatin1String("text/uri-list"))
                        return Readiness::Ready;
                    if (!*listed)
                        return Readiness::Pending;
                    return missing ? Readiness::Refused : Readiness::Ready;
                });
            const auto list = [listed] {
                *listed = true;
                pt::XcbDragData::ready();
            };
            auto* drag = new QDrag(source);
            drag->setMimeData(data);
            // The image lies under the pointer, as the grid's does: centred on it.
            QPixmap picture(112, 112);
            picture.fill(Qt::gray);
            drag->setPixmap(picture);
            drag->setHotSpot(QPoint(56, 56));
            // The pointer goes to the point and rests there, the drag followed as the grid's is; the release is
            // posted once the target takes the drop.
            // Each drop comes from elsewhere, so that the pointer moves onto the point.
            QCursor::setPos(0, 0);
            QTimer::singleShot(0, [x, y] { QCursor::setPos(x, y); });
            QWindow* handle = window.windowHandle();
            const auto release = [handle, x, y] {
                QCoreApplication::postEvent(handle, new QMouseEvent(QEvent::MouseButtonRelease,
                                                                    handle->mapFromGlobal(QPointF(x, y)),
                                                                    QPointF(x, y), Qt::LeftButton, {}, {}));
            };
            if (letGo == 2) {
                QTimer::singleShot(late, list);
                QTimer::singleShot(RestedMs, release);
            } else if (letGo == 1) {
                // Let go once the target waits for the list, which is ready only a while later.
                auto* waits = new QTimer(drag);
                QObject::connect(waits, &QTimer::timeout, drag, [waits, release, list, late] {
                    if (!pt::XcbDragData::isAwaited())
                        return;
                    waits->stop();
                    release();
                    QTimer::singleShot(late, list);
                });
                waits->start(10);
            } else {
                QTimer::singleShot(late, list);
                QObject::connect(drag, &QDrag::actionChanged, handle, [release](Qt::DropAction action) {
                    if (action == Qt::CopyAction)
                        release();
                });
            }
            PTDraggingManager& manager = PTDraggingManager::sharedManager();
            manager.begin(source->mapToGlobal(QPointF(50, 50)));
            manager.followPointer(source);
            const QPointer<QDrag> dragged(drag);
            const Qt::DropAction action = drag->exec(Qt::CopyAction);
            manager.end(action != Qt::IgnoreAction, dragged && dragged->target());
            out << "dropped " << int(action) << Qt::endl;
        } else if (command == QLatin1String("drag")) {
            PTDraggingManager& manager = PTDraggingManager::sharedManager();
            const QPointF start = source->mapToGlobal(QPointF(50, 50));
            manager.begin(start);
            manager.move(start + QPointF(200, 0), source, Qt::ControlModifier);
            manager.end();
            QGuiApplication::sync();
            out << "ended" << Qt::endl;
        }
    });
    out << "ready" << Qt::endl;
    return QApplication::exec();
}

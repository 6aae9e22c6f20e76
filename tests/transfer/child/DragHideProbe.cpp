// A window on the xcb platform that the dragging test starts beside a window manager, driven from its standard input
// one command a line:
//   show    shows the window; answers its X window id
//   where   answers its place as the toolkit knows it, "X Y"
//   drag    drags out of it through the dragging manager far enough to hide it, and ends the drag; answers "ended"
//           once the X server has every request of it
// The one argument is the settings file to use.
#include "platform/runtime/Defaults.h"
#include "transfer/pasteboard/PTDraggingManager.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWidget>
#include <QWindow>

#include <cstdio>

#include <unistd.h>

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
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[256];
        if (!std::fgets(line, sizeof line, stdin)) {
            QCoreApplication::quit();
            return;
        }
        const QString command = QString::fromUtf8(line).trimmed();
        if (command == QLatin1String("show")) {
            window.show();
            out << window.winId() << Qt::endl;
        } else if (command == QLatin1String("where")) {
            const QPoint at = window.windowHandle()->position();
            out << at.x() << ' ' << at.y() << Qt::endl;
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

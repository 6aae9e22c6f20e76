// The application started as `pictern` starts it, that prints the shared objects mapped into it when the main
// window's grid first paints (one path a line, from /proc/self/maps) and quits.
#include "app/AppStartUp.h"
#include "app/PTAppController.h"
#include "app/PTAppDelegate.h"
#include "app/PTGridColumn.h"

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QTextStream>
#include <QTimer>

#include <clocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pictern"));
    // Only the explicit exit calls below end the loop; closing windows does not.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Reset after QApplication, which may adopt the environment's locale, so numbers are formatted
    // the C way.
    std::setlocale(LC_NUMERIC, "C");
    AppStartUp::registerAll();
    const std::shared_ptr<PTAppDelegate> delegate = AppStartUp::installDelegate();
    // Runs once exec has started the event loop. If launching fails, the process exits with code
    // 1.
    QTimer::singleShot(0, delegate.get(), [&delegate] {
        if (!AppStartUp::finishLaunching(*delegate, false, false, false)) {
            QCoreApplication::exit(1);
            return;
        }
        // Hooked up inside the same event, before any paint can happen, so the first paint is
        // never missed.
        QObject::connect(delegate->applicationController()->gridColumn(), &PTGridColumn::firstPaint, delegate.get(), [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            if (!maps.open(QIODevice::ReadOnly))
                QCoreApplication::exit(2);
            QSet<QByteArray> seen;
            QTextStream out(stdout);
            for (const QByteArray& line : maps.readAll().split('\n')) {
                // A maps line names its file from the first slash onward, e.g. "7f00-7f10 r-xp
                // 00000000 08:01 12 /usr/lib/libm.so.6" gives "/usr/lib/libm.so.6". Lines without
                // a slash are anonymous mappings and give an empty path.
                const qsizetype slash = line.indexOf('/');
                const QByteArray path = slash < 0 ? QByteArray() : line.mid(slash);
                // A library is mapped in several segments, so seen makes each path print once.
                if (path.contains(".so") && !seen.contains(path)) {
                    seen.insert(path);
                    out << path << '\n';
                }
            }
            out.flush();
            QCoreApplication::exit(0);
        });
    });
    const int code = QApplication::exec();
    // Runs after the event loop returns, whatever the exit code.
    AppStartUp::tearDown(*delegate);
    return code;
}

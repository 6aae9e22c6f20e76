// A client of the X server that the clipboard test starts: it writes the clipboard on the xcb platform, on command
// from its standard input, one command a line, and answers each with "took" or "missed" (whether the server named
// it the clipboard's owner afterwards).
//   qt TEXT   writes through QClipboard alone
//   pt TEXT   writes through pt::Clipboard
#include "platform/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&out] {
        char line[256];
        if (!std::fgets(line, sizeof line, stdin)) {
            QCoreApplication::quit();
            return;
        }
        const QString command = QString::fromUtf8(line).trimmed();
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

// The window Back Up Now leaves up once its copy has ended, on the xcb platform, for the test that starts it beside a
// window manager; driven from its standard input one command a line:
//   show      shows the window away from the screen's corner, where the band's own coordinates and the screen's
//             differ; answers its X window id
//   click     presses and lets go the left button on the middle of its title band, as a click there does; answers
//             "clicked" once the X server has every request the click made
//   jitter    presses there, moves the pointer one pixel to the right with the button held and lets go, as a click
//             of an unsteady hand does; answers "jittered" once the X server has every request it made
//   drag DX   presses the left button there and moves the pointer DX pixels to the right with it held; answers
//             "dragged" once the X server has every request the drag made
// The button is pressed and let go in the toolkit alone: for the window manager it is never held, as for a click
// whose release came before the window manager looked.
#include "ui/sheets/PTProgressSheetWindow.h"
#include "ui/sheets/PTSheetViewTitleBackgroundView.h"
#include "ui/sheets/PTSheetViewTitleBarController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

void send(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Waits until the X server has handled every request sent so far.
void waitForServer()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    xcb_flush(connection);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    PTProgressSheetWindow sheet(QStringLiteral("Backing up Library"));
    sheet.setFloatingMode(true);
    sheet.setAllowsButtonControls(true);
    sheet.setButtonControlLabel(QStringLiteral("Close"));
    sheet.setUserInteractiveMode(0);
    sheet.setMessage(QStringLiteral("Backup Complete"));
    QWidget* band = sheet.titleBarController()->view();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QCoreApplication::quit();
            return;
        }
        const QStringList words = QString::fromStdString(line).split(u' ', Qt::SkipEmptyParts);
        const QString command = words.value(0);
        const QPoint middle = band->rect().center();
        if (command == QLatin1String("show")) {
            sheet.window()->move(240, 180);
            sheet.show();
            waitForServer();
            std::cout << sheet.window()->winId() << std::endl;
        } else if (command == QLatin1String("click")) {
            send(band, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
            send(band, QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton);
            waitForServer();
            std::cout << "clicked" << std::endl;
        } else if (command == QLatin1String("jitter")) {
            send(band, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
            send(band, QEvent::MouseMove, middle + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
            send(band, QEvent::MouseButtonRelease, middle + QPoint(1, 0), Qt::LeftButton, Qt::NoButton);
            waitForServer();
            std::cout << "jittered" << std::endl;
        } else if (command == QLatin1String("drag")) {
            send(band, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
            send(band, QEvent::MouseMove, middle + QPoint(words.value(1).toInt(), 0), Qt::NoButton, Qt::LeftButton);
            waitForServer();
            std::cout << "dragged" << std::endl;
        } else {
            std::cout << "unknown" << std::endl;
        }
    });
    std::cout << "ready" << std::endl;
    return QApplication::exec();
}

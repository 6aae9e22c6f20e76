#include "app/PTQuitShortcut.h"

#include "app/PTAppDelegate.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

namespace PTQuitShortcut {

void addTo(QWidget* window)
{
    auto* quit = new QAction(QCoreApplication::translate("PTQuitShortcut", "Quit"), window);
    // Ctrl+Q on every platform theme; the standard key is empty in some (offscreen among them).
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, window, [] {
        if (PTAppDelegate* delegate = PTAppDelegate::shared())
            delegate->terminate();
    });
    window->addAction(quit);
}

} // namespace PTQuitShortcut

#include "app/PTQuitShortcut.h"

#include "app/PTAppDelegate.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

namespace PTQuitShortcut {

QKeySequence key()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Q);
}

void addTo(QWidget* window)
{
    auto* quit = new QAction(QCoreApplication::translate("PTQuitShortcut", "Quit"), window);
    quit->setShortcut(key());
    QObject::connect(quit, &QAction::triggered, window, [] {
        if (PTAppDelegate* delegate = PTAppDelegate::shared())
            delegate->terminate();
    });
    window->addAction(quit);
}

QAction* addKeptTo(QWidget* modal)
{
    auto* quit = new QAction(QCoreApplication::translate("PTQuitShortcut", "Quit"), modal);
    quit->setShortcut(key());
    // Matched whichever window the key went to: shortcuts are tried before a key for a blocked window is dropped.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    modal->addAction(quit);
    return quit;
}

} // namespace PTQuitShortcut

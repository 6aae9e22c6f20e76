/*
 * Small helpers over Qt menus: triggering an item only when the menu holds it, filling a submenu
 * on its first show, and converting user text to mnemonic-safe titles and back.
 */
#include "foundation/MenuAdditions.h"

#include <QAction>
#include <QMenu>

namespace menuAdditions {

void performActionForItem(QMenu* menu, QAction* item)
{
    if (menu && item && menu->actions().contains(item))
        item->trigger();
}

void fillWhenFirstShown(QMenu* submenu, std::function<void(QMenu* submenu)> fill)
{
    // Qt::SingleShotConnection drops the connection after the first aboutToShow, so fill runs
    // once.
    QObject::connect(
        submenu, &QMenu::aboutToShow, submenu, [submenu, fill = std::move(fill)] { fill(submenu); },
        Qt::SingleShotConnection);
}

QString itemTitle(const QString& name)
{
    return QString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString shownTitle(const QString& title)
{
    QString shown;
    shown.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        // "&&" skips the first "&" and keeps the second, "&F" keeps "F", and a trailing lone "&"
        // is dropped: "Save && &Quit&" shows "Save & Quit".
        if (title.at(i) == u'&' && ++i == title.size())
            break;
        shown += title.at(i);
    }
    return shown;
}

} // namespace menuAdditions

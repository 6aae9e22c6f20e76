#include "ui/theme/PTDeferredIconStyle.h"

#include "ui/theme/PTDeferredIconEngine.h"

#include <QPointer>
#include <QStyleFactory>
#include <QWidget>

// Fusion whatever style the desktop picks for Qt applications (QT_STYLE_OVERRIDE, its platform theme): Fusion
// draws stock controls in the theme's palette, where a desktop's style keeps colours of its own, light ones in the
// dark appearance.
PTDeferredIconStyle::PTDeferredIconStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QIcon PTDeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // Neither the option nor the widget may live until the icon is drawn: the widget is kept while it lives, and
    // the option's state (only a palette and a direction matter to standard icons) is taken from the widget then.
    if (option && !widget)
        return QProxyStyle::standardIcon(icon, option, widget);
    QPointer<QStyle> style(baseStyle());
    QPointer<QWidget> kept(const_cast<QWidget*>(widget));
    return QIcon(new PTDeferredIconEngine([style, icon, kept] {
        return style ? style->standardIcon(icon, nullptr, kept.data()) : QIcon();
    }));
}

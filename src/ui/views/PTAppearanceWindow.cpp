/*
 * A top-level widget whose background is the theme's window colour. Each call to updateAppearance
 * replaces only the Window role of its palette.
 */
#include "ui/views/PTAppearanceWindow.h"

#include "ui/theme/PTStyles.h"
#include "ui/theme/PTThemeController.h"

PTAppearanceWindow::PTAppearanceWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setAccessibleName(QStringLiteral("Window"));
    // Without auto-fill, the Window colour set below would not be painted.
    setAutoFillBackground(true);
    updateAppearance();
}

void PTAppearanceWindow::updateAppearance()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, PTStyles::windowBackgroundColor());
    setPalette(colours);
}

QPalette PTAppearanceWindow::effectiveAppearance()
{
    // This is the shared controller's palette, not this window's own palette.
    return PTThemeController::defaultController().currentAppearance();
}

/*
 * Rings the desktop bell, reports it to assistive tools as a sound the window played, then emits
 * rang for listeners.
 */
#include "platform/ui/Bell.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>

namespace pt {

Bell& Bell::shared()
{
    // Created on first use and never deleted.
    static Bell* bell = new Bell;
    return *bell;
}

void Bell::ring(QWidget* window)
{
    QApplication::beep();
    QAccessibleEvent sound(window, QAccessible::SoundPlayed);
    QAccessible::updateAccessibility(&sound);
    emit rang(window);
}

} // namespace pt

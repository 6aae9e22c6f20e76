/*
 * Answers the library's confirmation question with the alert, always with a Cancel button, passing
 * back its two flags unchanged.
 */
#include "ui/sheets/PTAlertConfirmation.h"

#include "ui/sheets/PTAlertController.h"

PTConfirmation::Answer PTAlertConfirmation::ask(const QString& title, const QString& text,
                                                const std::function<void()>& confirming)
{
    const PTAlertController::Answer answer = PTAlertController::run(title, text, true, confirming);
    return Answer{answer.confirmed, answer.suppress};
}

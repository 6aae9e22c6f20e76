/*
 * Shows a warning message box with OK, an optional Cancel and a "do not show again" check box, and
 * remembers that box in defaults. presentAlertWithTitle reads the caller's key first and skips the
 * box entirely when it is set. Otherwise it calls run, which builds and runs the box, and then
 * decides from the press and the tick whether to store the key.
 */
#include "ui/sheets/PTAlertController.h"

#include "platform/runtime/Defaults.h"
#include "platform/ui/ModalRunner.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

void PTAlertController::presentAlertWithTitle(const QString& title, const QString& text, bool hasCancelButton,
                                              const QString& suppressionButtonKey, const Completion& completion)
{
    pt::Defaults& defaults = pt::Defaults::standard();
    // A stored true means the user ticked the box on an earlier confirmation, so the completion
    // gets true without any alert.
    if (defaults.boolForKey(suppressionButtonKey)) {
        completion(true);
        return;
    }
    const Answer answer = run(title, text, hasCancelButton);
    if (answer.confirmed && answer.suppress)
        defaults.set(suppressionButtonKey, true);
    completion(answer.confirmed);
}

void PTAlertController::presentAlertWithTitle(const QString& title, const QString& text,
                                              const QString& suppressionButtonKey, const Completion& completion)
{
    // The short form always includes Cancel.
    presentAlertWithTitle(title, text, true, suppressionButtonKey, completion);
}

PTAlertController::Answer PTAlertController::run(const QString& title, const QString& text, bool hasCancelButton,
                                                 const std::function<void()>& confirming)
{
    QMessageBox box;
    box.setAccessibleName(title);
    box.setIcon(QMessageBox::Warning);
    box.setText(title);
    box.setInformativeText(text);
    // Alerts quote names and versions from files and feeds, never markup. The box sets no format on its
    // informative text, so its labels are told directly.
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    // setCheckBox gives the box ownership of the check box, and it stays alive until run reads its
    // state after the modal loop.
    auto* suppression = new QCheckBox(QCoreApplication::translate("PTAlertController", "Do not show this message again"));
    suppression->setAccessibleName(suppression->text());
    box.setCheckBox(suppression);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setAccessibleName(ok->text());
    box.setDefaultButton(ok);
    // The hook is tied to the button click, not to the modal loop's return, so it runs while the
    // press is being handled.
    if (confirming)
        QObject::connect(&box, &QMessageBox::buttonClicked, &box, [ok, confirming](QAbstractButton* button) {
            if (button == ok)
                confirming();
        });
    if (hasCancelButton)
        box.addButton(QMessageBox::Cancel)->setAccessibleName(QCoreApplication::translate("PTAlertController", "Cancel"));
    pt::ModalRunner::run(&box, Qt::ApplicationModal);
    // Only the OK button counts as a confirmation. Cancel or any other way of closing the box
    // reports false, whatever the tick.
    return Answer{box.clickedButton() == ok, suppression->isChecked()};
}

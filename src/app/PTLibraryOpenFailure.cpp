/*
 * Builds and runs the warning shown when a Library cannot be opened or is missing. message and
 * informativeText pick their wording by whether any error reports a full disk; ask and
 * askWhenMissing only choose texts and whether a New Library button appears, and askWithTexts runs
 * the alert modally and maps the clicked button to an Answer.
 */
#include "app/PTLibraryOpenFailure.h"

#include "platform/store/StoreError.h"
#include "platform/ui/ModalRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

// True when any error, not only the first, is the store's disk-full error; both the headline and
// the explanation then speak of space.
bool diskIsFull(const QVector<pt::Error>& errors)
{
    return std::any_of(errors.begin(), errors.end(), [](const pt::Error& error) {
        return error.domain == pt::store::StoreErrorDomain && error.code == pt::store::StoreDiskFull;
    });
}

QString tr(const char* text)
{
    return QCoreApplication::translate("PTLibraryOpenFailure", text);
}

} // namespace

QString PTLibraryOpenFailure::message(const QVector<pt::Error>& errors)
{
    return diskIsFull(errors) ? tr("The disk holding the Library is full.") : tr("The Library could not be opened.");
}

QString PTLibraryOpenFailure::informativeText(const QString& libraryPath, const QVector<pt::Error>& errors)
{
    const QString library = QDir::toNativeSeparators(libraryPath);
    if (diskIsFull(errors))
        return tr("Pictern cannot open the Library at “%1”: the disk that holds it has no room left. Free some space "
                  "on that disk and open Pictern again, or open another Library.")
            .arg(library);
    // Only the first error's description goes into the text; further errors change the wording
    // only when one of them is disk-full.
    const QString reason = errors.isEmpty() ? QString() : errors.first().localizedDescription();
    // Both values go in through one arg() call, so a percent sign inside the path is not taken as
    // a placeholder for the reason.
    return tr("Pictern cannot open the Library at “%1”: %2. Open another Library, or quit and try again later.")
        .arg(library, reason);
}

QString PTLibraryOpenFailure::missingInformativeText(const QString& libraryPath)
{
    return tr("Pictern looked for the Library at “%1” and found nothing there. If it was moved or renamed, choose it "
              "where it is now; a new Library made there starts empty.")
        .arg(QDir::toNativeSeparators(libraryPath));
}

PTLibraryOpenFailure::Answer PTLibraryOpenFailure::ask(const QString& libraryPath, const QVector<pt::Error>& errors,
                                                       const QString& previousLibrary)
{
    return askWithTexts(message(errors), informativeText(libraryPath, errors), previousLibrary, false);
}

PTLibraryOpenFailure::Answer PTLibraryOpenFailure::askWhenMissing(const QString& libraryPath,
                                                                  const QString& previousLibrary)
{
    return askWithTexts(MissingMessage, missingInformativeText(libraryPath), previousLibrary, true);
}

PTLibraryOpenFailure::Answer PTLibraryOpenFailure::askWithTexts(const QString& message, const QString& informative,
                                                                const QString& previousLibrary, bool offersNew)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Pictern"), message);
    box.setInformativeText(informative);
    box.setAccessibleName(box.text());
    QPushButton* back = nullptr;
    if (!previousLibrary.isEmpty()) {
        back = box.addButton(tr("Switch Back"), QMessageBox::AcceptRole);
        back->setToolTip(QDir::toNativeSeparators(previousLibrary));
    }
    QPushButton* another = box.addButton(tr("Choose Another Library…"), QMessageBox::ActionRole);
    // Only the missing-library alert offers starting a new one.
    QPushButton* created = offersNew ? box.addButton(tr("New Library"), QMessageBox::ActionRole) : nullptr;
    QPushButton* quit = box.addButton(tr("Quit"), QMessageBox::RejectRole);
    for (QPushButton* button : {back, another, created, quit})
        if (button)
            button->setAccessibleName(button->text());
    // Switch Back is the default when there is a previous Library to return to, else Choose
    // Another.
    box.setDefaultButton(back ? back : another);
    box.setEscapeButton(quit);
    pt::ModalRunner::run(&box, Qt::ApplicationModal);
    // The null checks keep an absent button from matching when nothing was clicked.
    if (back && box.clickedButton() == back)
        return Answer::SwitchBack;
    if (box.clickedButton() == another)
        return Answer::ChooseAnother;
    if (created && box.clickedButton() == created)
        return Answer::CreateNew;
    // Quit, Escape and a close without any click all end here.
    return Answer::Quit;
}

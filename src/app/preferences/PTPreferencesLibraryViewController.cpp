/*
 * Builds the Library pane: the paths of the current library and of the backup location, with
 * buttons that act on them, a backup-frequency menu, and the last backup date. Each action looks
 * up PTLibraryController::currentLibrary() when it runs and does nothing if there is no library.
 * The folder picker is kept as a function object in chooseFolder_, and changeBackupLocation asks
 * for a folder only through it.
 */
#include "app/preferences/PTPreferencesLibraryViewController.h"

#include "app/preferences/PTPreferencesTitleLabel.h"

#include "foundation/DateHelper.h"
#include "library/PTLibraryController.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTLibraryBackupController.h"
#include "library/upkeep/PTLibraryShell.h"
#include "platform/runtime/Defaults.h"
#include "ui/controls/PTSegmentedControl.h"
#include "ui/theme/PTStyles.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

void reveal(const QString& path)
{
    // If no shell is installed, nothing is revealed and nothing is reported.
    if (const auto shell = PTLibraryShell::installed())
        shell->showFilesInFileManager({path});
}

QLabel* makePathLabel(const QString& accessibleName)
{
    auto* label = new PTPreferencesTitleLabel;
    label->setFont(PTStyles::systemFont(12));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAccessibleName(accessibleName);
    return label;
}

} // namespace

PTPreferencesLibraryViewController::PTPreferencesLibraryViewController(QString helpURL, QWidget* parent)
    : PTPreferencesPane(Identifier, parent),
      libraryPath_(makePathLabel(tr("Library Location"))),
      backupPath_(makePathLabel(tr("Backup Location"))),
      frequency_(makeFrequencyControl()),
      lastBackup_(makePathLabel(tr("Last Backup"))),
      helpURL_(std::move(helpURL)),
      chooseFolder_([](QWidget* parent, const QString& start) {
          return QFileDialog::getExistingDirectory(parent, tr("Change"), start);
      })
{
    // Without a help URL, help_ is passed to makePathRow as it stands; if it is null, that row
    // gets no trailing button.
    if (!helpURL_.isEmpty()) {
        help_ = makeButton(QStringLiteral("?"), [this] { openHelp(); });
        help_->setMinWidth(28);
        help_->setAccessibleName(tr("Help"));
        help_->setToolTip(tr("Keeping a library in a synced folder"));
    }
    PTLibraryController* library = PTLibraryController::currentLibrary();
    // The path is shown with the platform's native separators; with no current library the label
    // reads "No library".
    libraryPath_->setText(library ? QDir::toNativeSeparators(library->path()) : tr("No library"));
    backupPath_->setText(QDir::toNativeSeparators(PTLibraryBackupController::defaultBackupLocation()));

    addSection(tr("Library"), QString(), makePathRow(libraryPath_, {
        makeButton(tr("Switch..."), [this] { loadLibrary(); }),
        makeButton(tr("Move..."), [this] { moveLibrary(); }),
        makeButton(tr("Show"), [this] { showLibraryInFinder(); }),
        makeButton(tr("Re-index"), [this] { reindexLibrary(); })}, help_));
    addSection(tr("Backups"), QString(), makePathRow(backupPath_, {
        makeButton(tr("Change..."), [this] { changeBackupLocation(); }),
        makeButton(tr("Show"), [this] { showBackupsInFinder(); })}));
    addRow(tr("Back Up"), tr("When Pictern makes a backup by itself."), frequency_);
    addSection(tr("Last Backup"), QString(), makePathRow(lastBackup_, {
        makeButton(tr("Back Up Now"), [this] { backupLibrary(); })}));
    finishRows();
    recheckLastBackupDate();
}

QWidget* PTPreferencesLibraryViewController::makePathRow(QLabel* path, const std::vector<QWidget*>& buttons,
                                                         QWidget* trailing)
{
    auto* row = new QWidget;
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(path);
    auto* columns = new QHBoxLayout;
    for (QWidget* button : buttons)
        columns->addWidget(button);
    columns->addStretch(1);
    if (trailing)
        columns->addWidget(trailing);
    lines->addLayout(columns);
    return row;
}

QComboBox* PTPreferencesLibraryViewController::makeFrequencyControl()
{
    auto* combo = new QComboBox;
    combo->setAccessibleName(tr("Backup Frequency"));
    // The entry with tag -1 becomes a separator, which takes an index of its own. So indices and
    // tags differ: Never is index 0, the separator index 1, Always On Quit index 2 with tag 1, and
    // so on. The tag, not the index, is what gets stored.
    const std::pair<QString, int> entries[] = {{tr("Never"), 0},
                                               {QString(), -1},
                                               {tr("Always On Quit"), 1},
                                               {tr("Once A Day On Quit"), 2},
                                               {tr("Once A Week On Quit"), 3},
                                               {tr("Once A Month On Quit"), 4}};
    for (const auto& [title, tag] : entries) {
        if (tag < 0)
            combo->insertSeparator(combo->count());
        else
            combo->addItem(title, tag);
    }
    const QString key = PTLibraryController::BackupFrequencyKey;
    // findData returns -1 for a stored value that matches no tag, for example 7; std::max turns
    // that into index 0, which shows Never.
    combo->setCurrentIndex(std::max(0, combo->findData(int(pt::Defaults::standard().integerForKey(key)))));
    // activated is emitted only for user choices, so setting the index above stores nothing.
    connect(combo, &QComboBox::activated, combo, [combo, key](int index) {
        pt::Defaults::standard().set(key, combo->itemData(index).toInt());
    });
    return combo;
}

void PTPreferencesLibraryViewController::changeBackupLocation()
{
    // The picker starts at the current backup location. An empty result means it was cancelled,
    // and nothing is stored or shown.
    const QString chosen = chooseFolder_(window(), PTLibraryBackupController::defaultBackupLocation());
    if (chosen.isEmpty())
        return;
    pt::Defaults::standard().set(PTLibraryBackupController::BackupPathKey, chosen);
    backupPath_->setText(QDir::toNativeSeparators(chosen));
}

void PTPreferencesLibraryViewController::backupLibrary()
{
    if (PTLibraryController* library = PTLibraryController::currentLibrary())
        library->backupLibraryWithMode(0, 2, true);
    // The date is read again so the label reflects whatever backup date the library now reports.
    recheckLastBackupDate();
}

void PTPreferencesLibraryViewController::openHelp()
{
    QDesktopServices::openUrl(QUrl(helpURL_));
}

void PTPreferencesLibraryViewController::recheckLastBackupDate()
{
    PTLibraryController* library = PTLibraryController::currentLibrary();
    const QDateTime date = library ? library->lastBackupDate() : QDateTime();
    // If there is no library, or the date is invalid, the label reads "Unknown".
    lastBackup_->setText(tr("Last backed up: %1").arg(date.isValid() ? dateHelper::daysString(date, nullptr)
                                                                      : tr("Unknown")));
}

void PTPreferencesLibraryViewController::loadLibrary()
{
    if (PTLibraryController* library = PTLibraryController::currentLibrary())
        library->switchLibrary();
}

void PTPreferencesLibraryViewController::moveLibrary()
{
    if (PTLibraryController* library = PTLibraryController::currentLibrary())
        library->moveLibrary();
}

void PTPreferencesLibraryViewController::showLibraryInFinder()
{
    if (PTLibraryController* library = PTLibraryController::currentLibrary())
        reveal(library->path());
}

void PTPreferencesLibraryViewController::reindexLibrary()
{
    if (PTLibraryController* library = PTLibraryController::currentLibrary())
        library->reindexWithRestart(true, PTMainManagedObjectContext());
}

void PTPreferencesLibraryViewController::showBackupsInFinder()
{
    reveal(PTLibraryBackupController::defaultBackupLocation());
}

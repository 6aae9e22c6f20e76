/*
 * Runs the Export Icons sheet. It builds a title band, a preset pop-up with a name field and save
 * and actions buttons, a column of output rows, and Cancel and Export. Rows live in rows_ in
 * display order; outputOptions and outputSet read them back. Each pop-up item carries a tag
 * property and, when it stands for a set, that set as its data. The selected tag decides whether
 * edits move the pop-up to Custom Options or stay on a user preset. Export takes the rows, asks
 * for a folder, runs a PTExporter and reports, and cancel records the rows for the next sheet.
 */
#include "transfer/export/PTExportSheetController.h"

#include "browser/PTBrowserShell.h"
#include "foundation/MenuAdditions.h"
#include "foundation/SystemError.h"
#include "library/upkeep/PTLibraryShell.h"
#include "library/upkeep/PTQuitRequest.h"
#include "library/upkeep/PTQuitHold.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/ui/SheetHost.h"
#include "transfer/export/PTExportBuiltInPresets.h"
#include "transfer/export/PTExportPresetController.h"
#include "transfer/export/PTExportSheetOptionViewController.h"
#include "ui/PTPreferenceKeys.h"
#include "ui/colour/PTColourWellControl.h"
#include "ui/controls/PTSheetButton.h"
#include "ui/controls/PTSheetTextField.h"
#include "ui/controls/PTSheetViewPopupButton.h"
#include "ui/sheets/PTSheetView.h"
#include "ui/sheets/PTSheetViewTitleBackgroundView.h"
#include "ui/sheets/PTSheetViewTitleBarController.h"
#include "ui/views/PTPanelSeparator.h"
#include "ui/views/PTSheet.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

constexpr int kSheetWidth = 560;

// The toolbar's icon colour; invalid when it has none.
QColor toolbarIconColor()
{
    const auto shell = PTBrowserShell::installed();
    return shell ? shell->iconColor() : QColor();
}

std::optional<PTExportOutputOptionSet>& lastUsedSet()
{
    // One value for the whole process, shared by every sheet. It stays empty until a sheet cancels
    // or finishes an export, since both go through storeLastUsedSet.
    static std::optional<PTExportOutputOptionSet> set;
    return set;
}

PTExportOutputOptionSet setOf(const QAction* item)
{
    // An action without set data gives a default set, whose fresh identifier matches no item.
    return item ? item->data().value<PTExportOutputOptionSet>() : PTExportOutputOptionSet();
}

// "8119 of 8340 files could not be exported."
QString failureMessage(const PTExporter::Result& result)
{
    // The total counts written and failed files together: 221 written and 8119 failed gives "8119
    // of 8340 files". Only a total of exactly 1 takes "file".
    const qsizetype total = result.paths.size() + result.failures;
    return QStringLiteral("%1 of %2 %3 could not be exported.")
        .arg(result.failures)
        .arg(total)
        .arg(total == 1 ? QStringLiteral("file") : QStringLiteral("files"));
}

// Why, and what there is to find in the folder.
QString failureDetail(const PTExporter::Result& result, const QString& folder)
{
    const QString written = QStringLiteral("%1 %2 written to “%3”.")
                                .arg(result.paths.size())
                                .arg(result.paths.size() == 1 ? QStringLiteral("file was") : QStringLiteral("files were"))
                                .arg(QDir::toNativeSeparators(folder));
    // A full disk gets the shared disk-full wording; any other reason gets a closing full stop
    // when it lacks one, as in "Permission denied. 3 files were written to “/x”."
    if (result.outOfSpace)
        return diskFullSentence(QStringLiteral("export"), result.failureReason) + u' ' + written;
    QString reason = result.failureReason;
    if (!reason.endsWith(u'.'))
        reason += u'.';
    return reason + u' ' + written;
}

} // namespace

void PTExportSheetController::resetLastUsedSet()
{
    // The next sheet then opens with a single fresh row, whatever the preference says.
    lastUsedSet().reset();
}

PTExportSheetController::PTExportSheetController(QList<PTExporter::Item> items,
                                                 const std::optional<PTExportOutputOptionSet>& set, QObject* parent)
    : QObject(parent), items_(std::move(items)), sheet_(new PTSheet)
{
    sheet_->setAccessibleName(QStringLiteral("Export Icons"));
    auto* sheetView = new PTSheetView;
    auto* windowLayout = new QVBoxLayout(sheet_);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    // A fixed-size constraint makes the window follow its content, so the adjustSize calls after
    // rows change resize the sheet.
    windowLayout->setSizeConstraint(QLayout::SetFixedSize);
    windowLayout->addWidget(sheetView);
    auto* main = new QVBoxLayout(sheetView);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    sheetView->setFixedWidth(kSheetWidth);

    titleBar_ = new PTSheetViewTitleBarController(this);
    titleBar_->setTitle(QStringLiteral("Export Icons"));
    // Counts of 0 and 1 take the singular: "1 Icon Selected", "0 Icon Selected".
    titleBar_->setSubTitle(QStringLiteral("%1 Icon%2 Selected")
                               .arg(items_.size())
                               .arg(items_.size() < 2 ? QString() : QStringLiteral("s")));
    titleBar_->setShowsActionButton(true);
    titleBar_->accessoryView()->setToolTip(QStringLiteral("Export Preferences"));
    titleBar_->accessoryView()->setAccessibleName(QStringLiteral("Export Preferences"));
    connect(titleBar_, &PTSheetViewTitleBarController::actionTriggered, this,
            &PTExportSheetController::showExportPreferences);
    // The band sizes itself to its title and subtitle; the layout keeps that height.
    titleBar_->view()->resize(kSheetWidth, titleBar_->view()->height());
    titleBar_->view()->relayoutAndPropagateFrameChange();
    titleBar_->view()->setFixedHeight(titleBar_->view()->height());
    main->addWidget(titleBar_->view());
    auto* separator = new PTPanelSeparator;
    separator->setSoften(true);
    separator->setIsTitleBar(true);
    main->addWidget(separator);

    auto* presetView = new QWidget;
    presetView->setAccessibleName(QStringLiteral("Preset"));
    auto* presetLayout = new QHBoxLayout(presetView);
    presetLayout->setContentsMargins(20, 16, 20, 0);
    presetLayout->setSpacing(10);
    presetControl_ = new PTSheetViewPopupButton;
    presetControl_->setAccessibleName(QStringLiteral("Preset"));
    presetControl_->setFixedWidth(200);
    presetLayout->addWidget(presetControl_);
    presetActionView_ = new QWidget;
    auto* actionLayout = new QHBoxLayout(presetActionView_);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    presetNameInput_ = new PTSheetTextField;
    presetNameInput_->setAccessibleName(QStringLiteral("Preset name"));
    savePresetButton_ = new PTSheetCloseButton(QStringLiteral("Create"));
    savePresetButton_->setAccessibleName(QStringLiteral("Save preset"));
    presetActionsButton_ = new PTSheetCloseButton(QStringLiteral("\u2026"));
    presetActionsButton_->setAccessibleName(QStringLiteral("Preset actions"));
    actionLayout->addWidget(presetNameInput_, 1);
    actionLayout->addWidget(savePresetButton_);
    actionLayout->addWidget(presetActionsButton_);
    presetLayout->addWidget(presetActionView_, 1);
    // Hidden until a user preset is chosen or a row is edited.
    presetActionView_->hide();
    main->addWidget(presetView);

    auto* optionsView = new QWidget;
    optionsView->setAccessibleName(QStringLiteral("Outputs"));
    rowsLayout_ = new QVBoxLayout(optionsView);
    rowsLayout_->setContentsMargins(0, 20, 0, 20);
    rowsLayout_->setSpacing(7);
    auto* addView = new QWidget;
    auto* addLayout = new QHBoxLayout(addView);
    addLayout->setContentsMargins(20, 0, 20, 0);
    addOptionButton_ = new PTSheetCloseButton(QStringLiteral("Add Output"));
    addOptionButton_->setAccessibleName(QStringLiteral("Add output"));
    addLayout->addWidget(addOptionButton_);
    addLayout->addStretch();
    // The Add Output row is always the last item of rowsLayout_, and rows are inserted just above
    // it.
    rowsLayout_->addWidget(addView);
    main->addWidget(optionsView);

    auto* buttons = new QWidget;
    buttons->setAccessibleName(QStringLiteral("Buttons"));
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(20, 10, 20, 14);
    buttonLayout->addStretch();
    auto* cancelButton = new PTSheetCloseButton(QStringLiteral("Cancel"));
    cancelButton->setAccessibleName(QStringLiteral("Cancel"));
    exportButton_ = new PTSheetAcceptButton(QStringLiteral("Export"));
    exportButton_->setAccessibleName(QStringLiteral("Export"));
    buttonLayout->addWidget(cancelButton);
    buttonLayout->addWidget(exportButton_);
    main->addWidget(buttons);

    // Return and Escape act on the whole sheet, whichever control has focus.
    new QShortcut(QKeySequence(Qt::Key_Return), sheet_, [this] { performExport(); });
    new QShortcut(QKeySequence(Qt::Key_Escape), sheet_, [this] { cancel(); });
    connect(cancelButton, &QPushButton::clicked, this, &PTExportSheetController::cancel);
    connect(exportButton_, &QPushButton::clicked, this, &PTExportSheetController::performExport);
    connect(addOptionButton_, &QPushButton::clicked, this,
            [this] { addOptionFromSender(QGuiApplication::keyboardModifiers() & Qt::AltModifier); });
    connect(savePresetButton_, &QPushButton::clicked, this, &PTExportSheetController::savePreset);
    connect(presetNameInput_, &QLineEdit::textChanged, this, &PTExportSheetController::updateSaveEnabled);

    auto* actionsMenu = new QMenu(presetActionsButton_);
    actionsMenu->addAction(QStringLiteral("Duplicate"), this, [this] {
        // The copy takes its outputs from the rows, so unsaved edits go into the duplicate. It
        // gets a new identifier and " Copy" after its name, is saved with a reload, and is then
        // selected in the rebuilt pop-up.
        PTExportOutputOptionSet copy = setOf(selectedPresetItem()).copy();
        copy.refreshIdentifier();
        copy.name += QStringLiteral(" Copy");
        copy.mutableOutputOptions() = outputOptions();
        PTExportPresetController::sharedController().savePreset(copy, true);
        repopulatePresetDropdown(copy.identifier);
        updatePresetViewFromSelectedSet();
    });
    actionsMenu->addSeparator();
    actionsMenu->addAction(QStringLiteral("Export..."), this,
                           [this] { PTExportPresetController::exportPreset(setOf(selectedPresetItem())); });
    actionsMenu->addSeparator();
    // Does nothing unless a user preset is selected.
    actionsMenu->addAction(QStringLiteral("Delete"), this, &PTExportSheetController::deleteSelectedPreset);
    presetActionsButton_->setMenu(actionsMenu);

    resetSaveControlState();
    // The pop-up must exist before the start-up branch below, which looks up its items.
    repopulatePresetDropdown({});
    // Imports run from any sheet or from elsewhere, so each sheet rebuilds its own pop-up when one
    // completes.
    presetsImportedObserver_ = pt::NotificationCenter::defaultCenter().addObserver(
        PTExportPresetController::PresetsWereImportedNotification, nullptr,
        [this](const pt::Notification&) { presetsWereImported(); });
    // An explicit set wins. Otherwise, with the maintain-state preference on, the last used set is
    // restored. Otherwise the sheet starts with one fresh row.
    if (set) {
        setOptionsFromSet(*set, true);
    } else if (pt::Defaults::standard().boolForKey(PTPreferenceKeys::ExportMaintainState) && lastUsedSet()) {
        QAction* match = nullptr;
        // Only enabled items that carry a set are compared; when several match, the last one wins.
        for (QAction* item : presetMenu_->actions())
            if (item->isEnabled() && item->data().isValid() && setOf(item).identifier == lastUsedSet()->identifier)
                match = item;
        // Index 2 is Custom Options, after Default and a separator, in every menu
        // repopulatePresetDropdown builds.
        QAction* custom = presetMenu_->actions().value(2);
        presetControl_->selectItem(match ? match : custom);
        // Only a user preset brings up the name field and Update, as choosing it from the pop-up
        // would.
        if (match && match->property("tag").toInt() == UserTag) {
            presetActionView_->show();
            updatePresetViewFromSelectedSet();
        }
        setOptionsFromSet(*lastUsedSet(), true);
    } else {
        addNewOptionRowWithOption(std::nullopt, true);
    }
    sheet_->adjustSize();
}

PTExportSheetController::~PTExportSheetController()
{
    // The rows are deleted here explicitly, before the sheet is ended and deleted.
    qDeleteAll(rows_);
    if (sheet_) {
        pt::SheetHost::end(sheet_, 0);
        delete sheet_.data();
    }
}

QString PTExportSheetController::subTitle() const
{
    return titleBar_->subTitle();
}

bool PTExportSheetController::presetActionViewVisible() const
{
    return !presetActionView_->isHidden();
}

void PTExportSheetController::presentSheetFromWindow(QWidget* parent, std::function<void()> completion)
{
    completion_ = std::move(completion);
    // The stored completion runs when the sheet ends, whatever its result code.
    pt::SheetHost::begin(parent, sheet_, [this](int) {
        if (completion_)
            completion_();
    });
}

QList<PTExportOutputOption> PTExportSheetController::outputOptions() const
{
    QList<PTExportOutputOption> options;
    // One option per row, in display order.
    for (PTExportSheetOptionViewController* row : rows_)
        options.append(row->option());
    return options;
}

PTExportOutputOptionSet PTExportSheetController::outputSet() const
{
    // A new set: fresh identifier, empty name, no file.
    PTExportOutputOptionSet set;
    set.mutableOutputOptions() = outputOptions();
    return set;
}

QAction* PTExportSheetController::selectedPresetItem() const
{
    return presetControl_->selectedItem();
}

bool PTExportSheetController::userPresetSelected() const
{
    const QAction* item = selectedPresetItem();
    // An action without the tag property reads as 0.
    return item && item->property("tag").toInt() == UserTag;
}

void PTExportSheetController::repopulatePresetDropdown(const QString& selectIdentifier)
{
    // The new menu is installed before the old one is deleted, so the button never points at a
    // deleted menu.
    QMenu* old = presetMenu_;
    presetMenu_ = new QMenu(presetControl_);
    const auto addItem = [this](const QString& title, int tag, const std::optional<PTExportOutputOptionSet>& set,
                                bool indented) {
        const QString shown = menuAdditions::itemTitle(title);
        QAction* item = presetMenu_->addAction(indented ? QStringLiteral("    ") + shown : shown);
        item->setProperty("tag", tag);
        if (set)
            item->setData(QVariant::fromValue(*set));
        return item;
    };
    // The Default set is built anew on each rebuild, with a fresh identifier, so it cannot be
    // reselected by identifier.
    PTExportOutputOptionSet defaults;
    defaults.name = QStringLiteral("Default");
    defaults.addOutputOption(PTExportOutputOption());
    addItem(QStringLiteral("Default"), DefaultTag, defaults, false);
    presetMenu_->addSeparator();
    addItem(QStringLiteral("Custom Options"), CustomTag, std::nullopt, false);
    presetMenu_->addSeparator();
    QList<PTExportOutputOptionSet> users = PTExportPresetController::sharedController().presets();
    if (!users.isEmpty()) {
        presetMenu_->addSeparator();
        // "Your Presets" is a disabled header with no set; its CustomTag never applies, since it
        // cannot be chosen.
        addItem(QStringLiteral("Your Presets"), CustomTag, std::nullopt, false)->setEnabled(false);
        std::stable_sort(users.begin(), users.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        for (const auto& set : users)
            addItem(set.name, UserTag, set, true);
        presetMenu_->addSeparator();
    }
    QList<PTExportOutputOptionSet> builtIns = PTExportBuiltInPresets::all();
    PTExportBuiltInPresets::sortForMenu(builtIns);
    for (const auto& preset : builtIns) {
        // A built-in header carries its set but is disabled, so the identifier search below skips
        // it and only its indented subsets can be picked.
        addItem(preset.name, CustomTag, preset, false)->setEnabled(false);
        QList<PTExportOutputOptionSet> subsets = preset.subsets();
        PTExportBuiltInPresets::sortForMenu(subsets);
        for (const auto& subset : subsets)
            addItem(subset.name, BuiltInTag, subset, true);
        presetMenu_->addSeparator();
    }
    // Custom Options is chosen unless an enabled item with a set has the identifier; an empty
    // identifier always gives Custom Options.
    QAction* selected = presetMenu_->actions().value(2);
    for (QAction* item : presetMenu_->actions())
        if (!selectIdentifier.isEmpty() && item->isEnabled() && item->data().isValid()
            && setOf(item).identifier == selectIdentifier)
            selected = item;
    presetControl_->setPopupMenu(presetMenu_);
    presetControl_->selectItem(selected);
    // Connected after the button's own handler, so the chosen item is already selected.
    connect(presetMenu_, &QMenu::triggered, this, [this](QAction* item) { setOptionsFromPresetMenuItem(item); });
    delete old;
}

void PTExportSheetController::presetsWereImported()
{
    // The pop-up is made again with the same choice: the user's preset by its identifier, Custom Options, or
    // Default, whose set is made anew with each pop-up.
    const QAction* chosen = selectedPresetItem();
    // The tag is read before the rebuild, because the rebuild deletes the old items.
    const bool isDefault = chosen && chosen->property("tag").toInt() == DefaultTag;
    repopulatePresetDropdown(setOf(chosen).identifier);
    if (isDefault)
        presetControl_->selectItem(presetMenu_->actions().first());
}

void PTExportSheetController::choosePresetItem(QAction* item)
{
    // Selecting and then applying does what a choice from the pop-up does, for callers outside the
    // menu.
    presetControl_->selectItem(item);
    setOptionsFromPresetMenuItem(item);
}

void PTExportSheetController::setOptionsFromPresetMenuItem(QAction* item)
{
    if (!item)
        return;
    const int tag = item->property("tag").toInt();
    // Custom Options has no set, so choosing it keeps the rows as they are and only hides the
    // preset actions.
    if (tag == CustomTag && !item->data().isValid()) {
        presetActionView_->hide();
        return;
    }
    if (tag == UserTag) {
        presetActionView_->show();
        updatePresetViewFromSelectedSet();
        // A user preset's rows keep their stored colours; Default and built-ins take their fill
        // colours from the current rows, as setOptionsFromSet describes.
        setOptionsFromSet(setOf(item), true);
    } else {
        presetActionView_->hide();
        setOptionsFromSet(setOf(item), false);
    }
    updateSaveEnabled();
}

void PTExportSheetController::setOptionsFromSet(const PTExportOutputOptionSet& set, bool ignoreAutoColorSelection)
{
    QList<QColor> oldColours;
    QColor common;
    // Colour carry-over: if every current row has the same valid fill, every new row takes it;
    // otherwise row i takes old row i's fill when valid. Old rows red and red give three new rows
    // in red. Old rows red and blue give red, blue, and the set's own colour for the third. An
    // invalid fill is never carried.
    if (!ignoreAutoColorSelection) {
        const QList<PTExportOutputOption> old = outputOptions();
        for (const auto& option : old)
            oldColours.append(option.fillColor);
        const bool allSame = !old.isEmpty() && std::all_of(old.begin(), old.end(), [&](const auto& option) {
            return option.fillColor.isValid() && option.fillColor == old.first().fillColor;
        });
        if (allSame)
            common = old.first().fillColor;
    }
    // The rows are rebuilt from scratch; they are added with the preset check off, so the pop-up
    // keeps the item just chosen.
    qDeleteAll(rows_);
    rows_.clear();
    const QList<PTExportOutputOption> options = set.outputOptions();
    for (qsizetype i = 0; i < options.size(); ++i) {
        PTExportOutputOption option = options[i];
        if (!ignoreAutoColorSelection) {
            if (common.isValid())
                option.fillColor = common;
            else if (i < oldColours.size() && oldColours[i].isValid())
                option.fillColor = oldColours[i];
        }
        addNewOptionRowWithOption(option, true);
    }
    // With no rows, nothing takes focus.
    if (!rows_.isEmpty())
        rows_.last()->focus();
}

void PTExportSheetController::addNewOptionRowWithOption(const std::optional<PTExportOutputOption>& option,
                                                        bool ignorePresetCheck)
{
    PTExportOutputOption value = option.value_or(PTExportOutputOption());
    // A fresh row's fill is the toolbar icon colour, else the last row's fill, which may itself be
    // none, else none.
    if (!option) {
        const QColor icon = toolbarIconColor();
        value.fillColor = icon.isValid() ? icon : (rows_.isEmpty() ? QColor() : rows_.last()->option().fillColor);
    }
    auto* row = new PTExportSheetOptionViewController;
    row->setOption(value);
    QPointer<PTExportSheetController> self(this);
    // The handlers hold a QPointer, so a row that outlives the sheet calls nothing.
    row->changeHandler = [self](PTExportSheetOptionViewController*) {
        if (self)
            self->optionViewControllerDidChange();
    };
    row->removalHandler = [self](PTExportSheetOptionViewController* removed) {
        if (self)
            self->removeExportViewController(removed);
    };
    connect(row, &PTExportSheetOptionViewController::sizeReadabilityChanged, this,
            &PTExportSheetController::updateExportEnabled);
    // count() - 1 inserts above the Add Output row.
    rowsLayout_->insertWidget(rowsLayout_->count() - 1, row->view());
    rows_.append(row);
    recalculate();
    // Adding by hand while no user preset is selected marks the sheet as Custom Options; only the
    // pop-up's shown item changes.
    if (!ignorePresetCheck && !userPresetSelected())
        selectCustomWithoutAction();
}

void PTExportSheetController::addOptionFromSender(bool copyLast)
{
    // At MaximumRows the click is ignored; recalculate also hides the button at that count.
    if (rows_.size() >= MaximumRows)
        return;
    if (copyLast && !rows_.isEmpty())
        addNewOptionRowWithOption(rows_.last()->option(), false);
    else
        addNewOptionRowWithOption(std::nullopt, false);
    optionViewControllerDidChange();
    rows_.last()->focus();
}

void PTExportSheetController::optionViewControllerDidChange()
{
    // Unless a user preset is selected, any edit moves the pop-up to Custom Options and resets the
    // name field to Create. Either way the preset actions appear, so the edits can be saved, under
    // a new name or as an Update.
    if (!userPresetSelected()) {
        selectCustomWithoutAction();
        resetSaveControlState();
    }
    presetActionView_->show();
    updateSaveEnabled();
}

void PTExportSheetController::removeExportViewController(PTExportSheetOptionViewController* row)
{
    // A row removed already, for example by a second removal call, is ignored.
    if (!rows_.contains(row))
        return;
    rows_.removeOne(row);
    // The call comes from the row's own removal handler, so the row is deleted later rather than
    // under its own running code; hiding it takes it out of the layout now.
    row->deleteLater();
    row->view()->hide();
    if (!userPresetSelected())
        selectCustomWithoutAction();
    recalculate();
    optionViewControllerDidChange();
    if (!rows_.isEmpty())
        rows_.last()->focus();
}

bool PTExportSheetController::sizesAreReadable() const
{
    // True when there are no rows, since all_of holds on an empty range.
    return std::all_of(rows_.begin(), rows_.end(),
                       [](const PTExportSheetOptionViewController* row) { return row->hasReadableSize(); });
}

void PTExportSheetController::updateExportEnabled()
{
    exportButton_->setEnabled(sizesAreReadable());
    updateSaveEnabled();
}

void PTExportSheetController::recalculate()
{
    // The Add Output row shows below MaximumRows, and a single row cannot be removed.
    addOptionButton_->parentWidget()->setVisible(rows_.size() != MaximumRows);
    for (PTExportSheetOptionViewController* row : rows_)
        row->setRemovable(rows_.size() > 1);
    updateExportEnabled();
    if (sheet_)
        sheet_->adjustSize();
}

void PTExportSheetController::selectCustomWithoutAction()
{
    presetControl_->selectItem(presetMenu_->actions().value(2));
}

void PTExportSheetController::resetSaveControlState()
{
    presetNameInput_->clear();
    presetNameInput_->setPlaceholderText(QStringLiteral("Preset Name..."));
    savePresetButton_->setText(QStringLiteral("Create"));
    presetActionsButton_->hide();
    updateSaveEnabled();
}

void PTExportSheetController::updatePresetViewFromSelectedSet()
{
    presetNameInput_->setText(setOf(selectedPresetItem()).name);
    savePresetButton_->setText(QStringLiteral("Update"));
    presetActionsButton_->show();
    updateSaveEnabled();
}

void PTExportSheetController::updateSaveEnabled()
{
    // A name of spaces only counts as blank; every row's size text must also be readable.
    savePresetButton_->setEnabled(!presetNameInput_->text().trimmed().isEmpty() && sizesAreReadable());
}

void PTExportSheetController::savePreset()
{
    const QString name = presetNameInput_->text().trimmed();
    if (name.isEmpty() || !sizesAreReadable())
        return;
    // With a user preset selected, that set is updated and keeps its identifier and file, so
    // savePreset rewrites or renames its file. Otherwise a fresh set becomes a new preset.
    PTExportOutputOptionSet set = userPresetSelected() ? setOf(selectedPresetItem()) : outputSet();
    set.mutableOutputOptions() = outputOptions();
    set.name = name;
    PTExportPresetController::sharedController().savePreset(set, true);
    // The rebuilt pop-up selects the saved set by its identifier.
    repopulatePresetDropdown(set.identifier);
    presetActionView_->show();
    updatePresetViewFromSelectedSet();
}

void PTExportSheetController::deleteSelectedPreset()
{
    if (!userPresetSelected())
        return;
    PTExportPresetController::sharedController().deletePreset(setOf(selectedPresetItem()));
    // An empty identifier selects Custom Options, and the rows stay as they were.
    repopulatePresetDropdown({});
    presetActionView_->hide();
    resetSaveControlState();
}

void PTExportSheetController::showExportPreferences()
{
    if (const auto shell = PTBrowserShell::installed())
        shell->presentPreferences(PreferencesPane);
}

void PTExportSheetController::storeLastUsedSet()
{
    const QAction* item = selectedPresetItem();
    const int tag = item ? item->property("tag").toInt() : CustomTag;
    // A built-in or user choice keeps its set's identifier, which lets the next sheet reselect
    // that item. Default and Custom Options take a fresh set, so the next sheet shows Custom
    // Options with these rows.
    PTExportOutputOptionSet set = (tag == BuiltInTag || tag == UserTag) ? setOf(item).copy() : outputSet();
    set.mutableOutputOptions() = outputOptions();
    lastUsedSet() = set;
}

void PTExportSheetController::cancel()
{
    // Also reached after every finished export, so the last used set is stored both ways.
    storeLastUsedSet();
    if (sheet_)
        pt::SheetHost::end(sheet_, 0);
}

void PTExportSheetController::performExport()
{
    // Return reaches here with the button disabled too.
    if (!sizesAreReadable())
        return;
    QPointer<PTExportSheetController> self(this);
    // The completion closes the sheet only if the controller still exists.
    performExportOfItems(items_, outputSet(), {}, [self](const QStringList&) {
        if (self)
            self->cancel();
    });
}

void PTExportSheetController::performExportOfItems(const QList<PTExporter::Item>& items, PTExportOutputOptionSet set,
                                                   const QString& directory,
                                                   std::function<void(const QStringList&)> completion)
{
    QString folder = directory;
    // Without a directory, a folder panel asks for one; with no shell or a dismissed panel,
    // nothing is exported and the completion is never called.
    if (folder.isEmpty()) {
        const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed();
        PTLibraryShell::PanelRequest request;
        request.title = FolderPanelTitle;
        request.prompt = QStringLiteral("Export");
        request.canChooseFiles = false;
        request.canChooseDirectories = true;
        request.folderKey = ExportFolderKey;
        folder = shell ? shell->runOpenPanel(request) : QString();
        if (folder.isEmpty())
            return;
    }
    // The preferences' quality and progressive scan apply to every output.
    const pt::Defaults& defaults = pt::Defaults::standard();
    const double quality = defaults.doubleForKey(PTPreferenceKeys::ExportQuality);
    const bool progressive = defaults.boolForKey(PTPreferenceKeys::ExportProgressive);
    // The set is a copy taken by value, so the caller's options keep their own quality.
    for (PTExportOutputOption& option : set.mutableOutputOptions()) {
        option.quality = quality;
        option.progressive = progressive;
    }
    std::shared_ptr<PTProgressSheet> sheet = PTLibraryShell::presentSheet(QStringLiteral("Exporting Icons, please wait..."));
    // The exporter lives until its completion has been handed on.
    auto holder = std::make_shared<std::unique_ptr<PTExporter>>(std::make_unique<PTExporter>(items, set, folder));
    PTExporter& exporter = **holder;
    // A quit asked meanwhile waits until every file is written, as the user asked for them all.
    auto hold = std::make_shared<std::optional<PTQuitHold>>(std::in_place);
    exporter.completionHandler = [sheet, completion, holder, folder, hold](const PTExporter::Result& result) {
        // What the quit waited for is written; a failure it leaves no time to show is said in a notice.
        const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed();
        // A pending quit will close the app before the alert could show, so failures also go into
        // a notice.
        if (shell && PTQuitRequest::pending() && result.failures > 0)
            shell->postNotice(failureMessage(result), failureDetail(result, folder));
        // Releasing the hold lets a waiting quit go on.
        hold->reset();
        pt::dispatchAfter(0.5, pt::DispatchQueue::main(), [sheet, completion, result, holder, folder] {
            const QStringList& paths = result.paths;
            holder->reset();
            // An export that lost files is no success: the user learns how many and why, and nothing is revealed.
            if (result.failures > 0) {
                if (sheet)
                    sheet->endSession();
                if (const auto shell = PTLibraryShell::installed())
                    shell->presentAlert(failureMessage(result), failureDetail(result, folder));
                if (completion)
                    completion(paths);
                return;
            }
            if (sheet)
                sheet->setTitle(QStringLiteral("Export Complete"));
            // On success, "Export Complete" stays up for a second; then the sheet closes, the
            // written files are revealed when there are any, and the completion runs.
            pt::dispatchAfter(1.0, pt::DispatchQueue::main(), [sheet, completion, paths] {
                if (sheet)
                    sheet->endSession();
                if (const auto shell = PTLibraryShell::installed(); shell && !paths.isEmpty())
                    shell->showFilesInFileManager(paths);
                if (completion)
                    completion(paths);
            });
        });
    };
    // The completion handler is in place before the export starts.
    exporter.begin();
}

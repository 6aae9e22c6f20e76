/*
 * Runs the import sheet. The user picks a target (a new set named in a text field, or an existing
 * set from a menu of groups and sets), chooses files and toggles import options; add() then
 * confirms the sheet and starts the imports. Toggling options pushes a temporary set of persisted
 * import options on top of the stored ones. popPushedOptions() removes that push once, so the
 * stored preferences stay as they were. Once confirmed, the sheet ignores option and set changes
 * and cannot be cancelled. It ends through endSheet and finished, which calls finishedHandler_ at
 * most once, with the chosen set or group, or with null when cancelled.
 */
#include "transfer/import/PTAddCollectionSheetController.h"

#include "browser/PTBrowserShell.h"
#include "foundation/MenuAdditions.h"
#include "foundation/StringAdditions.h"
#include "library/bundle/PTSourceListSelection.h"
#include "library/bundle/PTTernImporter.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/store/ContextAdditions.h"
#include "library/store/PTStoreFunctions.h"
#include "library/ImportNaming.h"
#include "platform/ui/SheetHost.h"
#include "transfer/PTURLDownloader.h"
#include "transfer/import/PTNewImportTarget.h"
#include "transfer/import/PTPasteBoard.h"
#include "transfer/import/PTSheetBrowseView.h"
#include "ui/PTPersistedImportOptions.h"
#include "ui/controls/PTSheetTextField.h"
#include "ui/controls/PTSheetViewPopupButton.h"
#include "ui/controls/PTSwitchControl.h"
#include "ui/controls/PTToolbarSegmentedControl.h"
#include "ui/sheets/PTSheetSegmentController.h"
#include "ui/sheets/PTSheetStack.h"
#include "ui/sheets/PTSheetView.h"
#include "ui/sheets/PTSheetViewTitleBackgroundView.h"
#include "ui/sheets/PTSheetViewTitleBarController.h"
#include "ui/theme/PTChevron.h"
#include "ui/views/PTSheet.h"
#include "ui/views/PTStackView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSet>

namespace {

// Width of the sheet and its sections. Option rows are 40 pixels narrower to fit the 20-pixel
// insets on each side.
constexpr int SheetWidth = 440;
// %2 is filled with an empty string or "s": a count of 0 or 1 reads "icon", a count of 2 reads
// "icons".
const QString RequestedText = QStringLiteral("You have selected %1 icon%2 to be imported from %3.");
const QString RequestedPlaceholder = QStringLiteral("Import From %1");
const QString BundleText = QStringLiteral(
    "You have selected \"%1\" which is an Pictern file. To continue importing this, simple click the button below.");
const QString PreferencesToolTip = QStringLiteral("Import Preferences");

// Builds a one-segment button with a key equivalent. The cancel button passes escape and the add
// button passes return; confirmation gives the add button its confirmation style.
PTToolbarSegmentedControl* sheetControl(const QString& label, const QString& key, bool confirmation)
{
    auto* control = new PTToolbarSegmentedControl;
    control->setSegmentCount(1);
    control->setSublabeledFromMenus(true);
    control->setConfirmationStyle(confirmation);
    control->setCustomHeight(24);
    control->setMinWidth(70);
    control->setObeyMinWidthForSingleSegment(true);
    control->setAutoCalculatesFrame(true);
    control->setKeyEquivalent(key);
    control->setLabel(label, 0);
    control->setAccessibleName(label);
    return control;
}

// Lists a folder's direct entries, files and folders alike, sorted by name and without . and ..
// entries. A folder that cannot be read gives an empty list.
QList<QUrl> contentsOf(const QString& folder)
{
    QList<QUrl> urls;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
        urls << QUrl::fromLocalFile(dir.filePath(name));
    return urls;
}

// A folder the downloader made for one download, directly in its downloads folder.
bool isDownloadFolder(const QString& folder)
{
    // Compares the folder's parent with the downloads folder itself, so only its direct subfolders
    // match. For downloads/12/a.png, the folder downloads/12 matches; downloads/12/sub does not.
    return QFileInfo(folder).absolutePath() == QFileInfo(PTURLDownloader::downloadsFolder()).absoluteFilePath();
}

// The file's name without its extension, tidied unless the options keep file names as they are.
QString nameOfFile(const QString& path, PTImportOptions options)
{
    // completeBaseName drops only the last extension: archive.tar.svg gives archive.tar.
    const QString name = QFileInfo(path).completeBaseName();
    return PTImportOptionsContain(options, PTImportOption::KeepFileNames) ? name : PTPrettifyName(name);
}

} // namespace

// Builds the whole sheet once: the title bar, the target and files section, the advanced options
// and the buttons, stacked top to bottom. The target menu is filled only when the sheet is
// presented.
PTAddCollectionSheetController::PTAddCollectionSheetController(QObject* parent) : QObject(parent), window_(new PTSheet)
{
    window_->setAccessibleName(Title);
    auto* sheetView = new PTSheetView(window_);
    stackView_ = new PTStackView(sheetView);
    stackView_->setAccessibleName(QStringLiteral("Import icons sheet"));
    stackView_->resize(SheetWidth, 10);
    sheetView->resize(SheetWidth, 10);

    titleBarController_ = new PTSheetViewTitleBarController(this);
    titleBarController_->setTitle(Title);
    titleBarController_->setSubTitle(QString());
    titleBarController_->setShowsActionButton(true);
    titleBarController_->accessoryView()->setToolTip(PreferencesToolTip);
    titleBarController_->accessoryView()->setAccessibleName(PreferencesToolTip);
    connect(titleBarController_, &PTSheetViewTitleBarController::actionTriggered, this,
            &PTAddCollectionSheetController::showImportPreferences);

    collectionDrop_ = new PTSheetViewPopupButton;
    collectionDrop_->setAccessibleName(QStringLiteral("Target"));
    menu_ = new QMenu(collectionDrop_);
    collectionDrop_->setPopupMenu(menu_);
    connect(collectionDrop_, &PTSheetViewPopupButton::itemSelected, this,
            [this](QAction* item) { collectionDropItemWasSelected(item); });
    inputField_ = new PTSheetTextField;
    inputField_->setAccessibleName(QStringLiteral("New set name"));
    inputField_->setPlaceholderText(NewSetPlaceholder);
    browseView_ = new PTSheetBrowseView;
    browseView_->setAllowedFileTypes(allowedFileTypes());
    // The browse view asks this function for the options each time, so a push made by this sheet
    // applies to it too.
    browseView_->setOptionsProvider(&PTAddCollectionSheetController::importOptions);
    // The options are widened for the new files before the sheet reacts to them, so the suggested
    // set name is worked out with the widened options.
    browseView_->setUrlHandler([this](const QList<QUrl>& urls) {
        widenOptionsFor(urls);
        browseViewUrlsDidChange(urls);
    });
    informativeTextField_ = new QLabel;
    informativeTextField_->setAccessibleName(QStringLiteral("Information"));
    informativeTextField_->setWordWrap(true);
    informativeTextField_->hide();

    setsView_ = new PTStackView;
    setsView_->setAccessibleName(QStringLiteral("Target and files"));
    setsView_->setSpacing(10);
    setsView_->setContentInsets(QMarginsF(20, 20, 20, 20));
    // The name field sits right under the target menu; collectionDidChange shows or hides it
    // depending on the target.
    setsView_->setViews({collectionDrop_, inputField_, browseView_, informativeTextField_});

    buildAdvancedSection();

    auto* buttonsView = new QWidget;
    buttonsView->setAccessibleName(QStringLiteral("Buttons"));
    auto* buttons = new QHBoxLayout(buttonsView);
    buttons->setContentsMargins(20, 10, 20, 14);
    // Escape cancels and return adds; only the add button uses the confirmation style.
    cancelControl_ = sheetControl(tr("Cancel"), QStringLiteral("\033"), false);
    addControl_ = sheetControl(CreateEmpty, QStringLiteral("\r"), true);
    buttons->addWidget(cancelControl_);
    buttons->addStretch();
    buttons->addWidget(addControl_);
    buttonsView->resize(SheetWidth, buttons->sizeHint().height());
    connect(cancelControl_, &PTToolbarSegmentedControl::action, this, [this] { cancel(); });
    connect(addControl_, &PTToolbarSegmentedControl::action, this, [this] { add(); });

    PTSheetStack::arrange(stackView_,
                          {titleBarController_->view(), setsView_, advancedSegmentController_->view(), buttonsView});

    // Keeps the switches in step with the persisted options, whoever pushed or popped them.
    optionsObserver_ = pt::NotificationCenter::defaultCenter().addObserver(
        PTPersistedImportOptions::ImportOptionsDidChangeNotification, nullptr,
        [this](const pt::Notification&) {
            // Once confirmed, the sheet shows the options its import runs with, whatever is pushed or popped
            // after.
            if (confirmed_)
                return;
            updateSwitches();
        });
    // A set in the menu may go while the sheet waits its turn or is up (a delete that ran before it came up).
    collectionsObserver_ = pt::NotificationCenter::defaultCenter().addObserver(
        PTCollectionController::CollectionsDidChangeNotification, nullptr,
        [this](const pt::Notification&) { collectionsDidChange(); });
    stackView_->relayout();
}

// One row per option bit, each a label and a switch. switches_ maps each bit to its switch, so
// updateSwitches can set them all from the current options.
void PTAddCollectionSheetController::buildAdvancedSection()
{
    advancedSegmentController_ = new PTSheetSegmentController(AdvancedIdentifier, false, this);
    advancedSegmentController_->setTitle(tr("Advanced"));
    PTStackView* stack = advancedSegmentController_->stackView();
    stack->setSpacing(6);
    stack->setContentInsets(QMarginsF(20, 4, 20, 14));
    std::vector<QWidget*> rows;
    const std::pair<PTImportOptions, QString> options[] = {
        {PTImportOption::FoldersBecomeGroupsAndSets, tr("Create Groups and Sets from Folders")},
        {PTImportOption::DescendIntoFolders, tr("Search Folders Recursively")},
        {PTImportOption::ExpandSpriteSheets, tr("Expand SVG Sprite Sheets")},
        {PTImportOption::ExpandICNS, tr("Expand ICNS Files")},
        {PTImportOption::ExpandICO, tr("Expand ICO Files")},
        {PTImportOption::KeepFileNames, tr("Keep File Names")},
        {PTImportOption::UseFileTags, tr("Use Tags from Files")},
    };
    for (const auto& [bit, label] : options) {
        auto* row = new QWidget;
        row->setAccessibleName(label);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* text = new QLabel(label);
        text->setAccessibleName(label);
        auto* control = new PTSwitchControl;
        control->setAccessibleName(label);
        layout->addWidget(text);
        layout->addStretch();
        layout->addWidget(control);
        row->resize(SheetWidth - 40, layout->sizeHint().height());
        switches_.insert(bit, control);
        // A user toggle turns the row's bit on or off in this sheet's pushed options.
        connect(control, &PTSwitchControl::userToggled, this, [this, bit](bool on) { setOption(bit, on); });
        rows.push_back(row);
    }
    stack->setViews(rows);
    updateSwitches();
}

// Replaces this sheet's push with the current options with the bit added or removed. Popping first
// keeps at most one push of this sheet on the stack, and requiredPushOptions_ records that there
// is one to pop. For example, options holding KeepFileNames with on false push the same options
// without it.
void PTAddCollectionSheetController::setOption(PTImportOptions bit, bool on)
{
    const PTImportOptions current = importOptions();
    const PTImportOptions changed = on ? (current | bit) : (current & ~bit);
    // Only the sheet's own pushed set changes; the stored preferences stay as they are.
    popPushedOptions();
    PTPersistedImportOptions::pushPersistedImportOptions(qint64(changed));
    requiredPushOptions_ = true;
    updateSwitches();
}

void PTAddCollectionSheetController::updateSwitches()
{
    const PTImportOptions options = importOptions();
    for (auto it = switches_.constBegin(); it != switches_.constEnd(); ++it)
        it.value()->setChecked(PTImportOptionsContain(options, it.key()));
}

// Pops any push still in place, then ends the window's sheet with code 0 and deletes the window.
PTAddCollectionSheetController::~PTAddCollectionSheetController()
{
    popPushedOptions();
    if (window_) {
        pt::SheetHost::end(window_, 0);
        delete window_;
    }
}

void PTAddCollectionSheetController::setRequestedApplication(const QString& name)
{
    requestedApplication_ = name;
}

// The persisted options as they stand, including any push made by this sheet.
PTImportOptions PTAddCollectionSheetController::importOptions()
{
    return PTImportOptions(PTPersistedImportOptions::persistedImportOptions());
}

QStringList PTAddCollectionSheetController::allowedFileTypes()
{
    // A file chosen by name is taken whatever type the preferences leave out of folders, as a dropped one is.
    return PTImportExtensions() << PTSheetBrowseView::BundleExtension;
}

// The menu is built here, not in the constructor, so it lists the sets as they are when shown.
// Order matters: a preselected set is chosen before collectionDidChange reads the selection, and
// the URLs are set before the switches and layout update. With no window, the sheet is shown on
// its own.
void PTAddCollectionSheetController::presentSheetFromWindow(QWidget* window, Type type, const QList<QUrl>& urls,
                                                            PTCollection* collection, FinishedHandler finishedHandler)
{
    finishedHandler_ = std::move(finishedHandler);
    attachedWindow_ = window;
    buildMenu();
    // Otherwise the first menu entry, a new set, stays selected as buildMenu left it.
    if (type == PreselectCollection && collection)
        selectCollectionInDropDown(collection);
    collectionDidChange();
    if (!urls.isEmpty()) {
        browseView_->setPathURLs(urls);
    }
    updateSwitches();
    setsView_->relayout();
    stackView_->relayout();
    if (window) {
        window->raise();
        // Code 0 from the sheet host counts as cancelled.
        pt::SheetHost::begin(window, window_, [this](int code) { finished(code == 0); });
    } else {
        window_->show();
    }
}

// Adds more files to a sheet that is still open and unconfirmed, skipping any it already holds,
// and brings the sheet forward. Returns false when the sheet can no longer take files. For
// example, holding a and b and joining b and c gives a, b, c.
bool PTAddCollectionSheetController::joinURLs(const QList<QUrl>& urls)
{
    if (confirmed_ || ended_ || !window_)
        return false;
    QList<QUrl> joined = browseView_->paths();
    QSet<QUrl> held(joined.cbegin(), joined.cend());
    for (const QUrl& url : urls) {
        if (!held.contains(url)) {
            held.insert(url);
            joined << url;
        }
    }
    // Only unique URLs were appended, so a grown count means something new came in. Otherwise
    // nothing is redone.
    if (joined.size() != browseView_->paths().size()) {
        browseView_->setPathURLs(joined);
        updateSwitches();
        setsView_->relayout();
        stackView_->relayout();
    }
    window_->raise();
    window_->activateWindow();
    return true;
}

// With no requesting application, the text is cleared.
void PTAddCollectionSheetController::showRequestedCount(qsizetype count)
{
    informativeTextField_->setText(
        requestedApplication_.isEmpty() ? QString()
                                        : RequestedText.arg(count).arg(count < 2 ? "" : "s").arg(requestedApplication_));
}

// Pushes options widened for the chosen paths in place of this sheet's earlier push.
// PTImportOptionsForURLs works out the widened set from the current options and the paths.
void PTAddCollectionSheetController::widenOptionsFor(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls)
        paths << url.toLocalFile();
    const PTImportOptions current = importOptions();
    popPushedOptions();
    PTPersistedImportOptions::pushPersistedImportOptions(
        qint64(PTImportOptionsForURLs(current, paths)));
    requiredPushOptions_ = true;
}

// Rebuilds the menu from scratch: a new-set entry, a separator, then the top level of sets and
// groups. Any placeholder for a set chosen from a submenu is dropped, and the new-set entry is
// selected.
void PTAddCollectionSheetController::buildMenu()
{
    menu_->clear();
    menuItems_.clear();
    placeholderSetItem_ = nullptr;
    placeholderSeparator_ = nullptr;
    menu_->addAction(NewSet);
    menu_->addSeparator();
    collectionsIntoMenu(menu_, nullptr);
    collectionDrop_->selectItem(menu_->actions().first());
}

// Each set's action carries a raw pointer to the set and is recorded in menuItems_ under the set's
// identifier, which is how a set is found again after a rebuild. At the top level only, the misc
// set comes first with a separator and is skipped where it appears among the children. Groups
// become submenus carrying their object ID.
void PTAddCollectionSheetController::collectionsIntoMenu(QMenu* menu, PTGroup* group)
{
    const auto addSet = [&](QMenu* into, PTCollection* set) {
        QAction* item = into->addAction(menuAdditions::itemTitle(set->name()));
        item->setData(QVariant::fromValue(static_cast<void*>(set)));
        menuItems_.insert(set->identifier(), item);
    };
    PTCollection* misc = nullptr;
    if (!group && (misc = PTCollectionController::sharedController().miscCollection())) {
        addSet(menu, misc);
        menu->addSeparator();
    }
    for (pt::store::ManagedObject* child : PTGroupController::sharedController().objectsForGroup(group, false)) {
        if (PTCollection* set = PTCollection::from(child); set && set != misc) {
            addSet(menu, set);
        } else if (PTGroup* subgroup = PTGroup::from(child)) {
            // A group's submenu is filled as it opens (or as a set in it is chosen): a tree thousands of groups
            // deep costs only what is shown.
            QMenu* submenu = menu->addMenu(menuAdditions::itemTitle(subgroup->name()));
            submenu->menuAction()->setData(QVariant::fromValue(subgroup->objectID()));
            menuAdditions::fillWhenFirstShown(submenu, [this](QMenu* shown) { fillGroupMenu(shown); });
        }
    }
}

// A submenu that already has entries is left alone, so a submenu filled by itemForCollection is
// not filled a second time when it opens. A group that no longer exists, or a missing context,
// leaves the submenu empty.
void PTAddCollectionSheetController::fillGroupMenu(QMenu* submenu)
{
    if (!submenu->isEmpty())
        return;
    const auto id = submenu->menuAction()->data().value<pt::store::ObjectID>();
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    if (PTGroup* group = context ? PTGroup::from(context->existingObjectWithID(id)) : nullptr)
        collectionsIntoMenu(submenu, group);
}

// Goes through every entry of the set's path except the last, matching each to a submenu by object
// ID and filling it. The set's own action is then looked up by identifier, and is found only if
// every submenu on the way could be filled.
QAction* PTAddCollectionSheetController::itemForCollection(PTCollection* set)
{
    // Down the set's groups, filling each submenu on the way.
    QMenu* menu = menu_;
    const QVector<pt::store::ManagedObject*> path = set->path();
    for (qsizetype level = 0; menu && level < path.size() - 1; ++level) {
        QMenu* inner = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->menu() && action->data().value<pt::store::ObjectID>() == path[level]->objectID())
                inner = action->menu();
        }
        if (inner)
            fillGroupMenu(inner);
        menu = inner;
    }
    return menuItems_.value(set->identifier());
}

void PTAddCollectionSheetController::collectionsDidChange()
{
    // Once confirmed, the import has its target; a menu not built yet is built from the sets there are then.
    if (confirmed_ || ended_ || menu_->isEmpty())
        return;
    // The chosen set by its identifier: its object may be gone. A set that went gives way to a new set, as when
    // the sheet was asked for with no set in view.
    QString chosen;
    // Only set entries carry a pointer. The pointer is only compared, never dereferenced, to find
    // its identifier in menuItems_. The placeholder copies a set entry's data, so it is matched
    // too.
    if (const QAction* selected = collectionDrop_->selectedItem(); selected && selected->data().value<void*>()) {
        for (auto it = menuItems_.cbegin(); it != menuItems_.cend(); ++it) {
            if (it.value()->data() == selected->data())
                chosen = it.key();
        }
    }
    // The rebuild selects the new-set entry. The chosen set is selected again below only if it
    // still exists and is not deleted.
    buildMenu();
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    PTCollection* set = context && !chosen.isEmpty() ? PTCollection::withIdentifier(*context, chosen) : nullptr;
    if (QAction* item = set && !set->isDeleted() ? itemForCollection(set) : nullptr)
        collectionDrop_->selectItem(item);
    // A sheet for a bundle keeps its own controls.
    if (browseViewIsPicternOnly())
        browseViewUrlsDidChange(browseView_->paths());
}

// A set chosen from a submenu is shown through a placeholder entry at the top of the menu, above a
// separator, titled with the set's breadcrumbs and carrying the set's data. Choosing a top-level
// entry removes the placeholder. selectingPlaceholder_ keeps the selection made here from coming
// back in.
void PTAddCollectionSheetController::collectionDropItemWasSelected(QAction* item)
{
    // Showing the placeholder selects it again.
    if (selectingPlaceholder_)
        return;
    // Choosing the placeholder itself counts as a submenu choice, so the placeholder is kept and
    // refreshed.
    const bool inSubmenu = item && (item == placeholderSetItem_ || !menu_->actions().contains(item));
    if (inSubmenu) {
        auto* set = static_cast<PTCollection*>(item->data().value<void*>());
        if (!placeholderSetItem_) {
            QAction* first = menu_->actions().first();
            placeholderSetItem_ = new QAction(menu_);
            menu_->insertAction(first, placeholderSetItem_);
            placeholderSeparator_ = menu_->insertSeparator(first);
        }
        // A missing set gives an empty title.
        const QString path = set ? set->breadCrumbs().join(BreadCrumbSeparator) : QString();
        placeholderSetItem_->setText(menuAdditions::itemTitle(PTChevron::legible(path, menu_->font())));
        placeholderSetItem_->setData(item->data());
        selectingPlaceholder_ = true;
        collectionDrop_->selectItem(placeholderSetItem_);
        selectingPlaceholder_ = false;
    } else if (placeholderSetItem_) {
        menu_->removeAction(placeholderSeparator_);
        menu_->removeAction(placeholderSetItem_);
        // Deleted later rather than at once, since the menu may still be handling the triggered
        // action.
        placeholderSetItem_->deleteLater();
        placeholderSeparator_->deleteLater();
        placeholderSetItem_ = nullptr;
        placeholderSeparator_ = nullptr;
    }
    collectionDidChange();
}

void PTAddCollectionSheetController::selectCollectionInDropDown(PTCollection* set)
{
    QAction* item = itemForCollection(set);
    if (!item)
        return;
    collectionDrop_->selectItem(item);
}

// An existing set hides, clears and disables the name field; add() tells the two kinds of target
// apart by whether the field is enabled. A new set with no files yet offers to create an empty
// set.
void PTAddCollectionSheetController::collectionDidChange()
{
    QAction* selected = collectionDrop_->selectedItem();
    const bool hasSet = selected && selected->data().value<void*>();
    if (hasSet) {
        inputField_->hide();
        inputField_->clear();
        inputField_->setEnabled(false);
        inputField_->clearFocus();
        setAddLabel(ImportToExisting);
    } else {
        inputField_->show();
        inputField_->setEnabled(true);
        inputField_->setFocus();
        setAddLabel(browseView_->paths().isEmpty() ? CreateEmpty : ImportToNew);
    }
    setsView_->relayout();
}

void PTAddCollectionSheetController::browseViewUrlsDidChange(const QList<QUrl>& urls)
{
    // A requesting application names the placeholder. Otherwise the suggestion comes from
    // analysing the paths with the current options, falling back to NewSetPlaceholder.
    if (!requestedApplication_.isEmpty()) {
        inputField_->setPlaceholderText(RequestedPlaceholder.arg(requestedApplication_));
    } else {
        QString suggestion;
        QStringList paths;
        for (const QUrl& url : urls)
            paths << url.toLocalFile();
        PTImportAnalysePaths(paths, importOptions(), &suggestion);
        // A download's files lie in a folder the download named by a number: a file's own name says more.
        if (!paths.isEmpty() && isDownloadFolder(QFileInfo(paths.last()).absolutePath()))
            suggestion = nameOfFile(paths.last(), importOptions());
        inputField_->setPlaceholderText(suggestion.isEmpty() ? NewSetPlaceholder : suggestion);
    }
    // A single bundle file turns the sheet into a bundle import: the target, name and advanced
    // options hide. The add button's label is saved once, so it comes back when other files
    // replace the bundle.
    if (browseViewIsPicternOnly()) {
        if (!hasOldButtonLabel_) {
            oldButtonLabel_ = addLabel();
            hasOldButtonLabel_ = true;
        }
        collectionDrop_->hide();
        inputField_->hide();
        advancedSegmentController_->view()->hide();
        informativeTextField_->setText(BundleText.arg(QFileInfo(urls.first().toLocalFile()).fileName()));
        informativeTextField_->show();
        setAddLabel(ImportBundle);
    } else {
        collectionDrop_->show();
        inputField_->show();
        advancedSegmentController_->view()->show();
        // A sheet another application asked for says so, with the count of its files.
        showRequestedCount(urls.size());
        informativeTextField_->setVisible(!requestedApplication_.isEmpty());
        if (hasOldButtonLabel_) {
            setAddLabel(oldButtonLabel_);
            hasOldButtonLabel_ = false;
        }
        collectionDidChange();
    }
    setsView_->relayout();
}

// True only for exactly one file whose extension is the bundle extension, compared
// case-insensitively; a bundle among other files does not count.
bool PTAddCollectionSheetController::browseViewIsPicternOnly() const
{
    const QList<QUrl> paths = browseView_->paths();
    return paths.size() == 1
           && QFileInfo(paths.first().toLocalFile()).suffix().compare(PTSheetBrowseView::BundleExtension, Qt::CaseInsensitive) == 0;
}

void PTAddCollectionSheetController::setAddLabel(const QString& label)
{
    addControl_->setLabel(label, 0);
    addControl_->setAccessibleName(label);
    addControl_->updateLabelForSegment(0);
}

QString PTAddCollectionSheetController::addLabel() const
{
    return addControl_->label(0);
}

void PTAddCollectionSheetController::showImportPreferences()
{
    if (const auto shell = PTBrowserShell::installed())
        shell->presentPreferences(PreferencesPane);
}

// Three routes. A bundle goes to PTTernImporter; an existing set receives the files; otherwise a
// new set, and for folder imports a group, is made first. Options are read once at the start.
// Every route that starts an import calls confirm() before it and pops this sheet's options after
// it.
void PTAddCollectionSheetController::add()
{
    QList<QUrl> paths = browseView_->paths();
    const PTImportOptions options = importOptions();
    if (browseViewIsPicternOnly()) {
        confirm();
        // The sheet ends with code 1 once the bundle import is done, if the controller still
        // exists.
        PTTernImporter::importRorevAtURLs({paths.first().toLocalFile()}, [guard = QPointer(this)] {
            if (guard)
                guard->endSheet(1);
        });
        popPushedOptions();
        return;
    }
    QStringList localPaths;
    for (const QUrl& url : std::as_const(paths))
        localPaths << url.toLocalFile();
    // A folder chosen together with files inside it brings those files itself.
    localPaths = PTImportPathsTakenOnce(localPaths, options);
    paths = PTPasteBoard::urlsForPathStrings(localPaths);
    // The field is disabled only while an existing set is chosen.
    if (!inputField_->isEnabled()) {
        // Importing into an existing set needs files; with none, the application beeps and the
        // sheet stays up.
        if (paths.isEmpty()) {
            QApplication::beep();
            return;
        }
        QAction* selected = collectionDrop_->selectedItem();
        confirm();
        showAndRunImports(paths, selected ? static_cast<PTCollection*>(selected->data().value<void*>()) : nullptr, {},
                          nullptr, options);
        popPushedOptions();
        return;
    }
    // The typed name is used, or else the suggested placeholder. If both are empty, the
    // application beeps and the sheet stays up.
    QString name = stringAdditions::trim(inputField_->text());
    if (name.isEmpty())
        name = inputField_->placeholderText();
    if (name.isEmpty()) {
        QApplication::beep();
        return;
    }
    if (paths.isEmpty()) {
        // No files: an empty set, made at once as any new set is; the sheet ends as cancelled.
        if (PTCollection* set = PTCollectionController::sharedController().createCollectionWithName(name, nullptr)) {
            contextAdditions::obtainPermanentIDsForInsertedObjects(*PTMainManagedObjectContext());
            if (const std::shared_ptr<PTSourceListSelection> selection = PTSourceListSelection::installed())
                selection->selectItems({set}, false);
            PTPasteBoard::purgeAndNotify();
        }
        cancel();
        return;
    }
    const PTImportKind kind = PTImportAnalysePaths(localPaths, options);
    // Group and GroupAndSet kinds need a group; every kind except Group also gets a set.
    const bool group = kind == PTImportKind::Group || kind == PTImportKind::GroupAndSet;
    QList<QUrl> folders;
    if (group) {
        // One folder: its contents, not the folder itself.
        if (paths.size() == 1)
            paths = contentsOf(paths.first().toLocalFile());
        // Loose files go to the new set, folders into the group.
        QList<QUrl> files;
        for (const QUrl& url : std::as_const(paths))
            (QFileInfo(url.toLocalFile()).isDir() ? folders : files) << url;
        paths = files;
    }
    // Confirmed before the target is made, so option and set changes arriving meanwhile no longer
    // touch the sheet.
    confirm();
    // Stored before the window holds them: a set the store cannot keep never shows, and its files are listed as
    // not imported, for the store's reason.
    PTNewImportTarget::make(
        name, group, kind != PTImportKind::Group,
        [guard = QPointer(this), paths, folders, options](const pt::Result<PTNewImportTarget::Made>& made) {
            // The sheet may have been destroyed while the target was being made.
            if (!guard)
                return;
            if (!made) {
                PTPasteBoard::refuseIcons(paths + folders, options, made.error(), guard->window_, [guard] {
                    if (guard)
                        guard->finishImports();
                });
                return;
            }
            // The new group and set are remembered by object ID, so finishImports can discard
            // those that stay empty.
            for (pt::store::ManagedObject* object : {static_cast<pt::store::ManagedObject*>(made->group),
                                                     static_cast<pt::store::ManagedObject*>(made->set)})
                if (object)
                    guard->made_.append(object->objectID());
            guard->showAndRunImports(paths, made->set, folders, made->group, options);
        });
    popPushedOptions();
}

// Selects the target in the source list, preferring the set over the group, and remembers it as
// the object finishedHandler_ receives.
void PTAddCollectionSheetController::showAndRunImports(const QList<QUrl>& files, PTCollection* set,
                                                       const QList<QUrl>& folders, PTGroup* group,
                                                       PTImportOptions options)
{
    pt::store::ManagedObject* target = set ? static_cast<pt::store::ManagedObject*>(set) : group;
    selectedManagedObject_ = target;
    if (target) {
        if (const std::shared_ptr<PTSourceListSelection> selection = PTSourceListSelection::installed())
            selection->selectItems({target}, false);
        PTPasteBoard::purgeAndNotify();
    }
    runImports(files, set, folders, group, options);
}

// Files go to the set first. That import's completion calls back with no files, so the folders go
// to the group next, and that import's completion finishes. A step without items or a target is
// skipped. For example, files and folders with both targets give two imports and then
// finishImports.
void PTAddCollectionSheetController::runImports(QList<QUrl> files, PTCollection* set, QList<QUrl> folders,
                                               PTGroup* group, PTImportOptions options)
{
    // The controller may be gone by the time an import completes (its sheet ended another way, the application
    // closing down): the completions hold it weakly.
    const QPointer guard(this);
    if (!files.isEmpty() && set) {
        PTPasteBoard::importIcons(files, options, set, window_, [guard, folders, group, options] {
            if (guard)
                guard->runImports({}, nullptr, folders, group, options);
        });
        return;
    }
    if (!folders.isEmpty() && group) {
        PTPasteBoard::importIcons(folders, options, group, window_, [guard] {
            if (guard)
                guard->finishImports();
        });
        return;
    }
    finishImports();
}

// Checks the made objects in reverse, set before group, since the group is appended first. A set
// discarded first no longer counts among its group's children when the group is checked.
void PTAddCollectionSheetController::finishImports()
{
    // A set or group made for the import that nothing came into is not kept; the import's notice said why.
    pt::store::ObjectContext* context = PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr;
    for (auto it = made_.crbegin(); context && it != made_.crend(); ++it) {
        pt::store::ManagedObject* object = context->existingObjectWithID(*it);
        // Counted, not read: a set of tens of thousands of new icons would be read whole in this turn. A set that
        // cannot be counted is kept.
        if (PTCollection* set = PTCollection::from(object); set && set->itemCount().valueOr(1) == 0) {
            PTCollectionController::sharedController().discardCollection(set);
        } else if (PTGroup* group = PTGroup::from(object);
                   group && PTGroupController::sharedController().objectsForGroup(group, true).isEmpty()) {
            PTGroupController::sharedController().ungroup(group, true);
            PTSaveManagedObjectContext();
        } else {
            continue;
        }
        // A discarded target is no longer passed to finishedHandler_.
        if (selectedManagedObject_ == object)
            selectedManagedObject_ = nullptr;
    }
    made_.clear();
    // Code 1: the sheet ends as not cancelled.
    endSheet(1);
}

void PTAddCollectionSheetController::confirm()
{
    confirmed_ = true;
    // The imports come one after another, with a moment between them: a quit waits for the last and the clean-up.
    hold_.emplace();
}

// Cancelling pops this sheet's options and ends with code 0.
void PTAddCollectionSheetController::cancel()
{
    // A confirmed sheet ends with its import.
    if (confirmed_)
        return;
    popPushedOptions();
    endSheet(0);
}

// Pops at most once per push, since every push first pops the previous one.
void PTAddCollectionSheetController::popPushedOptions()
{
    if (!requiredPushOptions_)
        return;
    requiredPushOptions_ = false;
    PTPersistedImportOptions::popPersistedImportOptions();
}

// When SheetHost::end takes the window, nothing more is done here. Otherwise the window is hidden
// and finished is called directly; code 0 means cancelled.
void PTAddCollectionSheetController::endSheet(int code)
{
    // Attached, or waiting for its turn.
    if (window_ && pt::SheetHost::end(window_, code))
        return;
    if (window_)
        window_->hide();
    finished(code == 0);
}

// ended_ turns away every call after the first, whether it comes from the sheet host or from
// endSheet. Releasing hold_ lets a quit that was waiting proceed. A cancelled sheet reports no
// object.
void PTAddCollectionSheetController::finished(bool cancelled)
{
    if (ended_)
        return;
    ended_ = true;
    hold_.reset();
    if (finishedHandler_)
        finishedHandler_(cancelled ? nullptr : selectedManagedObject_, cancelled);
}

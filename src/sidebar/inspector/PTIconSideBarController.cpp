/*
 * Drives the inspector pane for the grid's selected icons. Each new selection is summed up into a
 * PTSelectionSummary that fills the name, tag, description, metadata, licence and open-in
 * controls, and the selection's files are checked by a PTIconItegrityController; a failed check
 * swaps in the error view. Selections of up to SelectionCheckedAtOnce items are summed and checked
 * before the pane shows, while larger ones are summed in slices on later turns of the main queue
 * and checked in the background, with the editable fields disabled meanwhile. The counters
 * selection_ and sizeRequest_ let queued work see that a newer selection has arrived and drop
 * itself. Edits stay in the fields and change flags until saveState writes them to the items
 * (name, licence, tags, description) and then stores any file renames.
 */
#include "sidebar/inspector/PTIconSideBarController.h"

#include "browser/PTBrowserTransfer.h"
#include "foundation/StringAdditions.h"
#include "library/ImportNaming.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTStoredFileMove.h"
#include "library/controllers/PTTagController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/entities/PTLicence.h"
#include "library/upkeep/PTIconItegrityController.h"
#include "library/upkeep/PTLibraryShell.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/store/ObjectContext.h"
#include "foundation/PTUtils.h"
#include "sidebar/inspector/PTIconSideBarPreviewViewController.h"
#include "sidebar/inspector/PTLicenceSideBarSegmentController.h"
#include "sidebar/inspector/PTOpenInControl.h"
#include "sidebar/inspector/PTSelectionSummary.h"
#include "sidebar/inspector/PTSideBarFields.h"
#include "sidebar/inspector/PTSideBarSegmentController.h"
#include "sidebar/inspector/PTTagTokenField.h"
#include "ui/controls/PTSheetTextField.h"
#include "ui/views/PTStackView.h"
#include "ui/views/PTStackViewSeperatorView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace {

// The licence an item shows: its own if set, otherwise its collection's, otherwise null. hasEdits
// and saveLicence compare against this value, not against the item's own licence alone.
PTLicence* effectiveLicence(const PTItem* item)
{
    if (PTLicence* own = item->licence())
        return own;
    return item->collection() ? item->collection()->licence() : nullptr;
}

// The tags by normal form, as they are matched.
QSet<QString> tagKeys(const QStringList& tags)
{
    QSet<QString> keys;
    // Tags whose normal forms match collapse into one key, so comparing two key sets ignores
    // order, duplicates and differences the normalisation removes.
    for (const QString& tag : tags)
        keys.insert(stringAdditions::normalizedString(tag));
    return keys;
}

QLabel* centredLabel(const QString& text)
{
    // The label has no parent; it belongs to whichever layout the caller adds it to.
    auto* label = new QLabel(text);
    label->setAccessibleName(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

PTIconSideBarController::PTIconSideBarController(QObject* parent) : PTSideBarViewController(parent) {}

PTIconSideBarController::~PTIconSideBarController() = default;

QWidget* PTIconSideBarController::mainStackView() const
{
    return mainStackView_;
}

void PTIconSideBarController::controllerDidLoad()
{
    setLabel(tr("Selection"));
    setSaveStateResponderOptions(SavesBeforeNewItems);

    nameControl_ = sideBarFields::makeTextField(tr("Name"));
    informativeTextControl_ = sideBarFields::makeTextField(tr("Description"));
    messageLabel_ = sideBarFields::makeMessageLabel();
    tagsControl_ = new PTTagTokenField;
    tagsControl_->setAccessibleName(tr("Tags"));
    // Every token change only records the tokens and sets tagsHaveChanged_; nothing is written to
    // the items until a save.
    connect(tagsControl_, &PTSideBarTokenField::tokensChanged, this, [this] { tagsDidChange(tagsControl_->tokens()); });
    connect(nameControl_, &QLineEdit::returnPressed, this, &PTIconSideBarController::requestStateSave);
    // textEdited fires only for typing, not for setText, so refreshing the field never marks the
    // description as changed.
    connect(informativeTextControl_, &QLineEdit::textEdited, this, &PTIconSideBarController::descriptionDidChange);
    connect(informativeTextControl_, &QLineEdit::editingFinished, this, &PTIconSideBarController::saveConfirmedEdits);
    connect(tagsControl_, &PTSideBarTokenField::editingFinished, this, &PTIconSideBarController::saveConfirmedEdits);

    inputController_ = new PTSideBarSegmentController(QStringLiteral("sidebar.icon.input"), true, this);
    inputController_->setTitle(tr("Icon Info"));
    inputController_->stackView()->setSpacing(10);
    inputController_->stackView()->setContentInsets(QMarginsF(20, 0, 20, 20));
    inputController_->stackView()->setViews({nameControl_, tagsControl_, informativeTextControl_, messageLabel_});

    licenceSegmentController_ = new PTLicenceSideBarSegmentController(this);
    connect(licenceSegmentController_, &PTLicenceSideBarSegmentController::licencePicked, this,
            &PTIconSideBarController::requestStateSave);

    QWidget* dateView = sideBarFields::makeMetaRow(tr("Date"), &dateControl_);
    QWidget* typeView = sideBarFields::makeMetaRow(tr("Type"), &typeControl_);
    unicodeView_ = sideBarFields::makeMetaRow(tr("Unicode"), &unicodeControl_);
    QWidget* bytesView = sideBarFields::makeMetaRow(tr("Size"), &bytesControl_);
    QWidget* dimensionsView = sideBarFields::makeMetaRow(tr("Dimensions"), &dimensionsControl_);
    numberItemsSelectedView_ = sideBarFields::makeMetaRow(tr("Selected"), &selectedControl_);
    openInSegmentControl_ = new PTOpenInControl;
    openInSegmentControl_->setOpenHandler([this] { openIn(); });
    auto* openView = new QWidget;
    openView->setAccessibleName(tr("Open in"));
    auto* openRow = new QVBoxLayout(openView);
    openRow->setContentsMargins(0, 6, 0, 0);
    openRow->addWidget(openInSegmentControl_);
    openView->resize(openView->sizeHint());
    infoController_ = new PTSideBarSegmentController(QStringLiteral("sidebar.icon.info"), true, this);
    infoController_->setTitle(tr("Meta Data"));
    infoController_->stackView()->setSpacing(3);
    infoController_->stackView()->setContentInsets(QMarginsF(20, 0, 20, 18));
    infoController_->stackView()->setViews(
        {dimensionsView, dateView, typeView, unicodeView_, bytesView, numberItemsSelectedView_, openView});

    mainStackView_ = new PTStackView;
    mainStackView_->setAccessibleName(tr("Selected icons"));
    mainStackView_->setSpacerView(new PTStackViewSeperatorView);
    previewViewController_ = new PTIconSideBarPreviewViewController;
    mainStackView_->setViews({previewViewController_, inputController_->view(), infoController_->view(),
                              licenceSegmentController_->view()});
    // All three views are built once and adopted, and setView only switches between them.
    adopt(mainStackView_);

    auto* empty = new QWidget;
    empty->setAccessibleName(tr("No icon selected"));
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addWidget(centredLabel(tr("No Selection")));
    noSelectionView_ = empty;
    adopt(noSelectionView_);
    errorView_ = makeErrorView();
    adopt(errorView_);

    // Fills the freshly built pane from the current items. clear is true here, so the controller
    // does not try to become primary while loading.
    didReceiveNewItems(true);
}

QWidget* PTIconSideBarController::makeErrorView()
{
    auto* view = new QWidget;
    view->setAccessibleName(tr("Damaged icons"));
    auto* layout = new QVBoxLayout(view);
    layout->addStretch();
    layout->addWidget(centredLabel(tr("The file of an icon is missing or cannot be read.")));
    replaceButton_ = new QPushButton(tr("Replace..."));
    replaceButton_->setAccessibleName(tr("Replace the damaged icons"));
    connect(replaceButton_, &QPushButton::clicked, this, &PTIconSideBarController::replaceIcons);
    layout->addWidget(replaceButton_, 0, Qt::AlignHCenter);
    layout->addStretch();
    return view;
}

bool PTIconSideBarController::wantsAutoSizedView() const
{
    // The empty and error views size to their content; the main stack keeps its own layout.
    return view() == noSelectionView_ || view() == errorView_;
}

void PTIconSideBarController::willReceiveTopLevelGroupsAndCollections()
{
    // The next non-clearing delivery with an empty selection is then taken without becoming the
    // primary controller, and that delivery resets the flag. A non-empty delivery leaves the flag
    // set.
    ignoreControllerSwap_ = true;
}

void PTIconSideBarController::willReceiveNewItems(bool)
{
    // Drops the previous selection's licence observers and its background check before the new
    // items arrive.
    licenceObservations_.clear();
    integrityCheck_.reset();
}

void PTIconSideBarController::didReceiveNewItems(bool clear)
{
    if (!clear) {
        if (ignoreControllerSwap_ && items().isEmpty())
            ignoreControllerSwap_ = false;
        else
            becomePrimaryController();
    }

    // Damaged lists from the previous selection must go, or mayEdit would keep refusing edits for
    // the new one.
    invalidItems_.clear();
    invalidFileURLs_.clear();
    // The new selection number is captured so queued slices of an older selection see a mismatch
    // in summarize and stop.
    const quint64 selection = ++selection_;
    if (items().size() > SelectionCheckedAtOnce) {
        // Summing up tens of thousands of icons takes a good part of a second: the pane shows at once with blank
        // fields, which fill once a slice of the items per turn of the main queue has been read, so the window
        // keeps answering. A newer selection drops the slices left.
        setChecking(true);
        setView(mainStackView_);
        showPendingSummary();
        queueSummarySlice(selection);
        return;
    }
    // Small selection: the summary and the file check both run synchronously, so fields are
    // enabled again before anything is shown.
    const PTSelectionSummary summary = summaryOfItems();
    observeLicences(summary.sets());
    setChecking(false);
    PTIconItegrityController check(items(), summary.files(), summary.types());
    if (!check.checkIntegrity()) {
        showDamaged(check);
        return;
    }
    // An empty selection passes the integrity check and lands on the no-selection view.
    setView(items().isEmpty() ? noSelectionView_ : mainStackView_);
    refreshOpenIn(summary);
    refresh(summary);
}

PTSelectionSummary PTIconSideBarController::summaryOfItems() const
{
    // Sums every item in one call; discardEdits uses this too, even for a large selection.
    PTSelectionSummary summary;
    summary.add(items());
    return summary;
}

void PTIconSideBarController::summarize(quint64 selection)
{
    if (selection != selection_)
        return;
    // The pending summary's count serves as the index of the next unread item. For 1200 items,
    // successive turns read 512, 512 and 176 items, and a fourth turn finds count equal to size
    // and finishes.
    if (const qsizetype read = pendingSummary_.count(); read < items().size()) {
        pendingSummary_.add(items().mid(read, ItemsSummedUpPerTurn));
        queueSummarySlice(selection);
        return;
    }
    // Moves the finished summary out and leaves pendingSummary_ empty for the next large
    // selection.
    const PTSelectionSummary summary = std::exchange(pendingSummary_, {});
    observeLicences(summary.sets());
    refreshDescription(summary);
    refreshTags(summary);
    refreshMetadata(summary);
    refreshLicence(summary.licence());
    refreshOpenIn(summary);
    // The name field was already set by showPendingSummary, so only the summary-dependent fields
    // are refreshed here before the background check starts.
    previewViewController_->setItems(items(), summary.files(), summary.allSVG());
    checkInBackground(summary);
}

void PTIconSideBarController::queueSummarySlice(quint64 selection)
{
    // The QPointer guard stops a queued slice from touching a controller that has since been
    // destroyed.
    pt::DispatchQueue::main().async([guard = QPointer(this), selection] {
        if (guard)
            guard->summarize(selection);
    });
}

void PTIconSideBarController::showPendingSummary()
{
    pendingSummary_ = {};
    shownTags_.clear();
    fieldTags_.clear();
    tagsPlaceholder_.clear();
    tagsHaveChanged_ = false;
    descriptionHasChanged_ = false;
    previewViewController_->setItems({});
    openInSegmentControl_->setFileURLs({});
    refreshName();
    informativeTextControl_->clear();
    informativeTextControl_->setPlaceholderText(QString());
    tagsControl_->setTokens({});
    tagsControl_->setPlaceholderText(QString());
    // Bumping the size counter makes any worker still computing the previous selection's size
    // discard its answer.
    ++*sizeRequest_;
    for (QLabel* label : {dateControl_, typeControl_, bytesControl_, dimensionsControl_, unicodeControl_})
        label->clear();
    unicodeView_->setVisible(false);
    selectedControl_->setText(tr("%1 Items").arg(items().size()));
    numberItemsSelectedView_->setVisible(true);
    licenceSegmentController_->setMultiple(false);
    licenceSegmentController_->setLicence(nullptr);
    sideBarFields::showMessage(messageLabel_, tr("Checking the files of the icons..."));
}

void PTIconSideBarController::checkInBackground(const PTSelectionSummary& summary)
{
    // Thousands of files take seconds to decode the first time: the pane shows them meanwhile, and turns to the
    // error view if the check finds a damaged one. A newer selection drops this check. Until the check has found
    // the selection whole, nothing of it is edited or saved.
    integrityCheck_ = std::make_shared<PTIconItegrityController>(items(), summary.files(), summary.types());
    // The callback re-enables editing whether or not the check passes; a failed check then
    // switches to the error view, where mayEdit still refuses edits because invalidItems_ is
    // filled.
    integrityCheck_->checkIntegrityInBackground([guard = QPointer(this)](bool valid) {
        if (!guard)
            return;
        guard->setChecking(false);
        if (!valid)
            guard->showDamaged(*guard->integrityCheck_);
    });
}

void PTIconSideBarController::observeLicences(const QSet<PTCollection*>& sets)
{
    // Sets without a context are not observed. The returned tokens live in licenceObservations_
    // until the next selection clears them.
    for (PTCollection* set : sets)
        if (set->context())
            licenceObservations_.push_back(set->context()->observe(
                set, QStringLiteral("licence"), [this](pt::store::ManagedObject*, const QString&) {
                    // Changes are coalesced: several licence changes before the main queue runs
                    // lead to one recomputation.
                    scheduleLicenceRefresh();
                }));
}

void PTIconSideBarController::refreshOpenIn(const PTSelectionSummary& summary)
{
    // With no items the control keeps the URLs it already has.
    if (items().isEmpty())
        return;
    // One file per type stands for the selection.
    openInSegmentControl_->setFileURLs(summary.openInExamples());
}

void PTIconSideBarController::showDamaged(const PTIconItegrityController& check)
{
    invalidItems_ = check.invalidItems();
    invalidFileURLs_ = check.invalidURLs();
    // Replacing needs the browser transfer service; without it the button stays disabled but the
    // error view still shows.
    replaceButton_->setEnabled(static_cast<bool>(PTBrowserTransfer::installed()));
    setView(errorView_);
}
void PTIconSideBarController::refresh(const PTSelectionSummary& summary)
{
    // The message is cleared first so that a stale error from an earlier save does not survive a
    // refresh; the checking message is shown again at the end if a check is still running.
    sideBarFields::showMessage(messageLabel_, QString());
    previewViewController_->setItems(items(), summary.files(), summary.allSVG());
    refreshName();
    refreshDescription(summary);
    refreshTags(summary);
    refreshMetadata(summary);
    refreshLicence(summary.licence());
    if (checking_)
        sideBarFields::showMessage(messageLabel_, tr("Checking the files of the icons..."));
}

void PTIconSideBarController::setChecking(bool checking)
{
    checking_ = checking;
    // Only the editable controls are toggled; the metadata labels and preview stay live during the
    // check.
    for (QWidget* field : std::initializer_list<QWidget*>{nameControl_, tagsControl_, informativeTextControl_})
        field->setEnabled(!checking);
    licenceSegmentController_->setEnabled(!checking);
    // Ending a check also clears whatever message was showing, not just the checking one.
    if (!checking)
        sideBarFields::showMessage(messageLabel_, QString());
}

void PTIconSideBarController::refreshName()
{
    const auto& items = this->items();
    // Several items show an empty field with the "Multiple Names" placeholder.
    nameControl_->setText(items.size() == 1 ? items.first()->name() : QString());
    nameControl_->setPlaceholderText(items.isEmpty()       ? tr("No Item Selected")
                                     : items.size() == 1 ? tr("Name")
                                                         : tr("Multiple Names"));
    // Resetting the modified flag lets typedName tell an untouched empty field from one the user
    // cleared.
    nameControl_->setModified(false);
}

void PTIconSideBarController::refreshDescription(const PTSelectionSummary& summary)
{
    const auto& items = this->items();
    descriptionHasChanged_ = false;
    if (items.isEmpty()) {
        informativeTextControl_->clear();
        informativeTextControl_->setPlaceholderText(tr("No Item Selected"));
        return;
    }
    if (items.size() == 1) {
        informativeTextControl_->setText(items.first()->informativeText());
        informativeTextControl_->setPlaceholderText(tr("Description"));
        return;
    }
    // For several items the summary decides both the shared text and the placeholder shown when
    // the items differ.
    const auto description = summary.description();
    informativeTextControl_->setText(description.text);
    informativeTextControl_->setPlaceholderText(description.placeholder);
}

void PTIconSideBarController::refreshTags(const PTSelectionSummary& summary)
{
    const auto& items = this->items();
    shownTags_.clear();
    tagsHaveChanged_ = false;
    if (items.isEmpty()) {
        tagsPlaceholder_ = tr("No Item Selected");
    } else {
        // Only tags shared by every item are shown, sorted by cStringComparison so the order is
        // stable.
        shownTags_ = summary.commonTags().values();
        std::sort(shownTags_.begin(), shownTags_.end(), [](const QString& a, const QString& b) {
            return stringAdditions::cStringComparison(a, b) < 0;
        });
        // "Multiple Tags" appears only when several items carry tags but share none; a single
        // item, shared tags or no tags at all give "No Tags".
        tagsPlaceholder_ =
            !shownTags_.isEmpty() || items.size() == 1 || !summary.anyTag() ? tr("No Tags") : tr("Multiple Tags");
    }
    // fieldTags_ starts equal to shownTags_, so a save without typing finds no difference.
    fieldTags_ = shownTags_;
    tagsControl_->setTokens(shownTags_);
    tagsControl_->setPlaceholderText(tagsPlaceholder_);
}

void PTIconSideBarController::refreshMetadata(const PTSelectionSummary& summary)
{
    const auto& items = this->items();
    const QStringList& files = summary.files();
    dateControl_->setText(summary.date());
    typeControl_->setText(summary.type());
    // Each refresh claims a new request number. If selection A takes request 5 and selection B
    // then takes 6, A's worker answer arrives with latest at 6 and is dropped.
    const quint64 request = ++*sizeRequest_;
    if (items.size() <= SelectionCheckedAtOnce) {
        bytesControl_->setText(commonSize(files));
    } else {
        // A stat per file: thousands are read on a worker, and the newest selection's answer shows.
        bytesControl_->clear();
        // The worker gets its own copy of the file list and the shared counter, so it depends on
        // nothing the controller may destroy meanwhile.
        pt::DispatchQueue::global().async([files, request, latest = sizeRequest_, guard = QPointer(this)] {
            QString size = commonSize(files);
            pt::DispatchQueue::main().async([guard, request, latest, size = std::move(size)] {
                if (guard && *latest == request)
                    guard->bytesControl_->setText(size);
            });
        });
    }
    dimensionsControl_->setText(summary.dimensions());
    const QStringList& codes = summary.unicodes();
    // One code point is shown with a leading backslash, several as "Multiple", none as an empty
    // text that hides the row.
    unicodeControl_->setText(codes.isEmpty()     ? QString()
                             : codes.size() == 1 ? QLatin1Char('\\') + codes.first()
                                                 : tr("Multiple"));
    unicodeView_->setVisible(!unicodeControl_->text().isEmpty());
    selectedControl_->setText(tr("%1 Items").arg(items.size()));
    // The count row shows for zero items and for several, but not for exactly one.
    numberItemsSelectedView_->setVisible(items.size() != 1);
}

QString PTIconSideBarController::commonSize(const QStringList& files)
{
    const auto bytes = [&](qsizetype i) {
        struct stat info {};
        // lstat does not follow symbolic links; an empty path or a failed stat counts as zero
        // bytes rather than as an error.
        return files[i].isEmpty() || ::lstat(QFile::encodeName(files[i]).constData(), &info) != 0 ? 0 : info.st_size;
    };
    // The byte lambda serves both to compare the sizes and to format one, so a file may be stat'ed
    // more than once.
    return sideBarFields::commonText(files.size(), bytes, [&](qsizetype i) { return PTItem::fileSizeString(bytes(i)); });
}

void PTIconSideBarController::refreshLicence(const sideBarFields::LicenceChoice& choice)
{
    licenceSegmentController_->setMultiple(choice.multiple);
    licenceSegmentController_->setLicence(choice.licence);
}

void PTIconSideBarController::scheduleLicenceRefresh()
{
    // A refresh is already queued; it will read the latest licences when it runs.
    if (requestingLicenceRefresh_)
        return;
    requestingLicenceRefresh_ = true;
    pt::DispatchQueue::main().async([guard = QPointer<PTIconSideBarController>(this)] {
        if (!guard)
            return;
        // The flag is cleared before recomputing, so a change observed during this block queues a
        // fresh refresh.
        guard->requestingLicenceRefresh_ = false;
        sideBarFields::CommonLicence licences;
        for (const PTItem* item : guard->items())
            licences.add(effectiveLicence(item));
        guard->refreshLicence(licences.result());
    });
}

bool PTIconSideBarController::saveState(bool& gridNeedsReload)
{
    // Without edit permission nothing is written and false is returned, so the caller knows the
    // save did not happen.
    if (!mayEdit())
        return false;
    sideBarFields::showMessage(messageLabel_, QString());
    PTStoredFileMove renames;
    // The name goes first so its file links exist before the other fields change; the renames are
    // stored only after all fields are written.
    const bool renamed = saveName(renames);
    saveLicence();
    saveTags();
    saveDescription();
    if (!renames.isEmpty())
        renames.save([guard = QPointer<PTIconSideBarController>(this)](bool stored) {
            if (guard && !stored)
                guard->renamesWereNotStored();
        });
    // gridNeedsReload is only ever set to true here and never cleared, so the caller must
    // initialise it.
    if (renamed) {
        gridNeedsReload = true;
        // The grid moves them to where their new names sort.
        PTCollectionController::sharedController().notifyObserversAboutUpdatesWithItems(items());
    }
    return true;
}

bool PTIconSideBarController::mayEdit() const
{
    return !items().isEmpty() && invalidItems_.isEmpty() && !checking_;
}

bool PTIconSideBarController::hasEdits() const
{
    if (!mayEdit())
        return false;
    // Deleted items are skipped: an edit that differs only on deleted items does not count.
    const auto anyItem = [this](const auto& differs) {
        return std::any_of(items().begin(), items().end(),
                           [&](const PTItem* item) { return !item->isDeleted() && differs(item); });
    };
    const std::optional<QString> name = typedName();
    const std::optional<PTLicence*> licence = licenceSegmentController_->chosenLicence();
    const QString description = stringAdditions::trim(informativeTextControl_->text());
    // The tag check compares normalised sets, so retyping the same tags in another order or form
    // is not an edit.
    return (name && anyItem([&](const PTItem* item) { return item->name() != *name; }))
        || (licence && anyItem([&](const PTItem* item) { return effectiveLicence(item) != *licence; }))
        || (tagsHaveChanged_ && tagKeys(shownTags_) != tagKeys(fieldTags_))
        || (descriptionHasChanged_
            && anyItem([&](const PTItem* item) { return item->informativeText() != description; }));
}

void PTIconSideBarController::discardEdits()
{
    // Rebuilds every field from the items' stored values; it runs synchronously even for a large
    // selection and does not change the view.
    refresh(summaryOfItems());
}

std::optional<QString> PTIconSideBarController::typedName() const
{
    const QString name = stringAdditions::trim(nameControl_->text());
    // An untouched "Multiple Names" field names nothing.
    if (name.isEmpty() && !nameControl_->isModified())
        return std::nullopt;
    // A field the user cleared yields an empty string, which saveName passes on to nameProblem.
    return name;
}

bool PTIconSideBarController::saveName(PTStoredFileMove& renames)
{
    const std::optional<QString> typed = typedName();
    if (!typed)
        return false;
    const QString& name = *typed;
    // A rejected name shows its problem and leaves every item unchanged.
    if (const QString problem = sideBarFields::nameProblem(name); !problem.isEmpty()) {
        sideBarFields::showMessage(messageLabel_, problem);
        return false;
    }
    bool renamed = false;
    // Shared across all items, so several icons given the same name in one directory each receive
    // a distinct file name.
    QSet<QString> handedOut;
    for (PTItem* item : items())
        if (!item->isDeleted() && item->name() != name)
            renamed = renameItem(item, name, handedOut, renames) || renamed;
    // Clearing the modified flag makes a later save without typing skip the name.
    nameControl_->setModified(false);
    return renamed;
}

bool PTIconSideBarController::renameItem(PTItem* item, const QString& name, QSet<QString>& handedOut,
                                         PTStoredFileMove& renames)
{
    PTCollection* set = item->collection();
    const QString wanted = PTSafeFileName(PTItem::formattedBaseName(name, item->type()));
    // Items without a set, or whose file name would not change, only get the new name.
    if (set && wanted != item->newFileName()) {
        // The file is linked under its new name first; the old name goes once the store names the new one.
        const QString directory = set->formattedDirectory();
        const QString fileName = PTSafeUniqueFileName(wanted, directory, &handedOut);
        const QString from = item->fileURL().toLocalFile();
        // On failure the item keeps its old name and file name, and the other items are still
        // tried.
        if (!PTStoredFileMove::placeInto(from, directory, fileName, PTStoredFileMove::Placement::Link)) {
            if (const auto shell = PTLibraryShell::installed())
                shell->presentAlert(tr("The icon \"%1\" could not be renamed.").arg(item->name()),
                                    tr("Its file could not be moved to \"%1\".").arg(fileName));
            return false;
        }
        const QString oldName = item->name();
        const QString oldFileName = item->newFileName();
        item->setNewFileName(fileName);
        // The closure restores the old name and file name, and is registered with the rename for
        // when the store does not save it.
        renames.replaceOnceStored(item, from, [oldName, oldFileName](PTItem* item) {
            item->setName(oldName);
            item->setNewFileName(oldFileName);
        });
    }
    item->setName(name);
    return true;
}

void PTIconSideBarController::renamesWereNotStored()
{
    // Tells the grid to redraw, then re-reads the names from the items and reports the failure.
    PTCollectionController::sharedController().notifyObserversAboutUpdatesWithItems(items());
    refreshName();
    sideBarFields::showMessage(messageLabel_, tr("The new name could not be saved."));
    requestGridViewUpdate();
}

void PTIconSideBarController::saveLicence()
{
    const std::optional<PTLicence*> licence = licenceSegmentController_->chosenLicence();
    // No value means no licence was chosen; a value holding null is a real choice of no licence.
    if (!licence)
        return;
    PTLicence* chosen = *licence;
    for (PTItem* item : items()) {
        if (item->isDeleted() || effectiveLicence(item) == chosen)
            continue;
        PTLicence* setLicence = item->collection() ? item->collection()->licence() : nullptr;
        // If the chosen licence is the set's, the item's own licence is cleared so it inherits it
        // again; otherwise the choice is stored on the item. Example: set licence L, chosen L
        // gives null; chosen M gives M.
        item->setLicence(setLicence == chosen ? nullptr : chosen);
    }
}

void PTIconSideBarController::tagsDidChange(const QStringList& tokens)
{
    fieldTags_ = tokens;
    tagsHaveChanged_ = true;
}

void PTIconSideBarController::openIn()
{
    QList<QUrl> files;
    // Every selected item's file is opened, not only the one example per type shown by the
    // control.
    for (const PTItem* item : items())
        files << item->fileURL();
    openInSegmentControl_->openURLs(files);
}

void PTIconSideBarController::saveTags()
{
    // Tag edits wait until the token field has reported a change.
    if (!tagsHaveChanged_)
        return;
    qsizetype bytes = 0;
    for (const QString& tag : fieldTags_) {
        if (tag.size() > MaxTagLength) {
            sideBarFields::showMessage(messageLabel_, tr("A tag cannot be longer than %1 characters.").arg(MaxTagLength));
            // The returned check leaves tagsHaveChanged_ set, so the rejected tags remain pending
            // for the next save.
            return;
        }
        // Each tag counts its UTF-8 bytes plus one separator byte; the tags "a" and "bc" count 2 +
        // 3 = 5.
        bytes += tag.toUtf8().size() + 1;
    }
    if (bytes > MaxTagsBytes) {
        sideBarFields::showMessage(messageLabel_, tr("The tags are too long all together."));
        return;
    }
    tagsHaveChanged_ = false;
    const QSet<QString> shown = tagKeys(shownTags_);
    const QSet<QString> typed = tagKeys(fieldTags_);
    // The flag is already cleared, so typing that only reorders tags or changes them within the
    // same normal form ends here without writing.
    if (shown == typed)
        return;
    QStringList removed, added;
    for (const QString& tag : shownTags_)
        if (!typed.contains(stringAdditions::normalizedString(tag)))
            removed << tag;
    for (const QString& tag : fieldTags_)
        if (!shown.contains(stringAdditions::normalizedString(tag)))
            added << tag;
    PTTagController::removeTagsStringsArray(removed, items());
    PTTagController::applyTagsStringArray(added, items(), false);
    // The typed tags become the new baseline for hasEdits and the next save.
    shownTags_ = fieldTags_;
}

void PTIconSideBarController::saveDescription()
{
    if (!descriptionHasChanged_)
        return;
    descriptionHasChanged_ = false;
    const QString text = stringAdditions::trim(informativeTextControl_->text());
    for (PTItem* item : items())
        if (!item->isDeleted())
            item->setInformativeText(text);
}

bool PTIconSideBarController::beginEditingName()
{
    // While the error view shows or a check is running, the name field cannot be focused for
    // editing.
    if (view() == errorView_ || checking_)
        return false;
    becomePrimaryController();
    nameControl_->setFocus(Qt::OtherFocusReason);
    nameControl_->selectAll();
    return true;
}

void PTIconSideBarController::replaceIcons()
{
    const auto transfer = PTBrowserTransfer::installed();
    // Only damaged items found by the last check can be replaced; the sheet's completion result is
    // not used here.
    if (!transfer || invalidItems_.isEmpty())
        return;
    transfer->presentReplaceSheet(invalidItems_, [](const QVector<PTItem*>&) {});
}

/*
 * Runs the set inspector pane. controllerDidLoad builds the input, info and licence segments once.
 * The base class then reports each selection through
 * willReceive/didReceiveTopLevelGroupsAndCollections and didReceiveNewCollections, which refill
 * every field from the objects. Name and export act only on a single selected top-level object,
 * the description on every top-level object, and the licence on every shown set. saveState writes
 * licence, description and name, in that order, and announces a single object's update so the grid
 * reloads. The size on disk is summed one count at a time through runningCountStopped_ and
 * waitingCount_, and a folder watcher re-sums it after a settle timer.
 */
#include "sidebar/inspector/PTSetSideBarController.h"

#include "foundation/StringAdditions.h"
#include "library/bundle/PTTernExporter.h"
#include "library/controllers/PTCollectionController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTLicence.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/store/ObjectContext.h"
#include "sidebar/PTObjectSelectionController.h"
#include "sidebar/inspector/PTLicenceSideBarSegmentController.h"
#include "sidebar/inspector/PTSideBarFields.h"
#include "sidebar/inspector/PTSideBarSegmentController.h"
#include "ui/PTApplicationIcon.h"
#include "ui/controls/PTSheetTextField.h"
#include "ui/controls/PTToolbarSegmentedControl.h"
#include "ui/views/PTStackView.h"
#include "ui/views/PTStackViewSeperatorView.h"

#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Gives a set's or group's name, and an empty string for any other object; typedName compares the
// field against it.
QString nameOf(pt::store::ManagedObject* object)
{
    if (auto* set = PTCollection::from(object))
        return set->name();
    if (auto* group = PTGroup::from(object))
        return group->name();
    return {};
}

// Gives a set's or group's description, and an empty string otherwise; hasEdits compares the field
// with it for each top-level object.
QString descriptionOf(pt::store::ManagedObject* object)
{
    if (auto* set = PTCollection::from(object))
        return set->informativeText();
    if (auto* group = PTGroup::from(object))
        return group->informativeText();
    return {};
}

} // namespace

// Counts with folderSize::countFoldersAtPaths unless setFolderSizer replaces it.
PTSetSideBarController::PTSetSideBarController(QObject* parent)
    : PTSideBarViewController(parent)
    , folderSizer_(folderSize::countFoldersAtPaths)
{
}

// Flags the running count as stopped so its wanted check ends the walk; its callback then finds
// the QPointer guard null and does nothing.
PTSetSideBarController::~PTSetSideBarController()
{
    if (runningCountStopped_)
        *runningCountStopped_ = true;
}

QWidget* PTSetSideBarController::mainStackView() const
{
    return mainStackView_;
}

void PTSetSideBarController::controllerDidLoad()
{
    setLabel(tr("Icon Set"));
    setSaveStateResponderOptions(SavesBeforeNewCollections);

    nameControl_ = sideBarFields::makeTextField(tr("Name"));
    informativeTextControl_ = sideBarFields::makeTextField(tr("Description"));
    messageLabel_ = sideBarFields::makeMessageLabel();
    // Return saves the name at once. The description is only marked on textEdited, which QLineEdit
    // emits for typing but not for setText, so refreshDescription filling the field is never taken
    // for an edit.
    connect(nameControl_, &QLineEdit::returnPressed, this, &PTSetSideBarController::requestStateSave);
    connect(informativeTextControl_, &QLineEdit::textEdited, this, &PTSetSideBarController::descriptionDidChange);
    connect(informativeTextControl_, &QLineEdit::editingFinished, this, &PTSetSideBarController::saveConfirmedEdits);
    inputSegmentController_ = new PTSideBarSegmentController(QStringLiteral("sidebar.set.input"), true, this);
    inputSegmentController_->setCollapsible(false);
    inputSegmentController_->stackView()->setSpacing(10);
    inputSegmentController_->stackView()->setContentInsets(QMarginsF(20, 20, 20, 20));
    inputSegmentController_->stackView()->setViews({nameControl_, informativeTextControl_, messageLabel_});

    QWidget* iconsView = sideBarFields::makeMetaRow(tr("Icons"), &iconsField_);
    dateView_ = sideBarFields::makeMetaRow(tr("Date"), &dateField_);
    QWidget* sizeView = sideBarFields::makeMetaRow(tr("Size"), &sizeField_);
    selectionView_ = sideBarFields::makeMetaRow(tr("Sets"), &selectionField_);
    exportControl_ = new PTToolbarSegmentedControl;
    exportControl_->setSegmentCount(1);
    exportControl_->setAutoColorsIcons(false);
    exportControl_->setSublabeledFromMenus(true);
    exportControl_->setLabel(tr("Export"), 0);
    exportControl_->setSublabel(tr("Pictern..."), 0);
    exportControl_->setAutoCentersLabel(true);
    exportControl_->setImage(PTApplicationIcon::image(16), 0);
    connect(exportControl_, &PTToolbarSegmentedControl::action, this, &PTSetSideBarController::exportPictern);
    auto* exportView = new QWidget;
    exportView->setAccessibleName(tr("Export"));
    auto* exportRow = new QHBoxLayout(exportView);
    exportRow->setContentsMargins(0, 6, 0, 0);
    exportRow->addWidget(exportControl_);
    exportView->resize(exportView->sizeHint());
    infoSegmentController_ = new PTSideBarSegmentController(QStringLiteral("sidebar.set.info"), true, this);
    infoSegmentController_->setTitle(tr("Set Info"));
    infoSegmentController_->stackView()->setSpacing(3);
    infoSegmentController_->stackView()->setContentInsets(QMarginsF(20, 0, 20, 15));
    infoSegmentController_->stackView()->setViews({iconsView, dateView_, sizeView, selectionView_, exportView});

    // A pick in the licence menu requests a save right away.
    licenceSegmentController_ = new PTLicenceSideBarSegmentController(this);
    connect(licenceSegmentController_, &PTLicenceSideBarSegmentController::licencePicked, this,
            &PTSetSideBarController::requestStateSave);

    mainStackView_ = new PTStackView;
    mainStackView_->setAccessibleName(tr("Selected sets"));
    mainStackView_->resize(200, 200);
    mainStackView_->setSpacerView(new PTStackViewSeperatorView);
    mainStackView_->setViews({inputSegmentController_->view(), infoSegmentController_->view(),
                              licenceSegmentController_->view()});
    adopt(mainStackView_);

    // Shown first; didReceiveNewCollections switches to the main stack once something is selected
    // or shown.
    noSelectionView_ = new QWidget;
    noSelectionView_->setAccessibleName(tr("No set selected"));
    auto* empty = new QVBoxLayout(noSelectionView_);
    auto* label = new QLabel(tr("No Selection"));
    label->setAccessibleName(label->text());
    label->setAlignment(Qt::AlignCenter);
    empty->addWidget(label);
    setView(noSelectionView_);
}

// Only the "No Selection" view asks to be sized automatically.
bool PTSetSideBarController::wantsAutoSizedView() const
{
    return view() == noSelectionView_;
}

void PTSetSideBarController::exportPictern()
{
    if (pt::store::ManagedObject* object = singularObject())
        PTTernExporter::exportManagedObject(object);
}

// Null unless exactly one top-level group or set is selected, so name editing, export and the name
// observation apply only then.
pt::store::ManagedObject* PTSetSideBarController::singularObject() const
{
    return topLevelGroupsAndCollections().size() == 1 ? topLevelGroupsAndCollections().first() : nullptr;
}

// Releases the previous object's name observation before the selection changes;
// didReceiveTopLevelGroupsAndCollections sets a new one.
void PTSetSideBarController::willReceiveTopLevelGroupsAndCollections()
{
    nameObservation_.reset();
}

// A change of the single object's "name" refills the field, which also drops any unsaved typed
// name.
void PTSetSideBarController::didReceiveTopLevelGroupsAndCollections()
{
    becomePrimaryController();
    pt::store::ManagedObject* object = singularObject();
    if (object && object->context())
        nameObservation_ = object->context()->observe(object, QStringLiteral("name"),
                                                      [this](pt::store::ManagedObject*, const QString&) {
                                                          refreshName();
                                                      });
}

void PTSetSideBarController::didReceiveNewCollections()
{
    const auto& topLevel = topLevelGroupsAndCollections();
    objectSelectionMask_ = PTObjectSelectionController::selectionMaskForItems(topLevel);
    const auto* singularSet = PTCollection::from(singularObject());
    // A single set that disallows a licence disables the section. With two sets where only one
    // disallows it, the section stays enabled and saveLicence leaves that set without one.
    licenceSegmentController_->setEnabled(objectSelectionMask_ != 0 && !(singularSet && !singularSet->allowsLicence()));
    const int shown = collections().size();
    setLabel(shown < 2 ? tr("Icon Set") : tr("Icon Sets"));
    // The main stack shows when the mask names any kind or the grid shows any set, even with a
    // mask of 0.
    setView(objectSelectionMask_ != 0 || shown > 0 ? mainStackView_ : noSelectionView_);
    infoSegmentController_->setTitle(shown < 2 ? tr("Set Info") : tr("Sets Info"));
    // Matches singularObject, which exportPictern needs.
    exportControl_->setEnabled(topLevel.size() == 1);
    sideBarFields::showMessage(messageLabel_, QString());
    refreshName();
    refreshDescription();
    refreshFacts();
    refreshSize();
    refreshLicence();
}

// With several objects the field is empty and disabled under "Multiple Names". setModified(false)
// makes typedName read that empty field as no edit.
void PTSetSideBarController::refreshName()
{
    pt::store::ManagedObject* object = singularObject();
    nameControl_->setText(object ? nameOf(object) : QString());
    nameControl_->setPlaceholderText(object ? tr("Name") : tr("Multiple Names"));
    nameControl_->setEnabled(object != nullptr);
    nameControl_->setModified(false);
}

// Clears the typed mark, since the field now holds the objects' text. One object shows its own
// text even when empty; several are summed up by sideBarFields::describe.
void PTSetSideBarController::refreshDescription()
{
    descriptionDidChange_ = false;
    QStringList descriptions;
    for (pt::store::ManagedObject* object : topLevelGroupsAndCollections())
        descriptions << descriptionOf(object);
    const auto description = descriptions.size() == 1 ? sideBarFields::Description{descriptions.first(), tr("Description")}
                                                      : sideBarFields::describe(descriptions);
    informativeTextControl_->setText(description.text);
    informativeTextControl_->setPlaceholderText(description.placeholder);
}

// The "Sets" row is hidden for exactly one set, and only sets with a valid date take part in the
// date.
void PTSetSideBarController::refreshFacts()
{
    const auto& sets = collections();
    selectionField_->setText(tr("%1 Sets").arg(sets.size()));
    selectionView_->setVisible(sets.size() != 1);
    QStringList dates;
    for (const PTCollection* set : sets) {
        if (set->date().isValid())
            dates << set->humanDate();
    }
    // Counted by the store, in one query: loading the items of a large set only to count them held up the start by
    // seconds, and a query per set held up the choice of a group of hundreds.
    const qint64 icons = PTCollection::itemCount(sets).valueOr(0);
    // A single set shows its own date; several go through sideBarFields::commonText.
    dateField_->setText(sets.size() == 1 ? sets.first()->humanDate() : sideBarFields::commonText(dates));
    // An empty date text hides the row.
    dateView_->setVisible(!dateField_->text().isEmpty());
    // Gives "1 Icon" and "3 Icons"; a count the store cannot give shows as "0 Icons".
    iconsField_->setText(tr("%1 %2").arg(icons).arg(icons == 1 ? tr("Icon") : tr("Icons")));
}

// A new selection shows "Calculating", watches the new folders and stops the running count. A call
// from the settle timer keeps the old text and lets the running count finish.
void PTSetSideBarController::refreshSize(bool followingFiles)
{
    QStringList paths;
    for (PTCollection* set : collections())
        paths << set->formattedDirectory();
    if (!followingFiles) {
        sizeField_->setText(tr("Calculating"));
        watchFolders(paths);
        // The count under way is of sets no longer shown.
        if (runningCountStopped_)
            *runningCountStopped_ = true;
    }
    // Replaces any request still waiting, so only the latest folders are counted next.
    waitingCount_ = paths;
    startWaitingCount();
}

// Returns while a count runs, including a stopped one whose callback has not come yet. After a new
// selection, count A is flagged and B waits; A's callback clears the pointer, drops A's total and
// starts B.
void PTSetSideBarController::startWaitingCount()
{
    if (runningCountStopped_ || !waitingCount_)
        return;
    // Each count has its own flag: the wanted check polls it, and the callback reads it to drop a
    // stopped total.
    const auto stopped = std::make_shared<std::atomic<bool>>(false);
    runningCountStopped_ = stopped;
    const QStringList paths = *std::exchange(waitingCount_, std::nullopt);
    folderSizer_(
        paths, [stopped] { return !*stopped; },
        [guard = QPointer<PTSetSideBarController>(this), stopped](std::optional<quint64> bytes) {
            // The controller is gone; nothing is shown and nothing more is started.
            if (!guard)
                return;
            guard->runningCountStopped_.reset();
            // bytes is empty when the wanted check stopped the walk.
            if (bytes && !*stopped)
                guard->sizeField_->setText(PTItem::fileSizeString(qint64(bytes.value())));
            guard->startWaitingCount();
        });
}

// Replaces every watched folder with the given ones. Above 64 paths none are watched and the size
// is no longer followed.
void PTSetSideBarController::watchFolders(const QStringList& paths)
{
    // An item's file lies in its set's folder, which changes as they come and go.
    static constexpr qsizetype MaximumWatchedSets = 64;
    // The watcher, timer and connections are made on the first call only.
    if (!folderWatcher_) {
        folderWatcher_ = new QFileSystemWatcher(this);
        folderSettle_.setSingleShot(true);
        folderSettle_.setInterval(FolderSettleMs);
        connect(&folderSettle_, &QTimer::timeout, this, [this] { refreshSize(true); });
        // Each change starts the wait again: files coming in one after another (an import into the set) are counted
        // once they have all come, not every moment of the way.
        connect(folderWatcher_, &QFileSystemWatcher::directoryChanged, &folderSettle_, qOverload<>(&QTimer::start));
    }
    // Stops a pending settle of the old folders so they are not counted again.
    folderSettle_.stop();
    if (const QStringList watched = folderWatcher_->directories(); !watched.isEmpty())
        folderWatcher_->removePaths(watched);
    if (!paths.isEmpty() && paths.size() <= MaximumWatchedSets)
        folderWatcher_->addPaths(paths);
}

// setLicence does not announce, so refreshing triggers no save.
void PTSetSideBarController::refreshLicence()
{
    QVector<PTLicence*> licences;
    for (const PTCollection* set : collections())
        licences << set->licence();
    const auto choice = sideBarFields::chooseLicence(licences);
    licenceSegmentController_->setMultiple(choice.multiple);
    licenceSegmentController_->setLicence(choice.licence);
}

// The message clears first, so a name problem found by this save stays shown.
bool PTSetSideBarController::saveState(bool& gridNeedsReload)
{
    sideBarFields::showMessage(messageLabel_, QString());
    const bool licenceChanged = saveLicence();
    const bool descriptionChanged = saveDescription();
    pt::store::ManagedObject* object = singularObject();
    if (!licenceChanged && !descriptionChanged && !object)
        return false;
    // A deleted single object ends the save with false, after any licence or description writes.
    if (object && object->isDeleted())
        return false;
    const bool nameChanged = object && saveName(object);
    const bool changed = nameChanged || licenceChanged || descriptionChanged;
    // Without a single object, licence and description changes are reported only through the
    // return value, with no notification and no grid reload.
    if (!object || !changed)
        return changed;
    QVariantList updated{QVariant::fromValue(object)};
    pt::NotificationCenter::defaultCenter().post(PTCollectionController::CollectionsDidUpdateNotification,
                                                 &PTCollectionController::sharedController(),
                                                 {{PTCollectionController::ItemsKey, updated}});
    gridNeedsReload = true;
    return true;
}

// True when the name differs, when the typed description differs from any top-level object's, or
// when a chosen licence differs for any live set. A set that disallows licences counts only if it
// still has one.
bool PTSetSideBarController::hasEdits() const
{
    pt::store::ManagedObject* object = singularObject();
    const QString description = stringAdditions::trim(informativeTextControl_->text());
    const auto& objects = topLevelGroupsAndCollections();
    const std::optional<PTLicence*> licence = licenceSegmentController_->chosenLicence();
    const auto& sets = collections();
    return (object && !object->isDeleted() && typedName(object))
        || (descriptionDidChange_ && std::any_of(objects.begin(), objects.end(), [&](pt::store::ManagedObject* object) {
               return descriptionOf(object) != description;
           }))
        || (licence && std::any_of(sets.begin(), sets.end(), [&](const PTCollection* set) {
               // A set that may carry no licence only loses one it has.
               return !set->isDeleted() && set->licence() != *licence && (set->allowsLicence() || set->licence());
           }));
}

// Only the editable fields are reloaded; facts and size are kept.
void PTSetSideBarController::discardEdits()
{
    sideBarFields::showMessage(messageLabel_, QString());
    refreshName();
    refreshDescription();
    refreshLicence();
}

// An empty field that was never modified, as with "Multiple Names", is no edit. An emptied field
// returns an empty string, which saveName passes to sideBarFields::nameProblem.
std::optional<QString> PTSetSideBarController::typedName(pt::store::ManagedObject* object) const
{
    const QString name = stringAdditions::trim(nameControl_->text());
    if (name == nameOf(object) || (name.isEmpty() && !nameControl_->isModified()))
        return std::nullopt;
    return name;
}

// A problem is shown and nothing is written. A set's rename is committed through the shared
// collection controller; a group's name is only set.
bool PTSetSideBarController::saveName(pt::store::ManagedObject* object)
{
    const std::optional<QString> typed = typedName(object);
    if (!typed)
        return false;
    const QString& name = *typed;
    if (const QString problem = sideBarFields::nameProblem(name); !problem.isEmpty()) {
        sideBarFields::showMessage(messageLabel_, problem);
        return false;
    }
    if (auto* set = PTCollection::from(object)) {
        set->setName(name);
        PTCollectionController::sharedController().commitRenameOfCollection(set);
    } else if (auto* group = PTGroup::from(object)) {
        group->setName(name);
    }
    nameControl_->setModified(false);
    return true;
}

// "Multiple" or no choice gives no value, so nothing is written. Deleted sets and sets already
// carrying the choice are skipped.
bool PTSetSideBarController::saveLicence()
{
    const std::optional<PTLicence*> licence = licenceSegmentController_->chosenLicence();
    if (!licence)
        return false;
    PTLicence* chosen = *licence;
    bool changed = false;
    for (PTCollection* set : collections()) {
        if (set->isDeleted() || set->licence() == chosen)
            continue;
        if (!set->allowsLicence()) {
            // It may carry none; one it has from an older library goes.
            if (set->licence()) {
                set->setLicence(nullptr);
                changed = true;
            }
            continue;
        }
        set->setLicence(chosen);
        changed = true;
    }
    return changed;
}

// Writes only after typing, and clears the mark first. The same trimmed text goes to every
// top-level set and group. It returns true even when the text matches what they hold.
bool PTSetSideBarController::saveDescription()
{
    if (!descriptionDidChange_)
        return false;
    descriptionDidChange_ = false;
    const QString text = stringAdditions::trim(informativeTextControl_->text());
    for (pt::store::ManagedObject* object : topLevelGroupsAndCollections()) {
        if (auto* set = PTCollection::from(object))
            set->setInformativeText(text);
        else if (auto* group = PTGroup::from(object))
            group->setInformativeText(text);
    }
    return true;
}

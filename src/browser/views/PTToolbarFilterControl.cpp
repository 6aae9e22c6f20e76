/*
 * Builds a one-segment toolbar control whose menu holds a type submenu and a licence submenu, each
 * backed by an exclusive action group. The type tag and the licence's persistent URL string are
 * written to the defaults and read back at construction, and the licence submenu is rebuilt
 * whenever the licence controller posts its change notification. Choosing an entry checks it,
 * stores it and calls didChange, which selects the segment while either filter is active and then
 * calls the change handler. A change to the stored type made elsewhere arrives through the
 * defaults' changed signal and takes the same path.
 */
#include "browser/views/PTToolbarFilterControl.h"

#include "browser/PTBrowserShell.h"
#include "browser/controller/ItemFilter.h"
#include "foundation/MenuAdditions.h"
#include "foundation/StringAdditions.h"
#include "library/controllers/PTLicenceController.h"
#include "library/entities/PTLicence.h"
#include "library/store/PTCDAdditions.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>

#include <algorithm>

const QString PTToolbarFilterControl::TypeSelectionKey = QStringLiteral("PTToolbarTypeSelectionKey");
const QString PTToolbarFilterControl::LicenceSelectionKey = QStringLiteral("PTToolbarLicenceSelectionKey");

namespace {

qint64 storedType()
{
    const qint64 tag = pt::Defaults::standard().integerForKey(PTToolbarFilterControl::TypeSelectionKey);
    // A zero value is read as the all-types tag rather than as a type.
    return tag == 0 ? itemFilter::AllTypes : tag;
}

PTLicence* storedLicence()
{
    const QString uri = pt::Defaults::standard().stringForKey(PTToolbarFilterControl::LicenceSelectionKey);
    // An empty string means no licence filter; anything else is resolved by the licence
    // controller.
    return uri.isEmpty() ? nullptr : PTLicenceController::sharedController().licenceForObjectURLString(uri);
}

} // namespace

PTToolbarFilterControl::PTToolbarFilterControl(QWidget* parent)
    : PTToolbarSegmentedControl(parent),
      menu_(new QMenu(this)),
      typeMenu_(new QMenu(tr("Filter by Type"), menu_)),
      licenceMenu_(new QMenu(tr("Filter by License"), menu_)),
      typeGroup_(new QActionGroup(this)),
      licenceGroup_(new QActionGroup(this))
{
    setSegmentCount(1);
    setAutoColorsIcons(false);
    setLabel(tr("Filter"), 0);
    setMenu(menu_, 0);
    setAutoCalculatesFrame(true);
    buildTypeMenu();
    menu_->addMenu(typeMenu_);
    menu_->addMenu(licenceMenu_);
    licencesObserver_ = pt::NotificationCenter::defaultCenter().addObserver(
        PTLicenceController::LicencesDidChangeNotification, &PTLicenceController::sharedController(),
        [guard = QPointer(this)](const pt::Notification&) {
            if (guard)
                guard->reloadLicensesAndSelect();
        });
    reloadLicenses();
    // Deletion is not checked here, so construction only marks an entry and never signals a change
    // before a handler can be set.
    selectLicense(storedLicence(), false);
    setSelectedSegment(hasActiveFilter() ? 0 : -1);
    // The toolbar's type switch writes the same choice: the menu and the grid follow it at once.
    connect(&pt::Defaults::standard(), &pt::Defaults::changed, this, [this](const QString& key) {
        // The comparison skips this control's own writes: changeTypeFilter checks the entry before
        // setting the key, so type() already matches.
        if (key == TypeSelectionKey && storedType() != type()) {
            selectType(storedType());
            didChange();
        }
    });
}

PTToolbarFilterControl::~PTToolbarFilterControl() = default;

void PTToolbarFilterControl::buildTypeMenu()
{
    for (const itemFilter::TypeEntry& entry : itemFilter::TypeEntries) {
        // A null title marks a separator in the type entry table.
        if (!entry.title) {
            typeMenu_->addSeparator();
            continue;
        }
        // Menus here have no indentation level: sub-types are set in by spaces.
        const QString indent(entry.indent * 4, QLatin1Char(' '));
        QAction* action = typeMenu_->addAction(indent + QString::fromLatin1(entry.title));
        action->setData(entry.tag);
        action->setCheckable(true);
        typeGroup_->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] { changeTypeFilter(action); });
    }
    // If no entry carries the stored tag, none is checked and type() reports all types.
    selectType(storedType());
}

void PTToolbarFilterControl::reloadLicenses()
{
    // The rebuild starts empty: the menu drops its actions and licences_ is emptied so it keeps no
    // stale action pointers.
    licenceMenu_->clear();
    licences_.clear();
    const auto addEntry = [this](const QString& title, int tag, PTLicence* licence) {
        QAction* action = licenceMenu_->addAction(title);
        action->setData(tag);
        // The manage entry is a plain command: it joins no group and has no licences_ entry, so it
        // can never be the checked licence.
        action->setCheckable(tag != ManageLicences);
        if (tag == ManageLicences) {
            connect(action, &QAction::triggered, this, &PTToolbarFilterControl::manageLicences);
            return;
        }
        licenceGroup_->addAction(action);
        // Maps each checkable action to its licence; All maps to null, which is also what value()
        // returns for an unknown action.
        licences_.insert(action, licence);
        connect(action, &QAction::triggered, this, [this, action] { changeLicenseFilter(action); });
    };
    addEntry(tr("All"), AllLicences, nullptr);
    licenceMenu_->addSeparator();
    QVector<PTLicence*> named;
    for (PTLicence* licence : PTLicenceController::sharedController().licences()) {
        // Deleted licences and licences whose name is blank after trimming are left out of the
        // menu.
        if (!licence->isDeleted() && !stringAdditions::trim(licence->name()).isEmpty())
            named.append(licence);
    }
    std::sort(named.begin(), named.end(), [](PTLicence* a, PTLicence* b) {
        // Case is ignored, so "beta" sorts before "Gamma".
        return QString::compare(a->name(), b->name(), Qt::CaseInsensitive) < 0;
    });
    for (PTLicence* licence : named)
        addEntry(menuAdditions::itemTitle(licence->name()), OneLicence, licence);
    licenceMenu_->addSeparator();
    addEntry(tr("Manage Licenses..."), ManageLicences, nullptr);
}

void PTToolbarFilterControl::reloadLicensesAndSelect()
{
    reloadLicenses();
    // With no stored key nothing is reselected; the new actions start unchecked and license()
    // reads null either way.
    if (!pt::Defaults::standard().stringForKey(LicenceSelectionKey).isEmpty())
        selectLicense(storedLicence(), true);
}

qint64 PTToolbarFilterControl::type() const
{
    const QAction* checked = typeGroup_->checkedAction();
    // With no checked entry this reports all types.
    return checked ? checked->data().toLongLong() : itemFilter::AllTypes;
}

PTLicence* PTToolbarFilterControl::license() const
{
    // No checked action and the All entry both give null.
    return licences_.value(licenceGroup_->checkedAction());
}

bool PTToolbarFilterControl::hasActiveFilter() const
{
    return license() || type() != itemFilter::AllTypes;
}

void PTToolbarFilterControl::clear()
{
    // Triggering the first action of each group runs its usual change path, so each filter stores
    // and reports its reset on its own; the guard skips the reset if the control is gone by then.
    pt::DispatchQueue::main().async([guard = QPointer(this)] {
        if (!guard)
            return;
        guard->typeGroup_->actions().constFirst()->trigger();
        guard->licenceGroup_->actions().constFirst()->trigger();
    });
}

void PTToolbarFilterControl::changeTypeFilter(QAction* entry)
{
    const qint64 tag = entry->data().toLongLong();
    // Marked first, so that the write is not heard back as another writer's choice.
    selectType(tag);
    pt::Defaults::standard().set(TypeSelectionKey, tag);
    didChange();
}

void PTToolbarFilterControl::changeLicenseFilter(QAction* entry)
{
    PTLicence* licence = licences_.value(entry);
    // A chosen licence is stored by its persistent URL string; All removes the key, so
    // storedLicence reads null.
    if (licence)
        pt::Defaults::standard().set(LicenceSelectionKey, PTCDAdditions::persistentURLString(licence));
    else
        pt::Defaults::standard().remove(LicenceSelectionKey);
    selectLicense(licence, false);
    didChange();
}

void PTToolbarFilterControl::manageLicences()
{
    if (const auto shell = PTBrowserShell::installed())
        shell->presentPreferences(QStringLiteral("licenses"));
}

void PTToolbarFilterControl::selectType(qint64 tag)
{
    for (QAction* action : typeGroup_->actions())
        action->setChecked(action->data().toLongLong() == tag);
}

void PTToolbarFilterControl::selectLicense(PTLicence* licence, bool checkDeleted)
{
    // Only a reload asks for this check: a missing or deleted licence resets the filter to All,
    // the group's first action, through the normal change path, which clears the key and signals
    // the change.
    if (checkDeleted && (!licence || licence->isDeleted())) {
        changeLicenseFilter(licenceGroup_->actions().constFirst());
        return;
    }
    for (QAction* action : licenceGroup_->actions())
        action->setChecked(licences_.value(action) == licence);
}

void PTToolbarFilterControl::didChange()
{
    // Segment 0 shows as selected while either filter is active; -1 leaves it unselected.
    setSelectedSegment(hasActiveFilter() ? 0 : -1);
    if (changeHandler_)
        changeHandler_();
}

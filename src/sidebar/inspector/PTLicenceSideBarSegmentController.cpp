/*
 * Runs the sidebar's licence section: a pop-up listing the named licences, None, Multiple while
 * multiple_ is set, and Manage Licenses, above a More Info button. reload rebuilds the menu from
 * PTLicenceController when the licences change or multiple_ is set. visuallyReselectLicence then
 * checks the entry for licence_, or Multiple, with the pop-up's signals blocked. A user's pick
 * reaches entryChosen, which updates licence_ and emits licencePicked, and computeButton shows
 * More Info only for one licence with an http or https address.
 */
#include "sidebar/inspector/PTLicenceSideBarSegmentController.h"

#include "browser/PTBrowserShell.h"
#include "foundation/MenuAdditions.h"
#include "foundation/StringAdditions.h"
#include "library/controllers/PTLicenceController.h"
#include "library/entities/PTLicence.h"
#include "platform/runtime/Defaults.h"
#include "ui/controls/PTSheetViewPopupButton.h"
#include "ui/controls/PTToolbarSegmentedControl.h"
#include "ui/views/PTStackView.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Each menu action carries its licence pointer under this property; None and the fixed entries
// carry null.
const char* const LicenceProperty = "licence";

// Reads back the pointer that reload's add stored; it takes no ownership.
PTLicence* licenceOf(const QAction* entry)
{
    return static_cast<PTLicence*>(entry->property(LicenceProperty).value<void*>());
}

} // namespace

PTLicenceSideBarSegmentController::PTLicenceSideBarSegmentController(QObject* parent)
    : PTSideBarSegmentController(Identifier, true, parent)
{
    setTitle(tr("License"));
    licenceControl_ = new PTSheetViewPopupButton;
    connect(licenceControl_, &PTSheetViewPopupButton::itemSelected, this,
            &PTLicenceSideBarSegmentController::entryChosen);

    moreInfoContainerView_ = new QWidget;
    moreInfoContainerView_->setAccessibleName(tr("More information about the license"));
    moreInfoButton_ = new PTToolbarSegmentedControl(moreInfoContainerView_);
    moreInfoButton_->setSegmentCount(1);
    moreInfoButton_->setSublabeledFromMenus(true);
    moreInfoButton_->setSublabel(QString(), 0);
    moreInfoButton_->setLabel(tr("More Info"), 0);
    moreInfoButton_->setAutoCentersLabel(true);
    connect(moreInfoButton_, &PTToolbarSegmentedControl::action, this, &PTLicenceSideBarSegmentController::moreInfo);
    auto* row = new QHBoxLayout(moreInfoContainerView_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(moreInfoButton_);

    stackView()->setContentInsets(QMarginsF(20, 0, 20, 20));
    stackView()->setSpacing(10);
    stackView()->setViews({licenceControl_, moreInfoContainerView_});

    // Any change to the licence list rebuilds the menu and forgets licence_ if it is no longer
    // listed.
    licencesDidChange_ = pt::NotificationCenter::defaultCenter().addObserver(
        PTLicenceController::LicencesDidChangeNotification, nullptr, [this](const pt::Notification&) { reload(); });
    // Folding the section in one pane folds it in the other.
    connect(&pt::Defaults::standard(), &pt::Defaults::changed, this, [this](const QString& key) {
        if (key == defaultsKey())
            reloadFromDefaults();
    });
    reload();
}

// Only http and https addresses are offered; a null licence or any other scheme gives an empty
// URL, which hides the button and makes moreInfo do nothing.
QUrl PTLicenceSideBarSegmentController::moreInfoURL(const PTLicence* licence)
{
    if (!licence)
        return {};
    const QUrl url = licence->validatedURL();
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ? url : QUrl();
}

void PTLicenceSideBarSegmentController::setLicence(PTLicence* licence)
{
    licence_ = licence;
    visuallyReselectLicence();
}

void PTLicenceSideBarSegmentController::setMultiple(bool multiple)
{
    // Rebuilding adds or removes the Multiple entry.
    multiple_ = multiple;
    reload();
}

void PTLicenceSideBarSegmentController::setEnabled(bool enabled)
{
    licenceControl_->setEnabled(enabled);
}

bool PTLicenceSideBarSegmentController::enabled() const
{
    return licenceControl_->isEnabled();
}

void PTLicenceSideBarSegmentController::moreInfo()
{
    const QUrl url = moreInfoURL(licence_);
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}

// Tag of the checked entry; NoTag before the first menu or when nothing is checked. Manage is
// uncheckable, so it is never the result.
int PTLicenceSideBarSegmentController::selectedTag() const
{
    if (!menu_)
        return NoTag;
    for (const QAction* entry : menu_->actions())
        if (entry->isChecked())
            return entry->data().toInt();
    return NoTag;
}

// nullopt while Multiple is checked or nothing is, which keeps those cases apart from None, which
// gives a null pointer.
std::optional<PTLicence*> PTLicenceSideBarSegmentController::chosenLicence() const
{
    const int tag = selectedTag();
    if (tag != LicenceTag && tag != NoneTag)
        return std::nullopt;
    return licence_;
}

void PTLicenceSideBarSegmentController::reload()
{
    QVector<PTLicence*> licences = PTLicenceController::sharedController().licences();
    // A licence the controller no longer lists is dropped, so the check falls on None.
    if (!licences.contains(licence_))
        licence_ = nullptr;
    // Blank-named licences are left out, and the rest are sorted by name without regard to case.
    licences.erase(std::remove_if(licences.begin(), licences.end(),
                                  [](PTLicence* licence) { return PTStringIsBlank(licence->name()); }),
                   licences.end());
    std::sort(licences.begin(), licences.end(), [](PTLicence* a, PTLicence* b) {
        return a->name().compare(b->name(), Qt::CaseInsensitive) < 0;
    });

    auto* menu = new QMenu(licenceControl_);
    menu->setAccessibleName(tr("Licenses"));
    const auto add = [menu](const QString& title, int tag, PTLicence* licence) {
        QAction* entry = menu->addAction(title);
        entry->setData(tag);
        entry->setCheckable(true);
        entry->setProperty(LicenceProperty, QVariant::fromValue<void*>(licence));
        return entry;
    };
    for (PTLicence* licence : licences)
        add(menuAdditions::itemTitle(licence->name()), LicenceTag, licence);
    menu->addSeparator();
    add(tr("None"), NoneTag, nullptr);
    if (multiple_) {
        menu->addSeparator();
        add(tr("Multiple"), MultipleTag, nullptr)->setEnabled(false);
    }
    menu->addSeparator();
    // Manage is an action, not a choice, so it is made uncheckable and never stays selected.
    QAction* manage = add(tr("Manage Licenses..."), ManageTag, nullptr);
    manage->setCheckable(false);

    // The new menu goes in with the pop-up's signals blocked, so the swap emits no itemSelected;
    // the old menu is deleted later, after any event still using it.
    QMenu* old = menu_;
    menu_ = menu;
    {
        const QSignalBlocker quiet(licenceControl_);
        licenceControl_->setPopupMenu(menu);
    }
    if (old)
        old->deleteLater();
    visuallyReselectLicence();
}

void PTLicenceSideBarSegmentController::visuallyReselectLicence()
{
    // The first match wins: with multiple_ only Multiple can match, otherwise the Licence or None
    // entry whose pointer equals licence_, so a null licence_ checks None.
    QAction* shown = nullptr;
    for (QAction* entry : menu_->actions()) {
        if (entry->isSeparator())
            continue;
        const int tag = entry->data().toInt();
        const bool match = multiple_ ? tag == MultipleTag
                                     : (tag == LicenceTag || tag == NoneTag) && licenceOf(entry) == licence_;
        if (match && !shown)
            shown = entry;
    }
    // Checks that one entry and unchecks the rest; with no match every entry ends unchecked and
    // the pop-up is given null.
    for (QAction* entry : menu_->actions())
        entry->setChecked(entry == shown);
    {
        const QSignalBlocker quiet(licenceControl_);
        licenceControl_->selectItem(shown);
    }
    licenceControl_->setAccessibleName(
        tr("License: %1").arg(shown ? menuAdditions::shownTitle(shown->text()) : QString()));
    computeButton();
}

void PTLicenceSideBarSegmentController::entryChosen(QAction* entry)
{
    if (!entry)
        return;
    // Manage opens preferences; the disabled Multiple entry and unknown tags are ignored.
    const int tag = entry->data().toInt();
    if (tag == ManageTag) {
        manageLicences();
        return;
    }
    if (tag != LicenceTag && tag != NoneTag)
        return;
    licence_ = licenceOf(entry);
    for (QAction* other : menu_->actions())
        other->setChecked(other == entry);
    licenceControl_->setAccessibleName(tr("License: %1").arg(menuAdditions::shownTitle(entry->text())));
    emit licencePicked();
    // Picking a licence or None ends the mixed state, and the rebuild removes the Multiple entry.
    if (multiple_) {
        multiple_ = false;
        reload();
    }
    computeButton();
}

void PTLicenceSideBarSegmentController::manageLicences()
{
    // The pop-up already shows Manage as chosen; reselecting puts the current licence back before
    // preferences open.
    visuallyReselectLicence();
    if (const auto shell = PTBrowserShell::installed())
        shell->presentPreferences(PreferencesPane);
}

void PTLicenceSideBarSegmentController::computeButton()
{
    // Hidden while multiple_ is set, or when the licence has no web address.
    moreInfoContainerView_->setVisible(!multiple_ && !moreInfoURL(licence_).isEmpty());
}

/*
 * Builds the update pane as a column of rows: the automatic-check switch, a download switch that
 * is always disabled, the usage-report switch, and a last row holding the last-check label and a
 * Check Now button. Each live switch is tied both ways to its backing object, with that object's
 * change signal setting the switch and the switch's userToggled writing back. The automatic-check
 * switch is tied only when the updater is configured, while the usage-report switch is tied
 * whatever its reporter says. The label is filled once during construction and again on every
 * change of the updater's last check date.
 */
#include "app/preferences/PTPreferencesUpdateViewController.h"

#include "app/preferences/PTPreferencesTitleLabel.h"
#include "app/PTUpdateController.h"

#include "foundation/TimeAgo.h"
#include "ui/controls/PTSegmentedControl.h"
#include "ui/controls/PTSwitchControl.h"
#include "ui/theme/PTStyles.h"

#include <QHBoxLayout>

PTPreferencesUpdateViewController::PTPreferencesUpdateViewController(PTUpdateController& controller,
                                                                     QWidget* parent)
    : PTPreferencesPane(Identifier, parent),
      controller_(controller),
      automaticallyCheck_(makeSwitch(tr("Check for Updates Automatically"))),
      sendUsageReport_(makeSwitch(tr("Send Usage Report"))),
      lastUpdatedTextField_(new PTPreferencesTitleLabel)
{
    pt::Updater& updater = controller.updater();
    // A build without a feed never checks, whatever the stored choice says: the switch shows that, off and
    // disabled, and leaves the choice alone for a build that has one.
    const bool configured = updater.isConfigured();
    automaticallyCheck_->setChecked(configured && updater.automaticallyChecksForUpdates());
    automaticallyCheck_->setEnabled(configured);
    // With no feed the switch gets no connections at all, so it stays off and leaves the updater's
    // stored choice untouched.
    if (configured) {
        connect(&updater, &pt::Updater::automaticallyChecksForUpdatesChanged, automaticallyCheck_,
                &PTSwitchControl::setChecked);
        connect(automaticallyCheck_, &PTSwitchControl::userToggled, &updater,
                &pt::Updater::setAutomaticallyChecksForUpdates);
    }
    addRow(tr("Check for Updates Automatically"),
           configured ? tr("Look for a new release when Pictern starts.")
                                  : tr("Update checks are not set up in this build."),
           automaticallyCheck_);

    automaticallyDownload_ = makeSwitch(tr("Download Updates Automatically"));
    automaticallyDownload_->setEnabled(false);
    addRow(tr("Download Updates Automatically"), tr("Your package manager downloads and installs updates."),
           automaticallyDownload_);

    pt::UsageReporter& usage = controller.usageReporter();
    // Unlike the update switch, this one shows the stored choice and stays connected even when the
    // reporter has no address; only setEnabled reflects isConfigured.
    sendUsageReport_->setChecked(usage.sendsUsageReport());
    sendUsageReport_->setEnabled(usage.isConfigured());
    connect(&usage, &pt::UsageReporter::sendsUsageReportChanged, sendUsageReport_, &PTSwitchControl::setChecked);
    connect(sendUsageReport_, &PTSwitchControl::userToggled, &usage, &pt::UsageReporter::setSendsUsageReport);
    addRow(tr("Send Usage Report"),
           usage.isConfigured() ? tr("At launch, send the version of Pictern and the name of your system.")
                                : tr("This build has no address for usage reports, so it sends none."),
           sendUsageReport_);

    auto* lastRow = new QWidget;
    auto* columns = new QHBoxLayout(lastRow);
    // Zero margins keep the nested layout from adding its own inset inside the row.
    columns->setContentsMargins(0, 0, 0, 0);
    lastUpdatedTextField_->setFont(PTStyles::systemFont(12));
    lastUpdatedTextField_->setAccessibleName(tr("Last Update Check"));
    // A stretch of 1 gives the label all spare width, which pushes the button to the row's far
    // end.
    columns->addWidget(lastUpdatedTextField_, 1);
    // The button only starts the check; the new date comes back through the
    // lastUpdateCheckDateChanged connection below.
    checkForUpdates_ = makeButton(tr("Check Now"), [this] { controller_.checkForUpdates(); });
    columns->addWidget(checkForUpdates_);
    addRow(lastRow);
    connect(&updater, &pt::Updater::lastUpdateCheckDateChanged, this,
            &PTPreferencesUpdateViewController::updateLastCheckTime);
    // The signal fires only on later changes, so the label is filled once here with whatever date
    // is already stored.
    updateLastCheckTime();
    finishRows();
}

// Returns the label's current text, e.g. "Last checked: N/A" before any check has succeeded.
QString PTPreferencesUpdateViewController::lastCheckedText() const
{
    return lastUpdatedTextField_->text();
}

void PTPreferencesUpdateViewController::updateLastCheckTime()
{
    // An invalid date means no check has been recorded, which shows as N/A; a valid one is shown
    // relative to now through timeAgo.
    const QDateTime date = controller_.updater().lastUpdateCheckDate();
    lastUpdatedTextField_->setText(
        tr("Last checked: %1").arg(date.isValid() ? timeAgo::formattedAsTimeAgo(date) : tr("N/A")));
}

/*
 * Builds the Integration pane for the Sketch scriptable plug-in. The plug-in is looked up by its
 * identifier each time it is needed, and every caller handles a null result. The constructor
 * builds the host icon, the version label, the format pop-up and the install button.
 * checkInstallation sets the button's label and enabled state from the plug-in; it runs once at
 * construction, on every show, and every two seconds while the pane is shown. The timer is started
 * on show and stopped on hide. The install callback runs checkInstallation again through a
 * QPointer.
 */
#include "app/preferences/PTPreferencesIntegrationViewController.h"

#include "app/preferences/PTPreferencesRowView.h"
#include "app/scripting/PTScriptablePluginSketch.h"
#include "platform/runtime/Logging.h"
#include "ui/PTApplicationIcon.h"
#include "ui/controls/PTSegmentedControl.h"
#include "ui/controls/PTSheetViewPopupButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>

namespace {

constexpr int kIconSize = 32;
constexpr int kPollMilliseconds = 2000;

PTScriptablePlugin* sketchPlugin()
{
    return PTScriptablePlugin::pluginForIdentifier(PTScriptablePluginSketch::Identifier);
}

// The host's own icon when the desktop knows the host, else Pictern's.
QPixmap hostPixmap(qreal ratio)
{
    QIcon icon = PTScriptablePluginSketch::hostIcon();
    if (icon.isNull())
        icon = PTApplicationIcon::icon();
    // The pixmap is made at the widget's device pixel ratio, so the 32-point icon has enough
    // pixels on high-density screens.
    return icon.pixmap(QSize(kIconSize, kIconSize), ratio);
}

} // namespace

PTPreferencesIntegrationViewController::PTPreferencesIntegrationViewController(QWidget* parent)
    : PTPreferencesPane(Identifier, parent)
{
    PTScriptablePlugin* plugin = sketchPlugin();

    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->setSpacing(12);
    hostImage_ = new QLabel;
    hostImage_->setAccessibleName(tr("Sketch"));
    hostImage_->setFixedSize(kIconSize, kIconSize);
    hostImage_->setPixmap(hostPixmap(devicePixelRatioF()));
    layout->addWidget(hostImage_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(tr("Sketch Plug-in"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // With no plug-in, or an empty version string, the label reads "Not included in this build";
    // otherwise the version gets a "v" in front, as in "v2.1".
    const QString carried = plugin ? plugin->versionString() : QString();
    version_ = new QLabel(carried.isEmpty() ? tr("Not included in this build") : QStringLiteral("v%1").arg(carried));
    version_->setObjectName(QStringLiteral("sketchVersionNumber"));
    version_->setAccessibleName(tr("Plug-in version"));
    titles->addWidget(title);
    titles->addWidget(version_);
    layout->addLayout(titles, 1);

    formatMenu_ = new QMenu(this);
    for (const auto& [tag, name] : {std::pair{int(SVGFormat), tr("SVG")}, std::pair{int(PNGFormat), tr("PNG")},
                                    std::pair{int(PDFFormat), tr("PDF")}}) {
        QAction* item = formatMenu_->addAction(name);
        item->setData(tag);
    }
    format_ = new PTSheetViewPopupButton;
    format_->setAccessibleName(tr("Format of placed icons"));
    format_->setPopupMenu(formatMenu_);
    format_->setFixedWidth(96);
    // With no plug-in the stored format is 0. Since the item tags are 1 to 3, no item is selected
    // in that case, nor for any stored value outside that range.
    const int stored = plugin ? plugin->options().value(PTScriptablePluginSketch::FormatKey).toInt() : 0;
    for (QAction* item : formatMenu_->actions()) {
        if (item->data().toInt() == stored)
            format_->selectItem(item);
    }
    connect(format_, &PTSheetViewPopupButton::itemSelected, this, &PTPreferencesIntegrationViewController::sketchFormatChange);
    layout->addWidget(format_);

    install_ = makeButton(tr("Install..."), [this] { installSketchPlugin(); });
    install_->setAccessibleName(tr("Install the Sketch plug-in"));
    install_->setFixedWidth(110);
    layout->addWidget(install_);
    addRow(content);
    finishRows();

    // The timer is only connected and given its interval here; showEvent starts it.
    connect(&installationCheckTimer_, &QTimer::timeout, this, &PTPreferencesIntegrationViewController::checkInstallation);
    installationCheckTimer_.setInterval(kPollMilliseconds);
    checkInstallation();
}

void PTPreferencesIntegrationViewController::checkInstallation()
{
    const PTScriptablePlugin* plugin = sketchPlugin();
    const bool installed = plugin && plugin->installed();
    const bool update = installed && plugin->updateAvailable();
    // There are three cases. Not installed shows "Install..." and is enabled. Installed with an
    // update shows "Update..." and is enabled. Installed and current shows "Installed" and is
    // disabled.
    install_->setLabel(!installed ? tr("Install...") : update ? tr("Update...") : tr("Installed"), 0);
    install_->setEnabled(!installed || update);
}

void PTPreferencesIntegrationViewController::showEvent(QShowEvent* event)
{
    PTPreferencesPane::showEvent(event);
    checkInstallation();
    installationCheckTimer_.start();
}

void PTPreferencesIntegrationViewController::hideEvent(QHideEvent* event)
{
    installationCheckTimer_.stop();
    PTPreferencesPane::hideEvent(event);
}

void PTPreferencesIntegrationViewController::sketchFormatChange(const QAction* item)
{
    if (PTScriptablePlugin* plugin = sketchPlugin())
        plugin->setOptionValue(PTScriptablePluginSketch::FormatKey, item->data().toInt());
}

void PTPreferencesIntegrationViewController::installSketchPlugin()
{
    // Only the Sketch subclass has install(); if no plug-in is registered, or it is of another
    // type, the method does nothing.
    auto* plugin = dynamic_cast<PTScriptablePluginSketch*>(sketchPlugin());
    if (!plugin)
        return;
    // The callback may run after the pane has been destroyed. In that case it still logs and beeps
    // on an error, but it skips the recheck.
    QPointer<PTPreferencesIntegrationViewController> guarded(this);
    plugin->install([guarded](const pt::Error& error) {
        if (!error.isNull()) {
            qCWarning(lcApp).noquote() << "The plug-in could not be installed:" << error.toString();
            QApplication::beep();
        }
        if (guarded)
            guarded->checkInstallation();
    });
}

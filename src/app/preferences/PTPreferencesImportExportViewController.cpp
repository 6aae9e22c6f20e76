/*
 * Builds the Import/Export pane. In the import half, each switch stands for one bit of the
 * import-options mask stored under PTPreferenceKeys::ImportOptions. importOptions ORs the bits of
 * the checked, enabled switches onto 0x1, and setOptions sets the switches from a mask. Every
 * toggle made by the user stores the mask and notifies the rest of the app, except while
 * setOptions is running. In the export half, four switches are bound straight to defaults keys,
 * and a 0–100 quality slider and a progressive check box are written together by
 * archivePreferences. The slider's value is stored as a fraction from 0 to 1.
 */
#include "app/preferences/PTPreferencesImportExportViewController.h"

#include "app/preferences/PTPreferencesTitleLabel.h"

#include "platform/runtime/Defaults.h"
#include "ui/PTPersistedImportOptions.h"
#include "ui/PTPreferenceKeys.h"
#include "ui/controls/PTSwitchControl.h"
#include "ui/theme/PTStyles.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QSlider>

#include <vector>

PTPreferencesImportExportViewController::PTPreferencesImportExportViewController(QWidget* parent)
    : PTPreferencesPane(Identifier, parent)
{
    // Each bit is a separate flag. With five columns, the nine switches fill row 0 with five cells
    // and row 1 with four.
    addSection(tr("Import File Types"), tr("Files of these types are imported; others are passed over."),
           makeSwitchGrid({{QStringLiteral("SVG"), makeImportSwitch(QStringLiteral("SVG"), 0x8)},
                           {QStringLiteral("PNG"), makeImportSwitch(QStringLiteral("PNG"), 0x80)},
                           {QStringLiteral("GIF"), makeImportSwitch(QStringLiteral("GIF"), 0x10)},
                           {QStringLiteral("PDF"), makeImportSwitch(QStringLiteral("PDF"), 0x200)},
                           {QStringLiteral("ICNS"), makeImportSwitch(QStringLiteral("ICNS"), 0x100)},
                           {QStringLiteral("ICO"), makeImportSwitch(QStringLiteral("ICO"), 0x4000)},
                           {QStringLiteral("WebP"), makeImportSwitch(QStringLiteral("WebP"), 0x1000)},
                           {QStringLiteral("OTF"), makeImportSwitch(QStringLiteral("OTF"), 0x20)},
                           {QStringLiteral("TTF"), makeImportSwitch(QStringLiteral("TTF"), 0x40)}},
                          5));
    const QString groups = tr("Create groups and sets from folders");
    const QString recursive = tr("Search folders recursively");
    const QString icns = tr("Expand ICNS into sizes");
    const QString sprites = tr("Expand sprite sheets");
    const QString names = tr("Keep file names");
    const QString ico = tr("Expand ICO into sizes");
    const QString tags = tr("Use tags from files");
    // With two columns, the seven switches fill four rows, and the last row holds one cell.
    addSection(tr("Importing"), QString(),
           makeSwitchGrid({{groups, makeImportSwitch(groups, 0x2)},
                           {recursive, makeImportSwitch(recursive, 0x4)},
                           {icns, makeImportSwitch(icns, 0x400)},
                           {ico, makeImportSwitch(ico, 0x8000)},
                           {sprites, makeImportSwitch(sprites, 0x800)},
                           {names, makeImportSwitch(names, 0x2000)},
                           {tags, makeImportSwitch(tags, 0x10000)}},
                          2));
    std::vector<std::pair<QString, PTSwitchControl*>> exportCells;
    using Row = std::pair<QString, QString>;
    for (const auto& [title, key] : {Row{tr("Keep original names"), PTPreferenceKeys::ExportKeepOriginalNames},
                                     Row{tr("Remember the last outputs"), PTPreferenceKeys::ExportMaintainState},
                                     Row{tr("Tag exported files"), PTPreferenceKeys::ExportTagFile},
                                     Row{tr("Remove SVG width and height"),
                                         PTPreferenceKeys::ExportSVGRemoveWidthHeight}}) {
        PTSwitchControl* control = makeSwitch(title);
        // The object name is the defaults key; the export accessors find each switch again by this
        // name.
        control->setObjectName(key);
        // The switch's checked property is bound to its key, so these four switches need no slot
        // of their own in this pane.
        pt::Defaults::standard().bindBool(control, "checked", key);
        exportCells.emplace_back(title, control);
    }
    addSection(tr("Exporting"), QString(), makeSwitchGrid(exportCells, 2));
    addRow(tr("Quality"), tr("For JPG, WebP and other lossy outputs."), makeQualityControls());
    finishRows();

    setOptions(PTPersistedImportOptions::persistedImportOptions(false));
    // The pane stores the set it shows, so bits without a switch go and 0x1 stays.
    persistImportOptions();
    // Other parts of the app hear that the options may have changed, since the storing above can
    // have altered the stored mask.
    PTPersistedImportOptions::tellWorldAboutImportOptionsChanging();

    const pt::Defaults& defaults = pt::Defaults::standard();
    // Showing stored values is not an edit: the controls store nothing until both show what is stored.
    const QSignalBlocker blockProgressive(progressiveControl_);
    const QSignalBlocker blockQuality(qualitySlider_);
    // A stored value is applied only if its key exists. Otherwise the controls keep their initial
    // state: quality 100 and progressive unchecked.
    if (defaults.objectForKey(PTPreferenceKeys::ExportProgressive).isValid())
        progressiveControl_->setChecked(defaults.boolForKey(PTPreferenceKeys::ExportProgressive));
    if (defaults.objectForKey(PTPreferenceKeys::ExportQuality).isValid())
        qualitySlider_->setValue(
            qRound(std::clamp(defaults.doubleForKey(PTPreferenceKeys::ExportQuality), 0.0, 1.0) * 100));
    // This is a direct call, so it runs even though the signals are blocked. It sets the
    // percentage label and stores both export values, so both keys exist after the pane has been
    // built.
    updateQuality();
}

PTSwitchControl* PTPreferencesImportExportViewController::makeImportSwitch(const QString& title, qint64 bit)
{
    PTSwitchControl* control = makeSwitch(title);
    // Switches are recorded in the order they are created; importOptions, setOptions and
    // importSwitch all walk this list.
    importSwitches_.push_back({bit, control});
    connect(control, &PTSwitchControl::toggled, this, &PTPreferencesImportExportViewController::importSwitchChanged);
    return control;
}

QWidget* PTPreferencesImportExportViewController::makeSwitchGrid(
    const std::vector<std::pair<QString, PTSwitchControl*>>& cells, int columns)
{
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(6);
    // Cell i goes to row i / columns; its switch goes in column (i % columns) * 2 and its label in
    // the column after. Example: with five columns, i = 7 lands in row 1, switch column 4, label
    // column 5.
    for (int i = 0; i < int(cells.size()); ++i) {
        auto* label = new PTPreferencesTitleLabel(cells[i].first);
        label->setFont(PTStyles::systemFont(12));
        const int row = i / columns;
        const int column = (i % columns) * 2;
        layout->addWidget(cells[i].second, row, column);
        layout->addWidget(label, row, column + 1);
        // Only label columns stretch, so any extra width goes to the text and not to the switches.
        layout->setColumnStretch(column + 1, 1);
    }
    return grid;
}

QWidget* PTPreferencesImportExportViewController::makeQualityControls()
{
    auto* controls = new QWidget;
    auto* layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    qualitySlider_ = new QSlider(Qt::Horizontal);
    qualitySlider_->setRange(0, 100);
    qualitySlider_->setValue(100);
    qualitySlider_->setFixedWidth(140);
    qualitySlider_->setAccessibleName(tr("Export Quality"));
    qualityLabel_ = new PTPreferencesTitleLabel;
    qualityLabel_->setFont(PTStyles::systemFont(12));
    qualityLabel_->setMinimumWidth(36);
    qualityLabel_->setAccessibleName(tr("Export Quality Percentage"));
    progressiveControl_ = new QCheckBox(tr("Progressive"));
    progressiveControl_->setAccessibleName(tr("Progressive Output"));
    layout->addWidget(qualitySlider_);
    layout->addWidget(qualityLabel_);
    layout->addWidget(progressiveControl_);
    connect(qualitySlider_, &QSlider::valueChanged, this, &PTPreferencesImportExportViewController::updateQuality);
    // A progressive toggle is stored directly. Slider changes go through updateQuality so the
    // percentage label is refreshed first.
    connect(progressiveControl_, &QCheckBox::toggled, this, &PTPreferencesImportExportViewController::archivePreferences);
    return controls;
}

PTSwitchControl* PTPreferencesImportExportViewController::exportKeepOriginalNamesControl() const
{
    // The lookup is by the object name set in the constructor; it returns null if no child has
    // that name.
    return findChild<PTSwitchControl*>(PTPreferenceKeys::ExportKeepOriginalNames);
}

PTSwitchControl* PTPreferencesImportExportViewController::exportMaintainExportStateControl() const
{
    return findChild<PTSwitchControl*>(PTPreferenceKeys::ExportMaintainState);
}

PTSwitchControl* PTPreferencesImportExportViewController::exportTagExportControl() const
{
    return findChild<PTSwitchControl*>(PTPreferenceKeys::ExportTagFile);
}

PTSwitchControl* PTPreferencesImportExportViewController::exportSVGRemoveWidthAndHeightControl() const
{
    return findChild<PTSwitchControl*>(PTPreferenceKeys::ExportSVGRemoveWidthHeight);
}

qint64 PTPreferencesImportExportViewController::importOptions() const
{
    // 0x1 is in every mask, whatever the switches show.
    qint64 options = 0x1;
    for (const ImportSwitch& entry : importSwitches_) {
        // A disabled switch adds nothing to the mask, even when it is checked.
        if (entry.control->isChecked() && entry.control->isEnabled())
            options |= entry.bit;
    }
    return options;
}

void PTPreferencesImportExportViewController::setOptions(qint64 options)
{
    // The flag makes importSwitchChanged ignore each toggled signal this loop causes, so the mask
    // is not stored once per switch.
    settingOptions_ = true;
    for (const ImportSwitch& entry : importSwitches_)
        entry.control->setChecked((options & entry.bit) == entry.bit);
    settingOptions_ = false;
}

void PTPreferencesImportExportViewController::persistImportOptions()
{
    pt::Defaults::standard().set(PTPreferenceKeys::ImportOptions, importOptions());
}

PTSwitchControl* PTPreferencesImportExportViewController::importSwitch(qint64 bit) const
{
    for (const ImportSwitch& entry : importSwitches_) {
        // The first entry with a matching bit is returned; each bit is used for one switch only.
        if (entry.bit == bit)
            return entry.control;
    }
    return nullptr;
}

void PTPreferencesImportExportViewController::importSwitchChanged()
{
    if (settingOptions_)
        return;
    persistImportOptions();
    PTPersistedImportOptions::tellWorldAboutImportOptionsChanging();
}

void PTPreferencesImportExportViewController::updateQuality()
{
    qualityLabel_->setText(QStringLiteral("%1%").arg(qualitySlider_->value()));
    archivePreferences();
}

void PTPreferencesImportExportViewController::archivePreferences()
{
    pt::Defaults& defaults = pt::Defaults::standard();
    // Example: a slider value of 85 is stored as 0.85.
    defaults.set(PTPreferenceKeys::ExportQuality, qualitySlider_->value() / 100.0);
    defaults.set(PTPreferenceKeys::ExportProgressive, progressiveControl_->isChecked());
}

/*
 * Builds and drives the main window's toolbar band. The constructor creates each control on the
 * title bar, wires it to the action router, the defaults or the notification center, and lays the
 * controls out left to right. The grid size runs in a loop through the defaults: a menu item, the
 * slider or an outside write calls selectGridSize, which updates the label, the checks and the
 * slider and stores the size, while writingSize_ keeps the controller from reacting to its own
 * write. The type switch mirrors TypeSelectionKey the same way through currentSelected_. Filter
 * changes are debounced into one notification, and notices drive the count button and a passive
 * popover.
 */
#include "app/PTToolbarController.h"

#include "app/PTAddButton.h"
#include "app/PTNoticeController.h"
#include "app/PTPrefsButton.h"
#include "app/PTToolbarSeperatorIndicatorView.h"
#include "app/PTWindowTitleBar.h"
#include "browser/controller/PTGridViewOptionsController.h"
#include "browser/views/PTToolbarFilterControl.h"
#include "browser/views/PTToolbarSearchField.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/ActionRouter.h"
#include "ui/colour/PTToolbarColorWellControl.h"
#include "ui/controls/PTToolbarSegmentedControl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QSlider>
#include <QWidgetAction>

namespace {

// The last controller constructed; its destructor clears this only if it still points to that
// controller.
PTToolbarController* sharedToolbar = nullptr;
const QString NewCollectionCommand = QStringLiteral("presentNewCollection:");
const QString NewGroupCommand = QStringLiteral("newGroup:");
// This dynamic property marks a size-menu item and holds its size. The slider's widget action
// lacks it, so selectGridSize skips that action.
const char* const SizeProperty = "gridSize";
const QStringList TypeSegments = {QStringLiteral("All"), QStringLiteral("SVG"), QStringLiteral("PDF"),
                                  QStringLiteral("Font")};

// The look every segmented control of the band shares: labels drawn, 24 high, as wide as its segments.
void styleControl(PTToolbarSegmentedControl* control)
{
    control->setSublabeledFromMenus(true);
    control->setCustomHeight(24);
    control->setAutoCalculatesFrame(true);
    // One-segment controls otherwise shrink to the frame they were given.
    control->setObeyMinWidthForSingleSegment(true);
}

QAction* commandItem(QMenu* menu, const QString& title, const QString& command)
{
    QAction* action = menu->addAction(title);
    pt::ActionRouter::shared().bind(action, command);
    return action;
}

// The button sends the command and is enabled exactly when the command is.
void bindButton(QToolButton* button, const QString& title, const QString& accessibleName, const QString& command)
{
    auto* action = new QAction(title, button);
    pt::ActionRouter::shared().bind(action, command);
    button->setDefaultAction(action);
    button->setAccessibleName(accessibleName);
}

} // namespace

const QVector<int>& PTToolbarController::gridViewSizes()
{
    // Kept ascending, because the slider takes its range from the first and last entries, 16 to
    // 256.
    static const QVector<int> sizes = {16, 20, 24, 32, 36, 48, 64, 128, 256};
    return sizes;
}

PTToolbarController* PTToolbarController::sharedController()
{
    return sharedToolbar;
}

PTToolbarController::PTToolbarController(PTWindowTitleBar* bar, QObject* parent)
    : QObject(parent)
    , addButton_(new PTAddButton(bar))
    , addControl_(new PTToolbarSegmentedControl(bar))
    , addMenu_(new QMenu(addControl_))
    , gridViewOptions_(new PTToolbarSegmentedControl(bar))
    , sizeMenu_(new QMenu(gridViewOptions_))
    , slider_(new QSlider(Qt::Horizontal))
    , searchField_(new PTToolbarSearchField(bar))
    , filterControl_(new PTToolbarFilterControl(bar))
    , typeSwitch_(new PTToolbarSegmentedControl(bar))
    , colorWell_(new PTToolbarColorWellControl(bar))
    , noticesControl_(new PTToolbarSegmentedControl(bar))
    , noticesSeparator_(new PTToolbarSeperatorIndicatorView(bar))
    , prefsButton_(new PTPrefsButton(bar))
{
    sharedToolbar = this;

    for (PTToolbarSegmentedControl* control : {addControl_, gridViewOptions_, typeSwitch_, noticesControl_})
        styleControl(control);
    bindButton(addButton_, tr("New Set…"), tr("New Set"), NewCollectionCommand);
    bindButton(prefsButton_, tr("Preferences…"), tr("Preferences"), QStringLiteral("presentPreferences:"));
    addControl_->setSegmentCount(1);
    addControl_->setLabel(tr("Add"), 0);
    addControl_->setLabelPadding(7);
    commandItem(addMenu_, tr("New Set…"), NewCollectionCommand);
    commandItem(addMenu_, tr("New Group"), NewGroupCommand);
    addControl_->setMenu(addMenu_, 0);
    addControl_->recalculateWidth();

    buildSizeMenu();
    gridViewOptions_->setSegmentCount(1);
    gridViewOptions_->setMenu(sizeMenu_, 0);
    gridViewOptions_->setSublabel(QStringLiteral("px"), 0);
    gridViewOptions_->setLabelSeperator(QString());
    gridViewOptions_->setAutoCentersLabel(false);
    gridViewOptions_->setMinWidth(40);
    // The stored size is applied before the width is fitted, so the label holds the real number;
    // this also writes the size back to the defaults.
    selectGridSize(int(pt::Defaults::standard().integerForKey(GridSizeKey)));
    gridViewOptions_->recheckSublables();
    recalculateGridViewOptionsWidth();
    connect(gridViewOptions_, &PTToolbarSegmentedControl::action, this, &PTToolbarController::showGridViewOptions);

    searchField_->setAccessibleName(tr("Search"));
    searchField_->setMinimumWidth(100);
    filterControl_->setAccessibleName(tr("Filter"));
    filterControl_->setChangeHandler([this] { filterDidChange(); });
    searchField_->setMaximumWidth(600);

    typeSwitch_->setSegmentCount(int(TypeSegments.size()));
    for (int segment = 0; segment < TypeSegments.size(); ++segment)
        typeSwitch_->setLabel(TypeSegments.at(segment), segment);
    typeSwitch_->setAccessibleName(tr("Type"));
    typeSwitch_->recalculateWidth();
    // The switch is brought to the stored selection before its action is connected.
    followTypeSelection();
    connect(typeSwitch_, &PTToolbarSegmentedControl::action, this, &PTToolbarController::didChangeSelectionType);

    colorWell_->setAccessibleName(tr("Icon colour"));
    colorWell_->setColorDidChangeHandler([](const QColor& color, const QColor&) {
        pt::NotificationCenter::defaultCenter().post(ColorDidChangeNotification, nullptr,
                                                     {{QStringLiteral("color"), color}});
    });

    noticesControl_->setSegmentCount(1);
    connect(noticesControl_, &PTToolbarSegmentedControl::action, this, [this] { showNotices(); });
    connect(&PTNoticeController::sharedController(), &PTNoticeController::noticesCountChanged, this,
            &PTToolbarController::updateNotices);
    // A notice the desktop did not show opens the list, so that it is read where the user is, without taking
    // the keys or the clicks from what the user is doing; one posted before the window showed, once it shows.
    connect(&PTNoticeController::sharedController(), &PTNoticeController::noticePosted, this,
            &PTToolbarController::showUnshownNotices);
    noticesControl_->installEventFilter(this);
    // Sets the label and visibility for the current count, hiding the button when there are no
    // notices.
    updateNotices();

    // Single-shot and restarted by each filterDidChange, so changes that come 200 ms apart or
    // closer yield one FilterDidChangeNotification, 200 ms after the last.
    filterTimer_.setSingleShot(true);
    filterTimer_.setInterval(FilterDelayMs);
    connect(&filterTimer_, &QTimer::timeout, this, [this] {
        pt::NotificationCenter::defaultCenter().post(FilterDidChangeNotification, this);
    });
    // Listens to every defaults write so that size and type changes made elsewhere reach the
    // controls.
    connect(&pt::Defaults::standard(), &pt::Defaults::changed, this, &PTToolbarController::defaultsChanged);

    QHBoxLayout* layout = bar->itemLayout();
    layout->addWidget(addButton_, 0, Qt::AlignVCenter);
    layout->addWidget(addControl_, 0, Qt::AlignVCenter);
    layout->addWidget(gridViewOptions_, 0, Qt::AlignVCenter);
    // The search field, with stretch 3 between two stretches of 1, takes three fifths of the spare
    // width within its 100 to 600 limits, with equal gaps on either side.
    layout->addStretch(1);
    layout->addWidget(searchField_, 3, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(typeSwitch_, 0, Qt::AlignVCenter);
    layout->addWidget(filterControl_, 0, Qt::AlignVCenter);
    layout->addWidget(colorWell_, 0, Qt::AlignVCenter);
    layout->addWidget(noticesSeparator_, 0, Qt::AlignVCenter);
    layout->addWidget(noticesControl_, 0, Qt::AlignVCenter);
    layout->addWidget(prefsButton_, 0, Qt::AlignVCenter);
}

PTToolbarController::~PTToolbarController()
{
    if (sharedToolbar == this)
        sharedToolbar = nullptr;
    // The options controller has no parent, so it is deleted here; if its popover deleted it
    // first, the QPointer is null and this does nothing.
    delete gridOptions_.data();
}

void PTToolbarController::buildSizeMenu()
{
    sizeMenu_->setAccessibleName(tr("Grid size"));
    for (int size : gridViewSizes()) {
        QAction* item = sizeMenu_->addAction(QStringLiteral("%1px").arg(size));
        item->setCheckable(true);
        item->setProperty(SizeProperty, size);
        // Each item captures its own size, so triggering it selects exactly that size.
        connect(item, &QAction::triggered, this, [this, size] { selectGridSize(size); });
    }
    sizeMenu_->addSeparator();
    slider_->setAccessibleName(tr("Grid size"));
    slider_->setRange(gridViewSizes().first(), gridViewSizes().last());
    slider_->setMinimumWidth(160);
    auto* sliderItem = new QWidgetAction(sizeMenu_);
    sliderItem->setDefaultWidget(slider_);
    sizeMenu_->addAction(sliderItem);

    // Pressing and releasing announce the start and end of a continuous change; while dragging, the stored size
    // follows the slider and the label catches up on release.
    connect(slider_, &QSlider::sliderPressed, this, [this] {
        pt::NotificationCenter::defaultCenter().post(SizeSliderDidStartNotification, this);
    });
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // Only changes made while the handle is held down are stored here; the release then goes
        // through selectGridSize, which also updates the label.
        if (slider_->isSliderDown())
            broadcastSizeChange(value);
    });
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        selectGridSize(slider_->value());
        pt::NotificationCenter::defaultCenter().post(SizeSliderDidEndNotification, this);
    });
}

void PTToolbarController::selectGridSize(int size)
{
    for (QAction* item : sizeMenu_->actions()) {
        const QVariant itemSize = item->property(SizeProperty);
        if (itemSize.isValid())
            item->setChecked(item->isEnabled() && itemSize.toInt() == size);
    }
    gridViewOptions_->setLabel(QString::number(size), 0);
    recalculateGridViewOptionsWidth();
    {
        // Signals are blocked so that moving the slider here never re-enters the valueChanged
        // handler, which would store the size again if a drag were under way.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(size);
    }
    broadcastSizeChange(size);
}

void PTToolbarController::broadcastSizeChange(int size)
{
    // The controller's own write does not come back to it as an outside change.
    writingSize_ = true;
    pt::Defaults::standard().set(GridSizeKey, size);
    writingSize_ = false;
}

void PTToolbarController::defaultsChanged(const QString& key)
{
    if (key == GridSizeKey && !writingSize_)
        selectGridSize(qRound(pt::Defaults::standard().objectForKey(GridSizeKey).toDouble()));
    else if (key == TypeSelectionKey)
        followTypeSelection();
}

void PTToolbarController::followTypeSelection()
{
    // Writes by the filter control move the switch too, so that choosing a segment again is never taken for
    // "no change" and dropped.
    const QVariant stored = pt::Defaults::standard().objectForKey(TypeSelectionKey);
    // With nothing stored the selection is type tag 1, the first segment; a tag outside 1 to 4,
    // such as 0, clears the switch's selection.
    currentSelected_ = stored.isValid() ? stored.toInt() : 1;
    const int segment = currentSelected_ - 1;
    typeSwitch_->setSelectedSegment(segment >= 0 && segment < typeSwitch_->segmentCount() ? segment : -1);
}

void PTToolbarController::didChangeSelectionType(int segment)
{
    const int value = segment + 1;
    // Clicking the segment that already stands for the stored tag writes nothing.
    if (value == currentSelected_)
        return;
    currentSelected_ = value;
    pt::Defaults::standard().set(TypeSelectionKey, value);
}

void PTToolbarController::filterDidChange()
{
    filterTimer_.start();
}

void PTToolbarController::recalculateGridViewOptionsWidth()
{
    gridViewOptions_->recalculateWidth();
}

qint64 PTToolbarController::selectedType() const
{
    return filterControl_->type();
}

PTLicence* PTToolbarController::selectedLicence() const
{
    return filterControl_->license();
}

void PTToolbarController::clearSelectedType()
{
    filterControl_->clear();
}

void PTToolbarController::increaseSize(Qt::KeyboardModifiers modifiers)
{
    PTGridViewOptionsController::increaseSizeStatically(modifiers);
}

void PTToolbarController::decreaseSize(Qt::KeyboardModifiers modifiers)
{
    PTGridViewOptionsController::decreaseSizeStatically(modifiers);
}

void PTToolbarController::addNewCollection()
{
    // Goes through the router, the same path the add menu and the new set button use.
    pt::ActionRouter::shared().perform(NewCollectionCommand);
}

void PTToolbarController::addNewGroup()
{
    pt::ActionRouter::shared().perform(NewGroupCommand);
}

QColor PTToolbarController::iconColor() const
{
    return colorWell_->color();
}

bool PTToolbarController::eventFilter(QObject* watched, QEvent* event)
{
    // Once the window that shows the button is up, where the popover can be placed.
    if (watched == noticesControl_ && event->type() == QEvent::Show)
        QMetaObject::invokeMethod(this, &PTToolbarController::showUnshownNotices, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void PTToolbarController::showUnshownNotices()
{
    // Nothing opens while the button is hidden, and updateNotices hides it when the count is 0.
    if (noticesControl_->isVisible() && PTNoticeController::sharedController().hasUnshownNotices())
        showNotices(true);
}

void PTToolbarController::showNotices(bool passive)
{
    // The popover's anchor is the button's rect inset by 5 on every side.
    PTNoticeController::sharedController().showPopoverRelativeToRect(noticesControl_->rect().adjusted(5, 5, -5, -5),
                                                                      noticesControl_, Qt::BottomEdge, passive);
}

void PTToolbarController::showGridViewOptions()
{
    // Made on demand with no parent. If its popover deletes it, the QPointer goes null and the
    // next click makes a new one.
    if (!gridOptions_)
        gridOptions_ = new PTGridViewOptionsController;
    gridOptions_->showPopoverRelativeToView(gridViewOptions_, Qt::BottomEdge);
}

void PTToolbarController::updateNotices()
{
    const int count = PTNoticeController::sharedController().noticesCount();
    noticesControl_->setLabel(QString::number(count), 0);
    noticesControl_->setAccessibleName(tr("Notices: %1").arg(count));
    noticesControl_->recalculateWidth();
    // Showing the button again after a count of zero sends the Show event that may open the
    // unshown notices.
    noticesControl_->setVisible(count > 0);
}

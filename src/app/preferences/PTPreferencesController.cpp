/*
 * Builds and drives the single preferences window. sharedController() makes one controller owned
 * by the application. presentPreferences() creates the window through setup() or raises it.
 * selectTabWithIdentifier() then checks the toolbar action, builds the pane the first time it is
 * shown, and resizes the window around it through paneFrame() and setWindowGeometry(). Closing
 * deletes the window with its toolbar, action group, holder and panes, and the destroyed handler
 * clears panes_ and selected_, so the next opening starts afresh.
 */
#include "app/preferences/PTPreferencesController.h"

#include "app/PTNoticeController.h"
#include "app/PTQuitShortcut.h"
#include "app/PTUpdateController.h"
#include "app/preferences/PTPreferencesDraggingViewController.h"
#include "app/preferences/PTPreferencesGeneralViewController.h"
#include "app/preferences/PTPreferencesImportExportViewController.h"
#include "app/preferences/PTPreferencesIntegrationViewController.h"
#include "app/preferences/PTPreferencesLibraryViewController.h"
#include "app/preferences/PTPreferencesLicencesViewController.h"
#include "app/preferences/PTPreferencesUpdateViewController.h"
#include "app/updates/Updater.h"
#include "app/updates/UsageReporter.h"
#include "foundation/QuotedInput.h"
#include "transfer/PTStarterSetDownloads.h"

#include "platform/ui/AnimationTiming.h"
#include "platform/ui/WindowPlacement.h"
#include "ui/PTPreferenceKeys.h"
#include "ui/views/PTAppearanceWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

void PTPreferencesController::registerDefaults()
{
    PTPreferenceKeys::registerDefaults();
    pt::Updater::registerDefaults();
    pt::UsageReporter::registerDefaults();
    PTStarterSetDownloads::registerDefaults();
}

namespace {

struct PaneEntry {
    QString identifier;
    const char* title;
};

// Sets the toolbar order. The titles stay untranslated because QT_TRANSLATE_NOOP only marks them:
// setup() translates them with tr(), while identifierForSection() and the unknown-section message
// use the untranslated text.
const PaneEntry paneEntries[] = {
    {PTPreferencesGeneralViewController::Identifier, QT_TRANSLATE_NOOP("PTPreferencesController", "General")},
    {PTPreferencesImportExportViewController::Identifier,
     QT_TRANSLATE_NOOP("PTPreferencesController", "Import/Export")},
    {PTPreferencesDraggingViewController::Identifier, QT_TRANSLATE_NOOP("PTPreferencesController", "Dragging")},
    {PTPreferencesLibraryViewController::Identifier, QT_TRANSLATE_NOOP("PTPreferencesController", "Library")},
    {PTPreferencesLicencesViewController::Identifier, QT_TRANSLATE_NOOP("PTPreferencesController", "Licences")},
    {PTPreferencesIntegrationViewController::Identifier,
     QT_TRANSLATE_NOOP("PTPreferencesController", "Integration")},
    {PTPreferencesUpdateViewController::Identifier, QT_TRANSLATE_NOOP("PTPreferencesController", "Updates")},
};

} // namespace

PTPreferencesController& PTPreferencesController::sharedController()
{
    // Built on the first call only, in a thread-safe static initialiser, and parented to the
    // application object so it is deleted with it.
    static PTPreferencesController* controller = [] {
        auto* shared = new PTPreferencesController;
        shared->setParent(QCoreApplication::instance());
        return shared;
    }();
    return *controller;
}

QStringList PTPreferencesController::paneIdentifiers()
{
    QStringList identifiers;
    for (const PaneEntry& entry : paneEntries)
        identifiers << entry.identifier;
    return identifiers;
}

QRect PTPreferencesController::paneFrame(const QRect& window, int contentHeight, const QSize& pane,
                                         const QRect& available)
{
    // Worked example: a window at x 100, 500 wide and 400 tall, with content 350 tall, and a pane
    // of 600×300. x becomes 100 − (600 − 500)/2 = 50, y stays, and the height is 300 + 50 = 350.
    // WindowPlacement then keeps the frame inside the available area.
    const QRect frame(window.x() - (pane.width() - window.width()) / 2, window.y(), pane.width(),
                      pane.height() + (window.height() - contentHeight));
    return pt::WindowPlacement::constrained(frame, available);
}

QString PTPreferencesController::identifierForSection(const QString& section)
{
    const QString name = section.trimmed();
    // Trimmed, case-insensitive match against the identifier or the untranslated title; the first
    // entry that matches wins.
    for (const PaneEntry& entry : paneEntries) {
        if (name.compare(entry.identifier, Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String(entry.title), Qt::CaseInsensitive) == 0)
            return entry.identifier;
    }
    return {};
}

void PTPreferencesController::presentPreferences()
{
    // With the window open, it presents the pane already selected again, so the window only comes
    // forward; otherwise it opens on General.
    presentPreferences(window_ ? selected_ : PTPreferencesGeneralViewController::Identifier);
}

void PTPreferencesController::presentPreferences(const QString& section)
{
    const QString identifier = identifierForSection(section);
    // For an unknown name, the notice lists every untranslated title, and the input is shortened
    // before it is quoted.
    if (identifier.isEmpty()) {
        QStringList titles;
        for (const PaneEntry& entry : paneEntries)
            titles << QLatin1String(entry.title);
        const QString message =
            UnknownSectionMessage.arg(quotedInput::shortened(section), titles.join(QStringLiteral(", ")));
        // The window still opens (or comes forward), on the pane it shows; the notice says what was not found.
        presentPreferences();
        PTNoticeController::sharedController().postNotice(UnknownSectionTitle, message);
        return;
    }
    if (!window_) {
        // A window opened on a pane builds that pane alone.
        setup(identifier);
    } else {
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    // After setup() this pane is already selected, so selectTabWithIdentifier() returns early and
    // animate has no effect on a new window; only a switch in an open window animates.
    selectTabWithIdentifier(identifier, true);
}

void PTPreferencesController::setup(const QString& identifier)
{
    auto* window = new PTAppearanceWindow;
    // Closing destroys the window and every child made below, panes included; the QPointer members
    // then read null.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("preferencesWindow"));
    window->setAccessibleName(tr("Preferences"));
    window->setWindowTitle(tr("Preferences"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbar_ = new QToolBar(window);
    toolbar_->setAccessibleName(tr("Preference Panes"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar_->setMovable(false);
    actions_ = new QActionGroup(toolbar_);
    actions_->setExclusive(true);
    for (const PaneEntry& entry : paneEntries) {
        QAction* action = toolbar_->addAction(tr(entry.title));
        action->setObjectName(entry.identifier);
        action->setData(entry.identifier);
        action->setCheckable(true);
        actions_->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] { selectTab(action); });
    }
    holder_ = new QWidget(window);
    auto* close = new QAction(tr("Close"), window);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
    PTQuitShortcut::addTo(window);
    // Escape is left to the control that has it first (a licence being renamed): only what reaches the window
    // closes it.
    window->installEventFilter(this);
    layout->addWidget(toolbar_);
    layout->addWidget(holder_, 1);
    window_ = window;
    // Cleared so a new window never reuses pane pointers or a selection from an earlier one; the
    // destroyed handler does the same once this window goes.
    panes_.clear();
    selected_.clear();
    connect(window, &QObject::destroyed, this, [this] {
        panes_.clear();
        selected_.clear();
    });

    // Not animated: the window is still hidden, so selectTabWithIdentifier() only sizes it to the
    // pane plus the toolbar before it is centred on the primary screen.
    selectTabWithIdentifier(identifier, false);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->geometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->setGeometry(frame);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

bool PTPreferencesController::eventFilter(QObject* watched, QEvent* event)
{
    // Sees only key presses delivered to the window itself, so an Escape taken by a focused child
    // never arrives here, and an Escape with modifiers passes on.
    if (watched == window_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            window_->close();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

PTPreferencesPane* PTPreferencesController::pane(const QString& identifier) const
{
    const auto found = panes_.find(identifier);
    // QPointer reads null for a pane already deleted, so a stale map entry also answers null.
    return found == panes_.end() ? nullptr : found->second.data();
}

QList<QAction*> PTPreferencesController::toolbarItems() const
{
    // actions_ is a child of the toolbar, so it turns null once the window is gone and this
    // answers empty.
    return actions_ ? actions_->actions() : QList<QAction*>();
}

QAction* PTPreferencesController::toolbarItem(const QString& identifier) const
{
    for (QAction* item : toolbarItems()) {
        if (item->data().toString() == identifier)
            return item;
    }
    return nullptr;
}

void PTPreferencesController::selectTab(QAction* item)
{
    selectTabWithIdentifier(item->data().toString(), true);
}

PTPreferencesPane* PTPreferencesController::viewForToolbarItem(const QAction* item) const
{
    return pane(item->data().toString());
}

PTPreferencesPane* PTPreferencesController::makePane(const QString& identifier)
{
    // Any identifier not matched above falls through to the Updates pane; callers pass only
    // identifiers checked against paneIdentifiers().
    if (identifier == PTPreferencesGeneralViewController::Identifier)
        return new PTPreferencesGeneralViewController;
    if (identifier == PTPreferencesImportExportViewController::Identifier)
        return new PTPreferencesImportExportViewController;
    if (identifier == PTPreferencesDraggingViewController::Identifier)
        return new PTPreferencesDraggingViewController;
    if (identifier == PTPreferencesLibraryViewController::Identifier)
        return new PTPreferencesLibraryViewController;
    if (identifier == PTPreferencesLicencesViewController::Identifier)
        return new PTPreferencesLicencesViewController;
    if (identifier == PTPreferencesIntegrationViewController::Identifier)
        return new PTPreferencesIntegrationViewController;
    return new PTPreferencesUpdateViewController(PTUpdateController::sharedController());
}

bool PTPreferencesController::selectTabWithIdentifier(const QString& identifier, bool animate)
{
    if (!window_)
        return false;
    // An identifier outside paneEntries never reaches makePane(), which would otherwise build the
    // Updates pane for it.
    if (!paneIdentifiers().contains(identifier)) {
        QApplication::beep();
        return false;
    }
    // Checked state is set before the same-pane early return, so clicking the pane already shown
    // keeps its action checked.
    for (QAction* action : actions_->actions())
        action->setChecked(action->data().toString() == identifier);
    if (identifier == selected_)
        return true;
    // Panes are built on first showing: an opening pays only for the panes it shows.
    PTPreferencesPane* shown = pane(identifier);
    if (!shown) {
        shown = makePane(identifier);
        // Parented to holder_ so it goes with the window; panes_ keeps only a guarded pointer.
        shown->setParent(holder_);
        shown->move(0, 0);
        panes_[identifier] = shown;
    }
    if (PTPreferencesPane* previous = pane(selected_))
        previous->hide();
    selected_ = identifier;
    const QScreen* screen = window_->screen();
    // holder_'s height serves as the content height, so paneFrame() keeps the toolbar's room from
    // the difference to the window height.
    const QRect frame = paneFrame(window_->geometry(), holder_->height(), shown->size(),
                                  screen ? screen->availableGeometry() : QRect());
    // checkedAction() is non-null here: the identifier passed the check above and its action was
    // just checked.
    window_->setWindowTitle(actions_->checkedAction()->text());
    if (!window_->isVisible()) {
        // Before the first showing the layout has not run: the toolbar's height is all there is outside.
        window_->resize(shown->width(), shown->height() + toolbar_->sizeHint().height());
    } else {
        setWindowGeometry(frame, animate);
    }
    shown->show();
    return true;
}

void PTPreferencesController::setWindowGeometry(const QRect& frame, bool animate)
{
    // Stopping deletes the previous animation (DeleteWhenStopped), so a new switch starts from
    // wherever the window is now.
    if (animation_)
        animation_->stop();
    // Wayland lets no client place its windows: only the size is ours to set.
    const bool sizeOnly = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    // Captures the QPointer, so a step that arrives after the window is destroyed does nothing.
    auto apply = [window = window_, sizeOnly](const QRect& rect) {
        if (!window)
            return;
        if (sizeOnly)
            window->resize(rect.size());
        else
            window->setGeometry(rect);
    };
    // The duration comes from AnimationTiming with a 200 ms base; zero or less applies the frame
    // at once, without an animation.
    const int duration = pt::AnimationTiming::duration(200);
    if (!animate || duration <= 0) {
        apply(frame);
        return;
    }
    animation_ = new QVariantAnimation(window_);
    animation_->setStartValue(window_->geometry());
    animation_->setEndValue(frame);
    animation_->setDuration(duration);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    // Applies each interpolated rectangle as it comes; with window_ as the context, the connection
    // goes when the window does.
    connect(animation_, &QVariantAnimation::valueChanged, window_, [apply](const QVariant& value) {
        apply(value.toRect());
    });
    animation_->start(QAbstractAnimation::DeleteWhenStopped);
}

/*
 * The main window's controller, which builds the window, its menu bar, the grid controller, the
 * three columns of the split view (sets list, grid, inspector), the toolbar and the search. It
 * also tracks the last focused top-level window so that it can be brought forward later. The grid
 * controller is made shared before the columns around it are made, and without an installed sets
 * list a placeholder feeds its chosen sets straight to the grid. The destructor undoes this:
 * search and toolbar first, then the grid, then the window.
 */
#include "app/PTAppController.h"

#include "app/PTAppBrowserShell.h"
#include "app/PTAppDelegate.h"
#include "app/PTAppSideColumns.h"
#include "app/PTGridColumn.h"
#include "app/PTInspectorPlaceholder.h"
#include "app/PTMenuItemsController.h"
#include "app/PTSetListPlaceholder.h"
#include "app/PTSidebarPlaceholder.h"
#include "app/PTSplashOnboardingController.h"
#include "app/PTSplitViewController.h"
#include "app/PTToolbarController.h"
#include "app/PTWindow.h"
#include "browser/PTBrowserSidebar.h"
#include "browser/controller/PTGridViewController.h"
#include "browser/controller/PTSearchController.h"
#include "browser/grid/PTGridView.h"
#include "browser/views/PTToolbarFilterControl.h"
#include "platform/ui/WindowFrameAutosave.h"
#include "platform/ui/WindowPlacement.h"
#include "sidebar/PTSourceListSidebar.h"
#include "sidebar/inspector/PTInspectorSidebar.h"
#include "ui/PTMainWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QWindow>

namespace {

// Keeps the sets' order, one grid object per set; no sets gives empty objects.
PTGridViewController::Objects objectsOf(const QVector<PTCollection*>& sets)
{
    PTGridViewController::Objects objects;
    for (PTCollection* set : sets)
        objects.append(set);
    return objects;
}

} // namespace

PTAppController::PTAppController(PTAppDelegate& delegate)
    : delegate_(delegate)
    , menus_(std::make_unique<PTMenuItemsController>())
    , window_(std::make_unique<PTWindow>())
    , split_(std::make_unique<PTSplitViewController>())
{
    // The destructor clears this only while it still names this window.
    PTSetMainWindow(window_.get());
    window_->setMenuBar(menus_->menuBar());
    // Closing the main window ends the application through the delegate.
    window_->setCloseHandler([&delegate] { delegate.terminate(); });
    // A fallback size; the restore below replaces it when a frame was kept.
    window_->resize(1100, 700);
    // As the user left it at the last launch, when it was kept.
    (new pt::WindowFrameAutosave(window_.get(), WindowFrameKey))->restore();
    // The grid controller takes its menu items and the toolbar's state through the shell.
    if (!PTBrowserShell::installed())
        PTBrowserShell::install(std::make_shared<PTAppBrowserShell>());

    // The grid first: the columns around it find it as the shared controller while they are made.
    grid_ = std::make_unique<PTGridViewController>();
    grid_->makeSharedController();
    gridColumn_ = new PTGridColumn(grid_->containerView());
    // With no sets-list column installed, a placeholder drives the grid itself: each choice of
    // sets replaces the grid's collections.
    if (const auto column = PTSourceListColumn::installed()) {
        sourceList_ = column->makeColumn(nullptr);
    } else {
        auto* sets = new PTSetListPlaceholder;
        PTGridViewController* grid = grid_.get();
        connect(sets, &PTSetListPlaceholder::setsSelected, grid,
                [grid](const QVector<PTCollection*>& chosen) { grid->setCollections(chosen, objectsOf(chosen), false); });
        PTBrowserSidebar::install(std::make_shared<PTSidebarPlaceholder>(sets));
        // Runs after the connection above, so the grid starts on the placeholder's current choice.
        sets->propagateSelection();
        sourceList_ = sets;
    }
    const auto inspectorColumn = PTInspectorColumn::installed();
    // The third column is always filled, by the placeholder when no inspector is installed.
    inspector_ = inspectorColumn ? inspectorColumn->makeColumn(nullptr) : new PTInspectorPlaceholder;
    split_->setColumns(sourceList_, gridColumn_, inspector_);
    window_->setContentView(split_->view());
    toolbar_ = std::make_unique<PTToolbarController>(window_->titleBar());
    grid_->setFilterBarView(toolbar_->filterControl());
    grid_->setGridSizeSlider(toolbar_->gridViewSlider());
    search_ = std::make_unique<PTSearchController>(toolbar_->searchField(), grid_.get());

    // A null window leaves lastActive_ as it was; otherwise the widget whose window now has focus
    // is recorded.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (now && top->windowHandle() == now)
                lastActive_ = top;
    });
    // Each return to the active state may bring the main window up again; a shown window is left
    // in place.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            makeActiveApplication();
    });
    window_->layout()->activate();
    split_->restore();
    if (inspectorColumn)
        inspectorColumn->splitViewReady(std::make_shared<PTAppSideColumns>(split_.get(), menus_.get()),
                                        PTIsFirstLaunch());
    // The constructor ends with the window shown, raised and activated.
    makeActiveApplication();
}

PTAppController::~PTAppController()
{
    // A newer controller may have set its own window as main; that one is left alone.
    if (PTMainWindow() == window_.get())
        PTSetMainWindow(nullptr);
    search_.reset();
    toolbar_.reset();
    // The controller deletes its own views, which leave the window's column as they go.
    grid_.reset();
    // The window goes last, after the controllers holding its parts.
    window_.reset();
}

PTSourceListController* PTAppController::sourceListController() const
{
    const auto column = std::dynamic_pointer_cast<PTSourceListSidebar>(PTSourceListColumn::installed());
    return column ? column->controller() : nullptr;
}

PTSideBarController* PTAppController::sideBarController() const
{
    const auto column = std::dynamic_pointer_cast<PTInspectorSidebar>(PTInspectorColumn::installed());
    return column ? column->controller() : nullptr;
}

// Does nothing for a shown, unminimized window; otherwise clears the minimized flag, then shows,
// raises and activates it.
void PTAppController::makeActiveApplication()
{
    // A shown main window keeps its place in the window order: preferences in front of it stay in front.
    if (window_->isVisible() && !window_->isMinimized())
        return;
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    // Its size is made for a large screen; on a small one it opens no further than the screen reaches.
    pt::WindowPlacement::show(window_.get());
    window_->raise();
    window_->activateWindow();
}

void PTAppController::bringForward()
{
    if (!window_->isVisible() || window_->isMinimized())
        return makeActiveApplication();
    // The window focused last, such as preferences, comes forward when still visible; otherwise
    // the main window does.
    QWidget* front = lastActive_ && lastActive_->isVisible() ? lastActive_.data() : window_.get();
    front->raise();
    front->activateWindow();
}

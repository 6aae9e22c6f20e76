/*
 * Builds the inspector column, a tab strip over a separator over a scroll area that shows one
 * pane's view at a time, and keeps every pane fed with the grid's selected items and the source
 * list's sets and groups. A tab click and a shown pane's viewChanged signal both end in
 * setVisibleView, which swaps the scroll area's widget without deleting it and then sizes it
 * through updateFrame, which also runs on every viewport resize. Before new items or sets replace
 * the ones held, panes whose saveStateResponderOptions match a mask are saved through savePane and
 * finishSave, which write the store and fold grid reloads into one posted notification. Once
 * splitViewReady hands over the window's columns, it also shows and hides the inspector and sets
 * columns and keeps their menu texts current.
 */
#include "sidebar/inspector/PTSideBarController.h"


#include "browser/controller/PTGridViewController.h"
#include "browser/grid/PTGridView.h"
#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/DispatchQueue.h"
#include "sidebar/inspector/PTIconSideBarController.h"
#include "sidebar/inspector/PTSetSideBarController.h"
#include "sidebar/inspector/PTSideBarBackgroundView.h"
#include "sidebar/inspector/PTSideBarMainSeperatorView.h"
#include "sidebar/inspector/PTSideBarTabControl.h"
#include "sidebar/inspector/PTSideColumns.h"

#include <QAction>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

PTSideBarController::PTSideBarController(QObject* parent) : QObject(parent)
{
    build({new PTSetSideBarController, new PTIconSideBarController});
}

PTSideBarController::PTSideBarController(const QVector<PTSideBarViewController*>& panes, QObject* parent)
    : QObject(parent)
{
    build(panes);
}

PTSideBarController::~PTSideBarController()
{
    // The panes own their views: take the shown one back before the column goes.
    if (scrollArea_)
        scrollArea_->takeWidget();
    // The panes are children of this controller; deleting each one removes it from the children
    // list, so the QObject destructor does not delete it again.
    qDeleteAll(controllers_);
    // A container placed in a window belongs to that window, and the QPointer is null if the
    // window already destroyed it; only a container that never got a parent is deleted here.
    if (containerView_ && !containerView_->parent())
        delete containerView_.data();
}

void PTSideBarController::build(const QVector<PTSideBarViewController*>& panes)
{
    // Created without a parent; whoever places containerView() in a window takes it.
    auto* container = new PTSideBarBackgroundView;
    containerView_ = container;
    container->setAccessibleName(tr("Inspector"));
    tabControl_ = new PTSideBarTabControl;
    scrollArea_ = new QScrollArea;
    scrollArea_->setAccessibleName(tr("Inspector pane"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area never sizes the pane's view itself; updateFrame sets its width and height.
    scrollArea_->setWidgetResizable(false);
    // With the viewport unfilled, the background view behind it shows through.
    scrollArea_->viewport()->setAutoFillBackground(false);
    // Viewport resizes come back through eventFilter so the shown view follows the column's width.
    scrollArea_->viewport()->installEventFilter(this);
    auto* separator = new PTSideBarMainSeperatorView;
    separator->setAccessibleName(tr("Inspector tabs separator"));
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabControl_);
    layout->addWidget(separator);
    // The stretch gives the scroll area all remaining height; the tab strip and separator keep
    // their size hints.
    layout->addWidget(scrollArea_, 1);

    // Each pane is reparented to this controller for ownership, given a back pointer and loaded
    // before it is listed.
    for (PTSideBarViewController* pane : panes) {
        pane->setParent(this);
        pane->setController(this);
        pane->load();
        controllers_.append(pane);
        // Only the shown pane's new view is swapped in; a hidden pane's view is read again by
        // setControllerIndex when its tab is chosen.
        connect(pane, &PTSideBarViewController::viewChanged, this, [this, pane](QWidget* view) {
            if (currentIndex_ >= 0 && controllers_.at(currentIndex_) == pane)
                setVisibleView(view);
        });
    }
    tabControl_->setControllers(controllers_);
    connect(tabControl_, &PTSideBarTabControl::selectionChanged, this, &PTSideBarController::setControllerIndex);
    // With currentIndex_ at -1, index 0 passes the change test and shows the first pane; with no
    // panes the range check returns and currentIndex_ stays -1.
    setControllerIndex(0);
    setItems({}, false);
    updateFrame();

    // At quit, every pane that saves before new items or before new collections writes its edits,
    // with no completion.
    willTerminate_ = pt::NotificationCenter::defaultCenter().addObserver(
        PTLibraryController::WillTerminateNotification, nullptr, [this](const pt::Notification&) {
            saveCurrentController(PTSideBarViewController::SavesBeforeNewItems |
                                  PTSideBarViewController::SavesBeforeNewCollections);
        });
}

void PTSideBarController::setControllerIndex(int index)
{
    // Reselecting the current tab, or an index outside the panes, changes nothing.
    if (index == currentIndex_ || index < 0 || index >= controllers_.size())
        return;
    // Callback order when switching from 0 to 1: pane 0 willBecomeHidden, pane 1
    // willBecomeVisible, view swap, pane 1 didBecomeVisible, pane 0 didBecomeHidden.
    PTSideBarViewController* old = currentIndex_ >= 0 ? controllers_.at(currentIndex_) : nullptr;
    if (old)
        old->willBecomeHidden();
    // Set before the swap so that updateFrame sizes the incoming pane, not the outgoing one.
    currentIndex_ = index;
    PTSideBarViewController* pane = controllers_.at(index);
    pane->willBecomeVisible();
    setVisibleView(pane->view());
    pane->didBecomeVisible();
    if (old)
        old->didBecomeHidden();
}

void PTSideBarController::setVisibleView(QWidget* view)
{
    // setWidget() deletes the widget it replaces; the panes own their views.
    if (scrollArea_->widget() != view) {
        // takeWidget hands the old view back to its pane; a null view leaves the scroll area
        // empty.
        scrollArea_->takeWidget();
        if (view)
            scrollArea_->setWidget(view);
    }
    // Runs even when the view did not change, so a pane that re-sends its view gets re-sized.
    updateFrame();
}

void PTSideBarController::updateFrame()
{
    // Nothing to size before any pane is shown or once the scroll area has been destroyed with its
    // window.
    if (currentIndex_ < 0 || !scrollArea_)
        return;
    PTSideBarViewController* pane = controllers_.at(currentIndex_);
    QWidget* view = pane->view();
    if (!view)
        return;
    const QSize viewport = scrollArea_->viewport()->size();
    // An auto-sized view fills the viewport exactly and never scrolls.
    if (pane->wantsAutoSizedView()) {
        view->setGeometry(0, 0, viewport.width(), viewport.height());
        return;
    }
    // The width follows the viewport; the height comes from heightForWidth or is the larger of the
    // current height and the hint. A view 600 high with an 800 hint in a 260×500 viewport becomes
    // 260×800 and scrolls; without heightForWidth it never shrinks on its own.
    const int height = view->hasHeightForWidth() ? view->heightForWidth(viewport.width())
                                                 : std::max(view->height(), view->sizeHint().height());
    view->resize(viewport.width(), height);
}

bool PTSideBarController::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is on the viewport alone, and reads nothing of the scroll area: the viewport's last events come while
    // the scroll area is being destroyed.
    if (event->type() == QEvent::Resize)
        updateFrame();
    // The filter never consumes the event; the viewport still resizes normally.
    return QObject::eventFilter(watched, event);
}

void PTSideBarController::selectController(PTSideBarViewController* pane)
{
    // A pane this controller does not hold is ignored.
    const int index = controllers_.indexOf(pane);
    if (index < 0)
        return;
    // The strip is set first, which does not emit; the pane then follows whatever index the strip
    // holds.
    tabControl_->setSelectedIndex(index);
    setControllerIndex(tabControl_->selectedIndex());
}

void PTSideBarController::setItems(const QVector<PTItem*>& items, bool clear)
{
    // Cases: an emptied selection restores the saved source-list lists, unless it is a clearing; a
    // first item selection saves the current lists; items replacing items keep the lists saved by
    // the first selection.
    if (items.isEmpty()) {
        // An emptied item selection shows the source list's selection again; a clearing does not.
        if (!clear && saved_) {
            const SavedSelection saved = *saved_;
            setCollections(saved.collections, saved.topLevel);
        }
        saved_.reset();
    } else if (items_.isEmpty()) {
        // The lists held now are the source list's; while items are shown they are the items' sets, so moving
        // from one item selection to another keeps what was saved first.
        saved_.reset();
        if (!topLevel_.isEmpty() || !collections_.isEmpty())
            saved_ = SavedSelection{collections_, topLevel_};
    }
    // No items held and none given: nothing is saved and the panes are not told.
    if (items.isEmpty() && items_.isEmpty())
        return;
    // Edits to the outgoing items are saved while the panes still hold them, before items_ is
    // replaced.
    if (!items_.isEmpty())
        saveCurrentController(PTSideBarViewController::SavesBeforeNewItems);
    // Both lists are emptied first, so an emptied selection hands the panes no items and no
    // places.
    indexPaths_.clear();
    items_.clear();
    if (items.isEmpty()) {
        updatePanesWithItems(clear);
        return;
    }
    items_ = items;
    // Without a grid controller the places stay empty.
    if (PTGridViewController* grid = PTGridViewController::sharedController())
        indexPaths_ = grid->view()->selectionIndexPaths();
    // The items' sets in the order of their first items; a selection of thousands spans hundreds of sets.
    QVector<PTCollection*> sets;
    // The set gives a quick duplicate test and the vector keeps first-seen order: items A in S1, B
    // in S2 and C in S1 give [S1, S2]. Items without a set are skipped.
    QSet<PTCollection*> seen;
    for (PTItem* item : items)
        if (PTCollection* set = item->collection(); set && !seen.contains(set)) {
            seen.insert(set);
            sets.append(set);
        }
    Objects objects(sets.begin(), sets.end());
    // The items' sets also serve as the top-level objects, replacing the source list's lists saved
    // above.
    setCollections(sets, objects);
    updatePanesWithItems(clear);
}

void PTSideBarController::updatePanesWithItems(bool clear)
{
    for (PTSideBarViewController* pane : controllers_) {
        // Each pane gets the places before the items.
        pane->setIndexPaths(indexPaths_);
        pane->setItems(items_, clear);
    }
}

void PTSideBarController::setCollections(const QVector<PTCollection*>& collections, const Objects& topLevelObjects)
{
    // Panes are saved only when sets were held. An empty incoming list leaves collections_ empty,
    // while the top-level objects are always replaced.
    if (!collections_.isEmpty()) {
        saveCurrentController(PTSideBarViewController::SavesBeforeNewCollections);
        collections_.clear();
        topLevel_.clear();
    }
    if (!collections.isEmpty())
        collections_ = collections;
    topLevel_ = topLevelObjects;
    for (PTSideBarViewController* pane : controllers_) {
        // Each pane gets the top-level objects before the sets.
        pane->setTopLevelGroupsAndCollections(topLevel_);
        pane->setCollections(collections_);
    }
}

void PTSideBarController::reloadData()
{
    // Hands the held items and places to every pane again, with clear set.
    updatePanesWithItems(true);
}

void PTSideBarController::saveCurrentController(int mask, std::function<void()> completion)
{
    bool gridNeedsReload = false;
    bool saved = false;
    for (PTSideBarViewController* pane : controllers_)
        if (pane->saveStateResponderOptions() & mask)
            saved = savePane(pane, gridNeedsReload) || saved;
    finishSave(saved, gridNeedsReload, std::move(completion));
}

void PTSideBarController::saveItemEdits(std::function<void()> completion)
{
    // Only panes that save before new items; panes that save only before new collections are left
    // untouched.
    saveCurrentController(PTSideBarViewController::SavesBeforeNewItems, std::move(completion));
}

void PTSideBarController::saveState(PTSideBarViewController* pane)
{
    bool gridNeedsReload = false;
    // One pane, whatever its saveStateResponderOptions.
    const bool saved = savePane(pane, gridNeedsReload);
    finishSave(saved, gridNeedsReload);
}

bool PTSideBarController::savePane(PTSideBarViewController* pane, bool& gridNeedsReload)
{
    // A library that takes no changes refuses an edit before it reaches an object, so the grid never shows what
    // cannot be stored.
    if (pane->hasEdits() && !PTLibraryAcceptsChanges()) {
        // The pane's edits are dropped and nothing is written; a pane with no edits still saves
        // even when the library refuses changes.
        pane->discardEdits();
        return false;
    }
    return pane->saveState(gridNeedsReload);
}

void PTSideBarController::finishSave(bool saved, bool gridNeedsReload, std::function<void()> completion)
{
    // A failed save is reported by the store; whoever waits goes on either way.
    if (saved)
        PTSaveManagedObjectContextWithCompletion([completion](const pt::Error&) {
            // The completion is copied into the store's callback and runs whatever error is
            // reported.
            if (completion)
                completion();
        });
    else if (completion)
        completion();
    // Asked for whether or not anything was written.
    if (gridNeedsReload)
        requestGridViewUpdate();
}

void PTSideBarController::requestGridViewUpdate()
{
    // Requests made in one turn of the main queue collapse: three saves in a row post a single
    // ReloadNotification.
    if (wantsGridViewUpdate_)
        return;
    wantsGridViewUpdate_ = true;
    pt::DispatchQueue::main().async([guard = QPointer<PTSideBarController>(this)] {
        // If the controller is destroyed before the queued block runs, nothing is posted.
        if (!guard)
            return;
        // Cleared before posting, so a request made while the notification is handled queues a
        // fresh reload.
        guard->wantsGridViewUpdate_ = false;
        pt::NotificationCenter::defaultCenter().post(PTGridViewController::ReloadNotification);
    });
}

bool PTSideBarController::beginEditingItemName()
{
    // The pane at index 1 must be a PTIconSideBarController; with any other type, or fewer than
    // two panes, the result is false.
    auto* pane = controllers_.size() > 1 ? qobject_cast<PTIconSideBarController*>(controllers_.at(1)) : nullptr;
    return pane && pane->beginEditingName();
}

void PTSideBarController::splitViewReady(std::shared_ptr<PTSideColumns> columns, bool firstLaunch)
{
    columns_ = std::move(columns);
    menuItem_ = columns_->inspectorMenuItem();
    if (menuItem_) {
        menuItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
        menuItem_->setEnabled(true);
        connect(menuItem_, &QAction::triggered, this, &PTSideBarController::toggle);
    }
    collectionMenuItem_ = columns_->collectionsMenuItem();
    if (collectionMenuItem_) {
        collectionMenuItem_->setEnabled(true);
        connect(collectionMenuItem_, &QAction::triggered, this, &PTSideBarController::toggleCollections);
    }
    // Opening on the first launch happens before the column states are read, so open_ below
    // reflects it.
    if (firstLaunch)
        open();
    // The columns' hidden state, not any earlier call to open or close, decides the flags and menu
    // texts.
    open_ = !columns_->isColumnHidden(PTSideColumns::InspectorColumn);
    collectionOpen_ = !columns_->isColumnHidden(PTSideColumns::SetsColumn);
    didToggle();
    didToggleCollections();
}

void PTSideBarController::toggle()
{
    // Decided by open_, the flag kept in step with the column by open, close and splitViewReady.
    if (open_)
        close();
    else
        open();
}

void PTSideBarController::open()
{
    open_ = true;
    // Before splitViewReady there are no columns; only the flag and the menu text change.
    if (columns_)
        columns_->setColumnHidden(PTSideColumns::InspectorColumn, false);
    didToggle();
}

void PTSideBarController::close()
{
    if (columns_)
        columns_->setColumnHidden(PTSideColumns::InspectorColumn, true);
    open_ = false;
    didToggle();
}

void PTSideBarController::didToggle()
{
    if (menuItem_)
        menuItem_->setText(open_ ? tr("Hide Inspector") : tr("Show Inspector"));
    // The column's width may have changed, so the shown view is sized again.
    updateFrame();
}

void PTSideBarController::toggleCollections()
{
    // Decided by collectionOpen_, which splitViewReady reads from the sets column.
    if (collectionOpen_)
        closeCollections();
    else
        openCollections();
}

void PTSideBarController::openCollections()
{
    collectionOpen_ = true;
    // Without columns only the flag and the menu text change.
    if (columns_)
        columns_->setColumnHidden(PTSideColumns::SetsColumn, false);
    didToggleCollections();
}

void PTSideBarController::closeCollections()
{
    if (columns_)
        columns_->setColumnHidden(PTSideColumns::SetsColumn, true);
    collectionOpen_ = false;
    didToggleCollections();
}

void PTSideBarController::didToggleCollections()
{
    // No menu item until splitViewReady finds one in the columns.
    if (collectionMenuItem_)
        collectionMenuItem_->setText(collectionOpen_ ? tr("Hide Sets") : tr("Show Sets"));
}

/*
 * Base of the inspector panes. It stores the lists the inspector hands in, calling the will and
 * did hooks around each store, and passes pane requests up to its PTSideBarController when one is
 * set. It keeps the pane's views alive until a parent takes them.
 */
#include "sidebar/inspector/PTSideBarViewController.h"

#include "sidebar/inspector/PTSideBarController.h"

PTSideBarViewController::PTSideBarViewController(QObject* parent) : QObject(parent) {}

// The QPointer entries become null when a view is deleted elsewhere, so no view is deleted twice.
PTSideBarViewController::~PTSideBarViewController()
{
    // Views that the scroll area shows belong to it by then; the others are ours.
    for (const QPointer<QWidget>& view : owned_)
        if (view && !view->parent())
            delete view.data();
}

void PTSideBarViewController::load()
{
    // controllerDidLoad() runs at most once, however often load() is called.
    if (loaded_)
        return;
    loaded_ = true;
    controllerDidLoad();
}

void PTSideBarViewController::requestGridViewUpdate()
{
    if (controller_)
        controller_->requestGridViewUpdate();
}

void PTSideBarViewController::becomePrimaryController()
{
    if (controller_)
        controller_->selectController(this);
}

void PTSideBarViewController::requestStateSave()
{
    if (controller_)
        controller_->saveState(this);
}

void PTSideBarViewController::saveConfirmedEdits()
{
    // The base hasEdits() is false, so a pane saves here only when it reports an edit.
    if (hasEdits())
        requestStateSave();
}

bool PTSideBarViewController::saveState(bool& gridNeedsReload)
{
    Q_UNUSED(gridNeedsReload);
    return false;
}

void PTSideBarViewController::setItems(const QVector<PTItem*>& items, bool clear)
{
    willReceiveNewItems(clear);
    items_ = items;
    didReceiveNewItems(clear);
}

void PTSideBarViewController::setTopLevelGroupsAndCollections(const Objects& objects)
{
    willReceiveTopLevelGroupsAndCollections();
    topLevel_ = objects;
    didReceiveTopLevelGroupsAndCollections();
}

void PTSideBarViewController::setCollections(const QVector<PTCollection*>& collections)
{
    willReceiveNewCollections();
    collections_ = collections;
    didReceiveNewCollections();
}

void PTSideBarViewController::setView(QWidget* view)
{
    if (view_ == view)
        return;
    adopt(view);
    view_ = view;
    emit viewChanged(view);
}

void PTSideBarViewController::setLabel(const QString& label)
{
    if (label_ == label)
        return;
    label_ = label;
    emit labelChanged();
}

void PTSideBarViewController::adopt(QWidget* view)
{
    // Null views are ignored and each view is listed once.
    if (view && !owned_.contains(view))
        owned_.append(view);
}

/*
 * Shows the source list as a tree view that paints its own rows and controls selection, menus and
 * drops. drawRow draws a rounded selection shape, a menu highlight and, on hover, a three-dot
 * button on object rows; drawBranches draws a chevron only for groups. A left click in the dot
 * area opens the row's menu, built by the installed menus_ callback, which also backs the context
 * menu. selectionCommand keeps All and Miscellaneous out of multi-selection. The drag events
 * refuse drag-out-only sources and set move or copy from Alt. hovered_ and menuRow_ mark rows
 * drawRow highlights, so every change to them repaints the viewport.
 */
#include "sidebar/PTSourceListView.h"

#include "browser/PTBrowserTransfer.h"
#include "foundation/ColorPrivate.h"
#include "foundation/MCAdditions.h"
#include "platform/ui/SheetHost.h"
#include "sidebar/PTSourceListModel.h"
#include "ui/theme/PTStyles.h"
#include "ui/theme/PTThemeController.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

PTSourceListView::PTSourceListView(QWidget* parent)
    : QTreeView(parent)
{
    header()->hide();
    setIndentation(Indentation);
    setRootIsDecorated(true);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Double-click edits the name rather than opening the group, as setExpandsOnDoubleClick(false)
    // below also makes sure.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setExpandsOnDoubleClick(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Moves are the default; dropEvent still chooses copy when Alt is held.
    setDefaultDropAction(Qt::MoveAction);
    setAccessibleName(tr("Sets and groups"));
    // Rows draw their own selection shape; the style's highlight stays out of the way.
    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, Qt::transparent);
    colours.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(colours);
}

PTSourceListModel* PTSourceListView::listModel() const
{
    // The static_cast requires that the model set on this view is a PTSourceListModel.
    return static_cast<PTSourceListModel*>(model());
}

PTSourceListItem* PTSourceListView::itemAt(const QModelIndex& index) const
{
    // Null when no model is set or the index is invalid.
    return model() ? listModel()->itemForIndex(index) : nullptr;
}

bool PTSourceListView::showsDots(const QModelIndex& index) const
{
    const PTSourceListItem* item = itemAt(index);
    // Groups, sets and Miscellaneous get the dots; All, the header and spacers do not.
    return item && item->isObject();
}

QItemSelectionModel::SelectionFlags PTSourceListView::selectionCommand(const QModelIndex& index,
                                                                         const QEvent* event) const
{
    const PTSourceListItem* item = itemAt(index);
    if (!item || !item->isSelectable())
        return QItemSelectionModel::NoUpdate;
    bool extending = false;
    bool click = false;
    // A mouse click extends with Ctrl, a key with Shift; other events never count as extending.
    if (event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        click = true;
        extending = static_cast<const QMouseEvent*>(event)->modifiers() & Qt::ControlModifier;
    } else if (event && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        extending = static_cast<const QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier;
    }
    if (extending) {
        // Only groups and ordinary sets join a selection; "All" and Miscellaneous stand alone.
        if (!item->isObject() || item->isMiscellaneous())
            return QItemSelectionModel::NoUpdate;
        // A Ctrl-click never takes away the last selected row.
        if (click && selectionModel()->isSelected(index) && selectionModel()->selectedRows().size() == 1)
            return QItemSelectionModel::NoUpdate;
    }
    return QTreeView::selectionCommand(index, event);
}

void PTSourceListView::keyPressEvent(QKeyEvent* event)
{
    // handlingKey_ is true only while the base class handles the key.
    handlingKey_ = true;
    QTreeView::keyPressEvent(event);
    handlingKey_ = false;
}

void PTSourceListView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    // A click on empty space keeps the selection.
    if (!index.isValid())
        return;
    if (event->button() == Qt::LeftButton && showsDots(index)) {
        const QRect row = visualRect(index);
        // contextualMenuClickRect is given in row coordinates, so it is moved down to the row's
        // top before the hit test.
        if (contextualMenuClickRect(viewport()->width(), row.height()).translated(0, row.top()).contains(point)) {
            openMenuForRow(index);
            // Returns without calling the base handler, so this click does not change the
            // selection.
            return;
        }
    }
    QTreeView::mousePressEvent(event);
}

void PTSourceListView::endEditing()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // The open editor is the focus widget inside the viewport.
    QWidget* editor = QApplication::focusWidget();
    if (editor && viewport()->isAncestorOf(editor)) {
        // Commits before closing, so the typed name reaches setData; NoHint keeps the editor from
        // moving to another row.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void PTSourceListView::openMenuForRow(const QModelIndex& index)
{
    // No menu opens while a sheet is attached to the window.
    if (pt::SheetHost::attachedSheet(window()))
        return;
    std::unique_ptr<QMenu> menu(menuForRow(index, false));
    if (!menu)
        return;
    // menuRow_ stays set while exec blocks, so drawRow paints the highlight for as long as the
    // menu is open; it is cleared and repainted after.
    menuRow_ = index;
    viewport()->update();
    const QRect row = visualRect(index);
    // The menu opens under the dots, 38 points from the viewport's right edge, at the row's
    // bottom.
    menu->exec(viewport()->mapToGlobal(QPoint(viewport()->width() - 38, row.bottom())));
    menuRow_ = QPersistentModelIndex();
    viewport()->update();
}

QMenu* PTSourceListView::menuAt(const QPoint& viewportPoint)
{
    if (!menus_ || pt::SheetHost::attachedSheet(window()))
        return nullptr;
    // allowDefault is true here; a click on empty space gives an invalid index, so the callback
    // gets a null item.
    return menuForRow(indexAt(viewportPoint), true);
}

QMenu* PTSourceListView::menuForRow(const QModelIndex& row, bool allowDefault)
{
    return menus_ ? menus_(itemAt(row), allowDefault) : nullptr;
}

PTSourceListItem* PTSourceListView::currentEditingItem() const
{
    return state() == QAbstractItemView::EditingState ? itemAt(currentIndex()) : nullptr;
}

void PTSourceListView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is deleted once exec returns; with no menu nothing is shown.
    std::unique_ptr<QMenu> menu(menuAt(viewport()->mapFromGlobal(event->globalPos())));
    if (menu)
        menu->exec(event->globalPos());
}

namespace {

// Grid drags offer copy only, so the drop decides: Alt copies, anything else moves.
void chooseDropAction(QDropEvent* event)
{
    const Qt::DropAction action = event->modifiers() & Qt::AltModifier ? Qt::CopyAction : Qt::MoveAction;
    event->setDropAction(action);
}

} // namespace

void PTSourceListView::dragEnterEvent(QDragEnterEvent* event)
{
    // Drag-out-only sources are ignored in enter, move and drop alike, so they never reach the
    // model.
    if (PTBrowserTransfer::isDragOutOnly(event->source())) {
        event->ignore();
        return;
    }
    QTreeView::dragEnterEvent(event);
}

void PTSourceListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (PTBrowserTransfer::isDragOutOnly(event->source())) {
        event->ignore();
        return;
    }
    QTreeView::dragMoveEvent(event);
    // The action is set only once the base class has accepted the position, so a refused drop
    // stays refused.
    if (event->isAccepted())
        chooseDropAction(event);
}

void PTSourceListView::dropEvent(QDropEvent* event)
{
    if (PTBrowserTransfer::isDragOutOnly(event->source())) {
        event->ignore();
        return;
    }
    // Set before the base class runs, so dropMimeData gets copy or move from Alt.
    chooseDropAction(event);
    QTreeView::dropEvent(event);
}

void PTSourceListView::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(indexAt(event->position().toPoint()));
    QTreeView::mouseMoveEvent(event);
}

void PTSourceListView::leaveEvent(QEvent* event)
{
    setHovered({});
    QTreeView::leaveEvent(event);
}

void PTSourceListView::setHovered(const QModelIndex& index)
{
    // Repaints only when the hovered row changes, not on every mouse move.
    if (index == hovered_)
        return;
    hovered_ = index;
    viewport()->update();
}

bool PTSourceListView::isRowSelected(const QModelIndex& index) const
{
    return index.isValid() && selectionModel() && selectionModel()->isSelected(index);
}

void PTSourceListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF row(0, option.rect.y(), viewport()->width(), option.rect.height());
    // The shape is inset 5 points on each side; drawBranches keeps its chevron clear of it.
    const QRectF inset = row.adjusted(5, 0, -5, 0);
    const bool dark = PTThemeIsAppearance(0);
    const bool selected = isRowSelected(index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        // Runs of selected rows join into one shape: no rounding toward a selected neighbour.
        const qreal top = isRowSelected(indexAbove(index)) ? 0 : 3;
        const qreal bottom = isRowSelected(indexBelow(index)) ? 0 : 3;
        // The blue fill only applies when the window is active and the view has focus; otherwise
        // grey.
        const bool focused = isActiveWindow() && hasFocus();
        painter->fillPath(MCAdditions::bezierPathWithRoundRect(inset, top, top, bottom, bottom),
                          focused ? PTStyles::defaultBlue() : colorPrivate::colorFromHEX(0x888888, 1));
    } else if (index == menuRow_) {
        painter->fillPath(MCAdditions::bezierPathWithRoundRect(inset, 3),
                          colorPrivate::colorFromHEX(dark ? 0x3B393A : 0xE3E9F4, 1));
    }
    painter->restore();
    // The base class draws text and branches on top of the shape painted before it.
    QTreeView::drawRow(painter, option, index);
    if (index == hovered_ && showsDots(index)) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(selected || dark ? QColor(Qt::white) : colorPrivate::colorFromHEX(0x555555, 1));
        const qreal y = row.y() + row.height() / 2 - 2;
        for (int i = 0; i < 3; ++i)
            painter->drawEllipse(QRectF(row.width() - 33 + 6 * i, y, 4, 4));
        painter->restore();
    }
}

void PTSourceListView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    const PTSourceListItem* item = itemAt(index);
    // Non-group rows draw nothing, so no default branch lines or arrows appear.
    if (!item || !item->isGroupObject())
        return;
    // A small chevron in the last indentation step: right when closed, down when open.
    // Kept clear of the rounded selection shape that starts 5 points into the row.
    const QPointF centre(rect.right() - 1.5, rect.center().y() + 0.5);
    QPainterPath arrow;
    if (isExpanded(index)) {
        arrow.moveTo(centre + QPointF(-3.5, -1.5));
        arrow.lineTo(centre + QPointF(0, 2));
        arrow.lineTo(centre + QPointF(3.5, -1.5));
    } else {
        arrow.moveTo(centre + QPointF(-1.5, -3.5));
        arrow.lineTo(centre + QPointF(2, 0));
        arrow.lineTo(centre + QPointF(-1.5, 3.5));
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // White on a selected row, otherwise a grey that depends on the theme.
    const QColor colour = isRowSelected(index) ? QColor(Qt::white)
                                                : colorPrivate::colorFromHEX(PTThemeIsAppearance(0) ? 0xAEB0B1 : 0x7A7A7A, 1);
    painter->setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(arrow);
    painter->restore();
}

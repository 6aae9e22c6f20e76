/*
 * Manages a three-column horizontal QSplitter. setColumns installs the sets, grid and inspector
 * widgets with their width limits and stretch factors. restore reads the saved widths and hidden
 * flags from the defaults, and each divider drag or hide/show writes them back through save.
 * widths_ holds each column's last visible width and is shared by save, restore and
 * setColumnHidden, so a hidden column keeps the width it will return at. The restoring_ flag stops
 * save from writing a half-restored layout while restore moves the dividers.
 */
#include "app/PTSplitViewController.h"

#include "platform/runtime/Defaults.h"

namespace {

// One map per column in the autosave list.
const QString WidthKey = QStringLiteral("width");
const QString HiddenKey = QStringLiteral("hidden");

bool isSideColumn(int index)
{
    return index == PTSplitViewController::SetsColumn || index == PTSplitViewController::InspectorColumn;
}

} // namespace

PTSplitViewController::PTSplitViewController(QObject* parent)
    : QObject(parent)
    , view_(new QSplitter(Qt::Horizontal))
{
    view_->setAccessibleName(QStringLiteral("Columns"));
    view_->setChildrenCollapsible(false);
    view_->setHandleWidth(1);
    // Every drag of a divider is stored at once.
    connect(view_, &QSplitter::splitterMoved, this, &PTSplitViewController::save);
}

PTSplitViewController::~PTSplitViewController()
{
    // Once the splitter has a parent widget, that parent deletes it; the QPointer also reads null
    // if it was deleted elsewhere.
    if (view_ && !view_->parent())
        delete view_;
}

void PTSplitViewController::setColumns(QWidget* sets, QWidget* grid, QWidget* inspector)
{
    sets->setMinimumWidth(SetsMinWidth);
    sets->setMaximumWidth(SetsMaxWidth);
    inspector->setMinimumWidth(InspectorMinWidth);
    inspector->setMaximumWidth(InspectorMaxWidth);
    view_->addWidget(sets);
    view_->addWidget(grid);
    view_->addWidget(inspector);
    view_->setStretchFactor(SetsColumn, 0);
    view_->setStretchFactor(GridColumn, 1);
    view_->setStretchFactor(InspectorColumn, 0);
    for (int i = 0; i < 3; ++i)
        view_->setCollapsible(i, false);
}

void PTSplitViewController::restore()
{
    restoring_ = true;
    QList<int> sizes;
    QList<bool> hidden;
    for (const QVariant& entry : pt::Defaults::standard().arrayForKey(AutosaveKey)) {
        const QVariantMap column = entry.toMap();
        sizes.append(column.value(WidthKey).toInt());
        hidden.append(column.value(HiddenKey).toBool());
    }
    // A list without exactly three entries, or with any zero width, falls back to the first-run
    // layout. With a 900-wide view and 1-pixel handles, total is 898 and the widths become 222,
    // 454 and 222.
    if (sizes.size() != 3 || sizes.contains(0)) {
        const int total = qMax(view_->width() - 2 * view_->handleWidth(), SetsStartWidth + InspectorStartWidth + 1);
        sizes = {SetsStartWidth, total - SetsStartWidth - InspectorStartWidth, InspectorStartWidth};
        hidden = {false, false, false};
    }
    widths_ = sizes;
    // All columns are shown before setSizes so that each takes its width; only then are the side
    // columns hidden as saved.
    for (int i = 0; i < 3; ++i)
        view_->widget(i)->setHidden(false);
    view_->setSizes(sizes);
    for (int i : {SetsColumn, InspectorColumn})
        view_->widget(i)->setHidden(hidden.at(i));
    restoring_ = false;
}

int PTSplitViewController::constrainMinCoordinate(int divider) const
{
    if (divider == 0)
        return view_->widget(SetsColumn)->minimumWidth();
    // Divider 1 is bounded by the inspector's limits measured from the right edge. With a 900-wide
    // view, a handle of 1 and a maximum of 330, it may not go left of 569.
    return view_->width() - view_->handleWidth() - view_->widget(InspectorColumn)->maximumWidth();
}

int PTSplitViewController::constrainMaxCoordinate(int divider) const
{
    if (divider == 0)
        return view_->widget(SetsColumn)->maximumWidth();
    return view_->width() - view_->handleWidth() - view_->widget(InspectorColumn)->minimumWidth();
}

bool PTSplitViewController::shouldAdjustSizeOfSubview(int index) const
{
    const QWidget* column = view_->widget(index);
    return column && column->sizePolicy().horizontalStretch() > 0;
}

bool PTSplitViewController::isColumnHidden(int index) const
{
    QWidget* column = view_->widget(index);
    return column && !column->isVisibleTo(view_);
}

void PTSplitViewController::setColumnHidden(int index, bool hidden)
{
    if (!isSideColumn(index) || !view_->widget(index) || isColumnHidden(index) == hidden)
        return;
    // The column leaves at the width it has now and comes back at it; the grid column gives and takes the room.
    save();
    QList<int> sizes = view_->sizes();
    const int room = widths_.at(index) + view_->handleWidth();
    sizes[index] = hidden ? 0 : widths_.at(index);
    // The grid grows by the side column's width plus its handle when that column hides, and
    // shrinks by as much when it returns, never below 1.
    sizes[GridColumn] = qMax(sizes.at(GridColumn) + (hidden ? room : -room), 1);
    view_->widget(index)->setHidden(hidden);
    // The column's divider shows or hides now rather than at the next layout pass, so the sizes add up.
    view_->refresh();
    view_->setSizes(sizes);
    save();
}

void PTSplitViewController::save()
{
    if (restoring_)
        return;
    const QList<int> sizes = view_->sizes();
    // On the first save, or after the column count changes, widths_ starts from the current sizes.
    if (widths_.size() != sizes.size())
        widths_ = sizes;
    QVariantList columns;
    for (int i = 0; i < sizes.size(); ++i) {
        const bool hidden = isColumnHidden(i);
        // A hidden column reports a size of 0, so its remembered width is kept and saved instead.
        if (!hidden)
            widths_[i] = sizes.at(i);
        columns.append(QVariantMap{{WidthKey, widths_.at(i)}, {HiddenKey, hidden}});
    }
    pt::Defaults::standard().set(AutosaveKey, columns);
}

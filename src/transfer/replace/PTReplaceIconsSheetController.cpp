/*
 * Runs the replacement of item files while each item keeps its place and data. Several items get a
 * sheet whose rows are built only while in view; what a row chose lives in `choices_` and comes
 * back when the row scrolls in again. One item skips the sheet for an open panel. `performReplace`
 * imports the chosen files into a temporary set, `importFinished` moves each new file under its
 * old item and drops the temporary objects, and `replacementsSaved` and `finish` report the
 * outcome. `finish` closes the progress sheet after two timed steps and runs the completion once.
 */
#include "transfer/replace/PTReplaceIconsSheetController.h"

#include "browser/PTBrowserTransfer.h"
#include "browser/cache/PTImageCache.h"
#include "foundation/StringAdditions.h"
#include "library/ImportNaming.h"
#include "library/controllers/PTStoredFileMove.h"
#include "library/controllers/PTTagController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTImportJournal.h"
#include "library/upkeep/PTLibraryShell.h"
#include "library/upkeep/PTProgressSheet.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/SheetHost.h"
#include "transfer/import/PTCorruptImagesSheetController.h"
#include "transfer/import/PTPasteBoard.h"
#include "transfer/replace/PTReplaceIconTableView.h"
#include "transfer/replace/PTReplaceIconTableViewCellController.h"
#include "transfer/replace/PTReplaceIconTableViewRowView.h"
#include "ui/controls/PTSheetButton.h"
#include "ui/controls/PTTitleLabel.h"
#include "ui/sheets/PTSheetView.h"
#include "ui/sheets/PTSheetViewTitleBackgroundView.h"
#include "ui/sheets/PTSheetViewTitleBarController.h"
#include "ui/theme/PTStyles.h"
#include "ui/theme/PTThemeController.h"
#include "ui/views/PTPanelSeparator.h"
#include "ui/views/PTSheet.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int SheetWidth = 560;
constexpr int SubtitleInset = 20;
const QString ChosenTwiceReason = QStringLiteral("chosen for another icon as well");
const QString NotSavedReason = QStringLiteral("the replacement could not be saved");

} // namespace

// With no items the completion runs at once with an empty list and no controller is made.
// Otherwise the controller deletes itself later, after its completion has run.
void PTReplaceIconsSheetController::presentForItems(const QVector<PTItem*>& items, QWidget* window,
                                                   Completion completion)
{
    if (items.isEmpty()) {
        if (completion)
            completion({});
        return;
    }
    auto* controller = new PTReplaceIconsSheetController(items);
    controller->setCompletionHandler([controller, completion](const QVector<PTItem*>& replaced) {
        if (completion)
            completion(replaced);
        controller->deleteLater();
    });
    controller->presentSheetFromWindow(window);
}

// For example, 0 gives "Select Icons", 1 gives "Replace Icon" and 3 gives "Replace 3 Icons".
// Negative counts are treated like zero.
QString PTReplaceIconsSheetController::replaceButtonLabelForCount(int count)
{
    if (count <= 0)
        return QStringLiteral("Select Icons");
    if (count == 1)
        return QStringLiteral("Replace Icon");
    return QStringLiteral("Replace %1 Icons").arg(count);
}

// Six rows or fewer show at full height with no scrolling. From seven rows on, the height is fixed
// at 5.5 × RowHeight, truncated to an int. The half row hints that the list scrolls.
int PTReplaceIconsSheetController::listHeightForRowCount(int count)
{
    const int rowHeight = PTReplaceIconTableViewCellController::RowHeight;
    return count > MaximumUnscrolledRows ? int(ScrolledRows * rowHeight) : count * rowHeight;
}

PTReplaceIconsSheetController::PTReplaceIconsSheetController(const QVector<PTItem*>& items, QObject* parent)
    : QObject(parent)
{
    // Each name's key is made once, not in every comparison: a selection may hold a whole library.
    std::vector<std::pair<QByteArray, PTItem*>> keyed;
    // `stable_sort` keeps the callers' order among items whose keys are equal.
    keyed.reserve(size_t(items.size()));
    for (PTItem* item : items)
        keyed.emplace_back(stringAdditions::cStringComparisonKey(item->name()), item);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    items_.reserve(items.size());
    for (const auto& [key, item] : keyed)
        items_ << item;
    // One item needs no sheet: its lone cell is made directly so `presentSheetFromWindow` can set
    // its file through `cellForRow(0)`.
    if (items_.size() == 1)
        makeCell(0);
    else
        buildSheet();
}

PTReplaceIconsSheetController::~PTReplaceIconsSheetController()
{
    // `sheet_` is a QPointer, so a sheet already destroyed elsewhere is skipped. The host session
    // is ended before the widget is deleted.
    if (sheet_) {
        pt::SheetHost::end(sheet_, 0);
        delete sheet_;
    }
}

void PTReplaceIconsSheetController::buildSheet()
{
    sheet_ = new PTSheet;
    sheet_->setAccessibleName(Title);
    auto* sheetView = new PTSheetView;
    auto* windowLayout = new QVBoxLayout(sheet_);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSizeConstraint(QLayout::SetFixedSize);
    windowLayout->addWidget(sheetView);
    sheetView->setFixedWidth(SheetWidth);
    auto* main = new QVBoxLayout(sheetView);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    titleBar_ = new PTSheetViewTitleBarController(this);
    titleBar_->setTitle(Title);
    titleBar_->setSubTitle(SubTitle);
    // The subtitle is two lines long: the band takes the height the wrapped text needs.
    QLabel* subtitle = titleBar_->subtitleField();
    subtitle->setWordWrap(true);
    const int textWidth = SheetWidth - 2 * SubtitleInset;
    // The label is given its wrapped height at the text width first, so the title bar's relayout
    // below measures two lines. The height is then frozen so the sheet's fixed-size layout cannot
    // shrink it.
    subtitle->resize(textWidth, subtitle->heightForWidth(textWidth));
    titleBar_->view()->resize(SheetWidth, titleBar_->view()->height());
    titleBar_->view()->relayoutAndPropagateFrameChange();
    titleBar_->view()->setFixedHeight(titleBar_->view()->height());
    main->addWidget(titleBar_->view());
    auto* titleSeparator = new PTPanelSeparator;
    titleSeparator->setSoften(true);
    titleSeparator->setIsTitleBar(true);
    main->addWidget(titleSeparator);

    // The table asks for a row's view as it scrolls in and hands the row back as it scrolls out.
    // Cells therefore exist only for visible rows.
    table_ = new PTReplaceIconTableView(
        PTReplaceIconTableViewCellController::RowHeight, [this](qsizetype row) { return makeCell(row)->view(); },
        [this](qsizetype row) { releaseCell(row); });
    table_->setAccessibleName(QStringLiteral("Icons"));
    table_->setFrameShape(QFrame::NoFrame);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->viewport()->setAutoFillBackground(true);
    table_->setFixedHeight(listHeightForRowCount(int(items_.size())));
    main->addWidget(table_);
    auto* buttonsSeparator = new PTPanelSeparator;
    buttonsSeparator->setSoften(true);
    main->addWidget(buttonsSeparator);

    auto* buttons = new QWidget;
    buttons->setAccessibleName(QStringLiteral("Buttons"));
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(20, 10, 20, 14);
    buttonLayout->addStretch();
    cancelButton_ = new PTSheetCloseButton(QStringLiteral("Cancel"));
    cancelButton_->setAccessibleName(QStringLiteral("Cancel"));
    // The button starts at a count of zero, so it reads "Select Icons" and stays disabled until a
    // row has an enabled file.
    replaceButton_ = new PTSheetAcceptButton(replaceButtonLabelForCount(0));
    replaceButton_->setAccessibleName(QStringLiteral("Replace"));
    replaceButton_->setEnabled(false);
    buttonLayout->addWidget(cancelButton_);
    buttonLayout->addWidget(replaceButton_);
    main->addWidget(buttons);
    new QShortcut(QKeySequence(Qt::Key_Escape), sheet_, [this] { cancel(); });
    connect(cancelButton_, &QPushButton::clicked, this, &PTReplaceIconsSheetController::cancel);
    connect(replaceButton_, &QPushButton::clicked, this, &PTReplaceIconsSheetController::performReplace);

    // The table background is set now and again whenever the appearance changes.
    appearanceObserver_ = PTAppearanceObserver(this, &PTReplaceIconsSheetController::updateTableBackground);
    updateTableBackground();
    table_->reloadData(items_.size());
    // The list has the keys, to scroll with them.
    table_->setFocus();
}

PTReplaceIconTableViewCellController* PTReplaceIconsSheetController::cellForRow(qsizetype row) const
{
    const auto cell = cells_.find(row);
    return cell == cells_.end() ? nullptr : cell->second;
}

PTReplaceIconTableViewCellController* PTReplaceIconsSheetController::makeCell(qsizetype row)
{
    auto* cell = new PTReplaceIconTableViewCellController(items_[row], this);
    cell->view()->setRowIndex(row);
    cell->view()->setShouldDrawSeparator(row + 1 < items_.size());
    // The stored choice is given back before the signals below are connected, so restoring a row
    // does not record it a second time.
    if (const auto chosen = choices_.find(row); chosen != choices_.end()) {
        // The well hands the file back as chosen, which ticks the row; a row the user had unticked stays so.
        cell->setReplacementURL(chosen->second.replacementURL);
        if (!chosen->second.enabled)
            cell->setEnabled(false);
    }
    cell->updateAppearance();
    // Both a tick change and a file change rerecord the row's whole state.
    const auto record = [this, row, cell] { recordChoice(row, cell); };
    connect(cell, &PTReplaceIconTableViewCellController::enabledChanged, this, record);
    connect(cell, &PTReplaceIconTableViewCellController::replacementURLChanged, this, record);
    cells_[row] = cell;
    return cell;
}

void PTReplaceIconsSheetController::releaseCell(qsizetype row)
{
    const auto cell = cells_.find(row);
    if (cell == cells_.end())
        return;
    // The cell is disconnected right away, so a cell waiting for deletion can no longer change
    // `choices_`. The row's choice itself stays recorded.
    cell->second->disconnect(this);
    // Later: the row may be the one whose event is being handled.
    cell->second->deleteLater();
    cells_.erase(cell);
}

void PTReplaceIconsSheetController::recordChoice(qsizetype row, const PTReplaceIconTableViewCellController* cell)
{
    // The row's old contribution is taken out first and its new one added after, so `enabledRows_`
    // stays equal to the number of enabled entries. For example, with three enabled rows,
    // unticking one gives 3 − 1 + 0 = 2. A row whose file is cleared leaves `choices_` altogether.
    const auto was = choices_.find(row);
    if (was != choices_.end()) {
        enabledRows_ -= was->second.enabled;
        choices_.erase(was);
    }
    if (!cell->replacementURL().isEmpty()) {
        choices_[row] = {cell->replacementURL(), cell->enabled()};
        enabledRows_ += cell->enabled();
    }
    // With one item there is no button, so only the record is kept.
    if (replaceButton_)
        updateReplaceButton();
}

void PTReplaceIconsSheetController::updateTableBackground()
{
    QPalette palette = table_->viewport()->palette();
    palette.setColor(table_->viewport()->backgroundRole(),
                     PTThemeIsAppearance(0) ? PTStyles::sidebarBackgroundColor() : QColor(0xFA, 0xFA, 0xFA));
    table_->viewport()->setPalette(palette);
}

void PTReplaceIconsSheetController::updateReplaceButton()
{
    replaceButton_->setText(replaceButtonLabelForCount(int(enabledRows_)));
    // Once a replacement has started, the button stays disabled whatever the count.
    replaceButton_->setEnabled(enabledRows_ > 0 && !performed_);
}

void PTReplaceIconsSheetController::presentSheetFromWindow(QWidget* window)
{
    parentWindow_ = window;
    // With several items the sheet is attached to the window, or shown on its own when there is no
    // window.
    if (items_.size() != 1) {
        if (window)
            pt::SheetHost::begin(window, sheet_);
        else
            sheet_->show();
        return;
    }
    const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed();
    PTLibraryShell::PanelRequest request;
    request.title = QStringLiteral("Replace Icon");
    request.prompt = PanelPrompt;
    request.allowedExtensions = PTImportExtensions();
    // In the panel, folders can be browsed into unless they are packages. Files are listed only
    // when the import options would accept them.
    request.shouldShowFilename = [](const QString& path) {
        const QFileInfo info(path);
        return info.isDir() ? !PTImportIsPackage(path) : PTImportPathIsAccepted(path, ImportOptions);
    };
    // Without an installed shell the path is empty, which counts as a cancel and completes with no
    // items.
    const QString path = shell ? shell->runOpenPanel(request) : QString();
    if (path.isEmpty()) {
        cancel();
        return;
    }
    cellForRow(0)->setReplacementURL(QUrl::fromLocalFile(path));
    performReplace();
}

void PTReplaceIconsSheetController::cancel()
{
    if (sheet_) {
        pt::SheetHost::end(sheet_, 0);
        sheet_->hide();
    }
    // `std::exchange` empties the completion before calling it, so it runs at most once. After a
    // replacement has started, cancel only closes the sheet; `finish` reports the items instead.
    if (!performed_ && completion_)
        std::exchange(completion_, {})({});
}

void PTReplaceIconsSheetController::performReplace()
{
    if (performed_)
        return;
    QStringList paths;
    QSet<QString> taken;
    // `choices_` is a std::map, so rows are visited in row order. When two rows chose the same
    // file, the lower row gets it and each later row is listed as an issue.
    for (const auto& [row, choice] : choices_) {
        if (!choice.enabled)
            continue;
        const QString path = choice.replacementURL.toLocalFile();
        // One imported file can go under one item only.
        if (taken.contains(path)) {
            issues_.append({path, ChosenTwiceReason});
            continue;
        }
        taken.insert(path);
        paths << path;
        pending_.append({path, items_[row]->objectID()});
    }
    // When nothing is pending, nothing is marked as performed, and the sheet stays usable.
    if (pending_.isEmpty())
        return;
    performed_ = true;
    // A quit asked meanwhile waits until the replacement is stored, or has failed.
    hold_.emplace();
    if (replaceButton_) {
        replaceButton_->setEnabled(false);
        cancelButton_->setEnabled(false);
    }
    progress_ = PTLibraryShell::presentSheet(ProgressTitle);

    // When no library is open, nothing is imported. The sheet still goes through `finish`, so the
    // progress sheet closes and the completion runs.
    pt::store::ObjectContext* context = PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr;
    if (!context) {
        finish({});
        return;
    }
    PTCollection* set = PTCollection::insert(*context);
    PTSetNewObjectDefaults(set);
    // The folder is kept now because the set is deleted before that folder can be removed.
    temporaryFolder_ = set->formattedDirectory();
    const std::shared_ptr<PTImporter2> importer = PTImporter2::create(set, paths, ImportOptions);
    importer->setTargetIsTemporary();
    temporarySet_ = set->objectID();
    const QPointer<PTReplaceIconsSheetController> guard(this);
    // The handler holds only a weak reference to the importer. If either the importer or this
    // controller is gone when it fires, the result is dropped.
    importer->setCompletionHandler([guard, weak = std::weak_ptr<PTImporter2>(importer)](const PTImporter2::Result& result) {
        if (const std::shared_ptr<PTImporter2> importer = weak.lock(); guard && importer)
            guard->importFinished(importer, result);
    });
    importer->begin();
}

void PTReplaceIconsSheetController::importFinished(const std::shared_ptr<PTImporter2>& importer,
                                                   const PTImporter2::Result& result)
{
    // The library may have been closed while the files were read.
    if (!PTHasManagedObjectContext()) {
        // The pending files are then reported as nothing replaced.
        finish({});
        return;
    }
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    QStringList rejected;
    // Rejected files are already listed in the issues, so their pending entries are skipped below
    // without a second entry.
    for (const PTImporter2::Rejected& file : result.rejected)
        rejected << file.path;
    issues_.append(result.rejected);

    PTStoredFileMove move;
    QVector<std::pair<QString, pt::store::ObjectID>> replaced;
    for (const auto& [path, id] : std::as_const(pending_)) {
        if (rejected.contains(path))
            continue;
        PTItem* oldItem = PTItem::from(context->existingObjectWithID(id));
        PTItem* newItem = importer->importedItemForPathURL(path);
        if (!newItem) {
            // A font becomes one item per glyph, none of them the file's own.
            issues_.append({path, PTCorruptImagesSheetController::NoIconReason});
            continue;
        }
        // An old item deleted during the import is skipped without an issue, and its new file goes
        // with the temporary set.
        if (!oldItem)
            continue;
        if (const std::optional<QString> error = replaceItem(oldItem, newItem, move, result.journal.get())) {
            issues_.append({path, *error});
            continue;
        }
        replaced.append({path, id});
        // The cached image of the old item would otherwise show the previous file.
        PTImageCache::sharedCache().purgeImageForObjectID(id);
    }

    // The temporary set goes with every item the import made in it, and its folder with what was not moved out.
    if (PTCollection* set = PTCollection::from(context->existingObjectWithID(temporarySet_))) {
        for (PTItem* item : set->items()) {
            item->setCollection(nullptr);
            context->deleteObject(item);
        }
        context->deleteObject(set);
    }
    // The temporary folder goes only once the store no longer names its set.
    move.removeOnceStored(temporaryFolder_);
    // Until the replacements are stored, the import's journal stays: a launch after a kill removes the temporary
    // set and the files linked under items that do not name them yet.
    move.save([guard = QPointer<PTReplaceIconsSheetController>(this), replaced, journal = result.journal](bool stored) {
        if (stored && journal)
            journal->finish();
        if (guard)
            guard->replacementsSaved(stored, replaced);
    });
    PTPasteBoard::purgeAndNotify();
}

// Every replaced path becomes either a reported item or an issue, depending on `stored`.
void PTReplaceIconsSheetController::replacementsSaved(bool stored,
                                                      const QVector<std::pair<QString, pt::store::ObjectID>>& replaced)
{
    QVector<pt::store::ObjectID> items;
    for (const auto& [path, id] : replaced) {
        if (stored)
            items << id;
        else
            issues_.append({path, NotSavedReason});
    }
    if (!issues_.isEmpty()) {
        PTCorruptImagesSheetController sheet(issues_);
        // The issues sheet goes on the replace sheet when there is one, and on the caller's window
        // with one item.
        sheet.presentSheetFromWindow(sheet_ ? sheet_.data() : parentWindow_.data());
    }
    finish(items);
}

void PTReplaceIconsSheetController::finish(const QVector<pt::store::ObjectID>& replaced)
{
    // A quit may proceed as soon as the work is done; the steps below only change what is shown.
    hold_.reset();
    const QPointer<PTReplaceIconsSheetController> guard(this);
    // The two delays each last `CompleteLingerSeconds`: first the progress title becomes
    // "Replacement Complete", then the progress sheet ends. The guard stops either step if the
    // controller is gone.
    pt::dispatchAfter(CompleteLingerSeconds, pt::DispatchQueue::main(), [guard, replaced] {
        if (!guard)
            return;
        if (guard->progress_)
            guard->progress_->setTitle(CompleteTitle);
        pt::dispatchAfter(CompleteLingerSeconds, pt::DispatchQueue::main(), [guard, replaced] {
            if (!guard)
                return;
            if (guard->progress_)
                std::exchange(guard->progress_, nullptr)->endSession();
            // `performed_` is already set here, so `cancel` only closes the sheet and leaves the
            // completion to the lines below.
            guard->cancel();
            QVector<PTItem*> items;
            pt::store::ObjectContext* context = PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr;
            // IDs are turned back into items only now, so items deleted or a library closed during
            // the delays are left out.
            for (const pt::store::ObjectID& id : replaced) {
                if (PTItem* item = context ? PTItem::from(context->existingObjectWithID(id)) : nullptr)
                    items << item;
            }
            if (!items.isEmpty())
                postNotification(items);
            if (guard->completion_)
                std::exchange(guard->completion_, {})(items);
        });
    });
}

void PTReplaceIconsSheetController::postNotification(const QVector<PTItem*>& items)
{
    QVariantList list;
    // Items travel as ManagedObject pointers under ReplacedItemsKey.
    for (PTItem* item : items)
        list.append(QVariant::fromValue<pt::store::ManagedObject*>(item));
    pt::NotificationCenter::defaultCenter().post(PTBrowserTransfer::ItemsWereReplacedNotification, nullptr,
                                                 {{PTBrowserTransfer::ReplacedItemsKey, list}});
}

std::optional<QString> PTReplaceIconsSheetController::replaceItem(PTItem* oldItem, PTItem* newItem,
                                                                  PTStoredFileMove& move, PTImportJournal* journal)
{
    PTCollection* set = oldItem->collection();
    const QString folder = set ? set->formattedDirectory() : QString();
    const QString source = newItem->fileURL().toLocalFile();
    // An old item with no set, or a new item with no file, gets this message and nothing changes.
    if (folder.isEmpty() || source.isEmpty())
        return QStringLiteral("the icon to replace belongs to no set");
    const QString oldFile = oldItem->fileURL().toLocalFile();
    // The file name is made unique in the old item's set folder, so it cannot land on an existing
    // file, including the old one.
    const QString name = PTSafeUniqueFileName(newItem->newFileName(), folder);
    // The name is journaled before the link is made. A kill between the two steps therefore still
    // finds the file to remove.
    if (journal)
        journal->recordFile(QDir(folder).filePath(name));
    // The new file is in place before the old one goes, so a failure leaves the icon as it was. It is linked, not
    // moved: until the save, the stored temporary item names it in the temporary folder, and a kill must find it
    // there.
    if (!PTStoredFileMove::placeInto(source, folder, name, PTStoredFileMove::Placement::Link))
        return QStringLiteral("could not be moved into the set");
    // The restore closure captures the old item's file fields and tags now, before they are
    // overwritten below. A failed save can then put them back and purge the cached image.
    PTStoredFileMove::Restore restore = [values = PTStoredFileMove::fileValues(oldItem),
                                         tags = oldItem->tagsString()](PTItem* item) {
        values(item);
        item->setTagsString(tags);
        PTImageCache::sharedCache().purgeImageForObjectID(item->objectID());
    };
    oldItem->setNewFileName(name);
    oldItem->setType(newItem->type());
    oldItem->setDate(newItem->date());
    oldItem->setUnicode(newItem->unicode());
    oldItem->setWidth(newItem->width());
    oldItem->setHeight(newItem->height());
    PTTagController::applyTagsStringArray(newItem->tagComponents().values(), {oldItem}, false);
    // The old file's removal, or the restore closure, waits for the outcome of the save.
    move.replaceOnceStored(oldItem, oldFile, std::move(restore));
    return std::nullopt;
}

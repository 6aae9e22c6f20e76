#include "transfer/PTIconTransfer.h"

#include "library/entities/PTItem.h"
#include "library/upkeep/PTLibraryShell.h"
#include "platform/runtime/Logging.h"
#include "platform/ui/XcbClipboardData.h"
#include "platform/ui/XcbDragData.h"
#include "transfer/copy/PTItemCopyProvider.h"
#include "transfer/export/PTExportPresetController.h"
#include "transfer/export/PTExportSheetController.h"
#include "transfer/import/PTAddIconsSheetPresenter.h"
#include "transfer/import/PTFileOpenHandler.h"
#include "transfer/pasteboard/PTDraggingManager.h"
#include "transfer/pasteboard/PTPasteboardItemProvider.h"
#include "transfer/pasteboard/PTPasteboardMimeData.h"
#include "transfer/replace/PTReplaceIconsSheetController.h"
#include "ui/PTMainWindow.h"

#include <QApplication>
#include <QLocale>
#include <QMenu>

#include <memory>
#include <optional>

namespace {

QList<PTExporter::Item> exporterItems(const QVector<PTItem*>& items)
{
    return PTExporter::itemsFrom(QList<PTItem*>(items.begin(), items.end()));
}

void presentSheet(const QVector<PTItem*>& items, const std::optional<PTExportOutputOptionSet>& set, QWidget* parent)
{
    // The sheet lets itself go once it has ended.
    auto* sheet = new PTExportSheetController(exporterItems(items), set);
    sheet->presentSheetFromWindow(parent, [sheet] { sheet->deleteLater(); });
}

void presentUndelivered(pt::XcbDragData::Outcome outcome, qsizetype missing)
{
    const auto shell = PTLibraryShell::installed();
    if (!shell)
        return;
    const PTIconTransfer::UndeliveredAlert alert = PTIconTransfer::undeliveredAlert(outcome, missing);
    shell->presentAlert(alert.message, alert.informativeText);
}

PTExportOutputOptionSet setOf(const PTExportOutputOption& option)
{
    PTExportOutputOptionSet set;
    set.addOutputOption(option);
    return set;
}

} // namespace

PTIconTransfer::UndeliveredAlert PTIconTransfer::undeliveredAlert(pt::XcbDragData::Outcome outcome, qsizetype missing)
{
    // A receiver that has the list and has not answered may yet take the icons: saying they were not delivered was
    // then belied by the files arriving once it went on.
    if (outcome == pt::XcbDragData::Outcome::Unanswered)
        return {QStringLiteral("The application the icons were dropped on has not answered."),
                QStringLiteral("It has been given the icons' files and may still take them when it responds. Look "
                               "there before you drop them again.")};
    const QString why =
        missing > 0
            ? QStringLiteral("%1 of the icons' files could not be made or found, so none were given to the application "
                             "they were dropped on.")
                  .arg(QLocale().toString(missing))
            : QStringLiteral("The application they were dropped on did not take them. Try the drop again.");
    return {QStringLiteral("The icons were not delivered."), why};
}

bool PTIconTransfer::handlesURLs(const QList<QUrl>& urls)
{
    return PTFileOpenHandler::sharedController().handlesURLs(urls);
}

void PTIconTransfer::queueItems(const QList<QUrl>& urls)
{
    PTFileOpenHandler::sharedController().queueItems(urls);
}

QMimeData* PTIconTransfer::mimeDataForItems(const QVector<PTItem*>& items, const QVector<Rendering>& renderings,
                                            Use use)
{
    const QVector<Rendering> each = renderings.isEmpty() ? QVector<Rendering>{Rendering{}} : renderings;
    QVector<pt::store::ObjectID> ids;
    ids.reserve(items.size());
    for (PTItem* item : items)
        ids.append(item->objectID());
    const auto make = [each](PTItem* item, PTPasteboardMimeData::Providers& providers) {
        for (const Rendering& rendering : each) {
            auto provider = std::make_unique<PTPasteboardItemProvider>(item);
            provider->color = rendering.color;
            provider->size = rendering.size;
            provider->useInternalRenderer = rendering.internalRenderer;
            provider->outputFormat = rendering.format;
            provider->sizeFormat = rendering.sizeFormat;
            provider->replacementColors = rendering.replacementColors;
            if (rendering.appendSizeSuffix)
                provider->exportOptionHandler = [](PTExportOutputOption& option) {
                    option.setAutoAppendProposedSizeSuffix(true);
                };
            providers.push_back(std::move(provider));
        }
    };
    auto* data = new PTPasteboardMimeData(ids, make, use == Use::Clipboard);
    if (use == Use::Drag) {
        // A receiver's ask for the files waits for the list rather than have the window build it there and then.
        data->readOnLaterTurns([] {
            qCDebug(lcTransfer) << "drag: the file list is built, or cannot be";
            pt::XcbDragData::ready();
        });
        // A list with files missing is refused whole: the receiver would copy some of the icons without a word
        // about the others. What was exported for it stays where it is.
        const auto missing = std::make_shared<qsizetype>(0);
        pt::XcbDragData::serve(
            data, [missing](pt::XcbDragData::Outcome outcome) { presentUndelivered(outcome, *missing); },
            [data, missing](const QString& type) {
                if (type == PTPasteboardItemProvider::FileURLType && (*missing = data->missingFiles()) > 0)
                    return pt::XcbDragData::Readiness::Refused;
                return data->isReadyFor(type) ? pt::XcbDragData::Readiness::Ready : pt::XcbDragData::Readiness::Pending;
            });
        return data;
    }
    // A paste's ask for the files waits while the list is built on later turns (the window answering meanwhile)
    // rather than have the window build it inside its answer, past the paste's patience. A list left without a
    // file, every icon or its file gone since the copy, is refused.
    data->onListed([] { pt::XcbClipboardData::ready(); });
    pt::XcbClipboardData::serve(data, [data](const QString& type) {
        if (!data->isReadyFor(type))
            return pt::SelectionReadiness::Pending;
        return PTPasteboardMimeData::isFileType(type) && !data->offersFiles() ? pt::SelectionReadiness::Refused
                                                                              : pt::SelectionReadiness::Ready;
    });
    return data;
}

bool PTIconTransfer::addCopyFormatEntries(QMenu* menu, const ItemsSource& items)
{
    const QVector<const PTItemCopyProvider*> entries = PTItemCopyProvider::menuItemsForItems(items());
    for (const PTItemCopyProvider* provider : entries) {
        if (!provider) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(provider->title());
        QObject::connect(action, &QAction::triggered, menu, [provider, items] { provider->copy(items()); });
    }
    return !entries.isEmpty();
}

void PTIconTransfer::addPresetEntries(QMenu* menu, const ItemsSource& items)
{
    const QMenu* presets = PTExportPresetController::sharedController().presetMenu(
        menu, [items](const PTExportOutputOptionSet& set) {
            PTExportSheetController::performExportOfItems(exporterItems(items()), set, {}, {});
        });
    // The actions stay the preset menu's (a hidden child of this one); they only show here.
    menu->addActions(presets->actions());
}

void PTIconTransfer::presentExportSheet(const QVector<PTItem*>& items, int exportFormat)
{
    std::optional<PTExportOutputOptionSet> set;
    if (exportFormat >= 0) {
        PTExportOutputOption option;
        option.format = exportFormat;
        set = setOf(option);
    }
    presentSheet(items, set, PTMainWindow());
}

void PTIconTransfer::presentExportSheet(const QVector<PTItem*>& items, const ExportOutput& output, QWidget* parent)
{
    PTExportOutputOption option;
    option.sizeFormat = output.sizeText;
    option.fillColor = output.fillColor;
    presentSheet(items, setOf(option), parent ? parent->window() : PTMainWindow());
}

void PTIconTransfer::presentReplaceSheet(const QVector<PTItem*>& items,
                                         std::function<void(const QVector<PTItem*>& replaced)> completion)
{
    PTReplaceIconsSheetController::presentForItems(items, PTMainWindow(), std::move(completion));
}

void PTIconTransfer::presentAddIconsSheet(const QList<QUrl>& urls, PTCollection* target)
{
    PTAddIconsSheetPresenter().presentImport(urls, target, {}, {});
}

void PTIconTransfer::beginDrag(const QPointF& point, QWidget* source)
{
    PTDraggingManager& manager = PTDraggingManager::sharedManager();
    manager.begin(point);
    // The drag runs its own event loop, in which only a timer sees the pointer.
    if (PTDraggingManager::canFollowPointer())
        manager.followPointer(source);
}

void PTIconTransfer::moveDrag(const QPointF& point, QWidget* source)
{
    PTDraggingManager::sharedManager().move(point, source, QApplication::queryKeyboardModifiers());
}

void PTIconTransfer::endDrag(Qt::DropAction action, bool droppedHere)
{
    PTDraggingManager::sharedManager().end(action != Qt::IgnoreAction, droppedHere);
}

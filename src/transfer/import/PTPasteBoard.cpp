/*
 * Filters dropped or chosen paths down to what the import takes, and runs PTImporter2 imports of
 * them under a progress sheet. importIcons and refuseIcons both build an importer from local paths
 * and pass it to run. run opens the sheet, installs a completion handler and starts the import;
 * refuseIcons first marks its importer refused, with no target. On completion the handler
 * refreshes the set and group controllers and shows an issues sheet for rejected files. It then
 * shows the finished title briefly before closing the sheet and calling the caller's completion.
 */
#include "transfer/import/PTPasteBoard.h"

#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTLibraryShell.h"
#include "platform/runtime/DispatchQueue.h"
#include "transfer/import/PTCorruptImagesSheetController.h"
#include "transfer/import/PTImporter2.h"

#include <QFileInfo>
#include <QPointer>

namespace {

QStringList localPaths(const QList<QUrl>& urls)
{
    QStringList paths;
    // A URL that is not a local file gives an empty string here; nothing is filtered out.
    for (const QUrl& url : urls)
        paths << url.toLocalFile();
    return paths;
}

// Begins the import under a progress sheet on the window and lists the files it could not read afterwards.
void run(const std::shared_ptr<PTImporter2>& importer, QWidget* window, std::function<void()> completion)
{
    const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed();
    // Without an installed shell there is no sheet, and every later sheet step is skipped while
    // the import still runs.
    std::shared_ptr<PTProgressSheet> sheet = shell ? shell->makeProgressSheet(PTPasteBoard::ImportingTitle) : nullptr;
    if (sheet)
        sheet->beginSession();
    // The window the issues go on may have closed while the import ran.
    importer->setCompletionHandler([sheet, window = QPointer(window), completion](const PTImporter2::Result& result) {
        // The window shows what came in before the issues sheet goes over it, and while it stays.
        PTPasteBoard::purgeAndNotify();
        if (!result.rejected.isEmpty()) {
            PTCorruptImagesSheetController issues(result.rejected);
            issues.presentSheetFromWindow(window);
        }
        // Posted to the main queue, so the title change and the timed close come after the handler
        // returns.
        pt::DispatchQueue::main().async([sheet, completion] {
            if (sheet)
                sheet->setTitle(PTPasteBoard::ImportCompleteTitle);
            // With CompleteLingerSeconds at 1.0, the sheet shows the finished title for one second
            // before it ends and the completion runs.
            pt::dispatchAfter(PTPasteBoard::CompleteLingerSeconds, pt::DispatchQueue::main(), [sheet, completion] {
                if (sheet)
                    sheet->endSession();
                if (completion)
                    completion();
            });
        });
    });
    importer->begin();
}

} // namespace

QStringList PTPasteBoard::validateURLStrings(const QStringList& paths, PTImportOptions options) const
{
    QStringList kept;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A plain folder of images passes, a package folder is dropped, and a file is kept or
        // dropped by the options.
        if (info.isDir() ? !PTImportIsPackage(path) : PTImportPathIsAccepted(path, options))
            kept << path;
    }
    return kept;
}

std::optional<QString> PTPasteBoard::invalidIconReason(int file, qint64 size, const QString& path, qint64 itemType) const
{
    return PTImporter2::invalidReason(file, size, path, PTImporter2::fileTypeForItemType(itemType));
}

QList<QUrl> PTPasteBoard::urlsForPathStrings(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths) {
        const QUrl url(path);
        urls << (url.scheme().isEmpty() || path.startsWith(u'/') ? QUrl::fromLocalFile(path) : url);
    }
    return urls;
}

void PTPasteBoard::importIcons(const QList<QUrl>& urls, PTImportOptions options, pt::store::ManagedObject* target,
                               QWidget* window, std::function<void()> completion)
{
    run(PTImporter2::create(target, localPaths(urls), options), window, std::move(completion));
}

void PTPasteBoard::refuseIcons(const QList<QUrl>& urls, PTImportOptions options, const pt::Error& error,
                               QWidget* window, std::function<void()> completion)
{
    const std::shared_ptr<PTImporter2> importer = PTImporter2::create(nullptr, localPaths(urls), options);
    importer->refuse(error);
    run(importer, window, std::move(completion));
}

void PTPasteBoard::purgeAndNotify()
{
    PTCollectionController::sharedController().purge();
    PTGroupController::sharedController().purge();
    // Pending changes are processed only when a main context exists, and before observers are
    // told, so they read the updated state.
    if (PTHasManagedObjectContext())
        PTMainManagedObjectContext()->processPendingChanges();
    PTCollectionController::sharedController().notifyObserversOfDidChange();
}

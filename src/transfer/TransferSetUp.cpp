/*
 * Wires the transfer layer into the application's life cycle. registerAll puts concrete
 * implementations behind the static seams: validation, replacement import, the opened-items sink,
 * the add-icons presenter, starter-set downloads and browser transfer. It also registers the
 * file-open operations and the copy formats. The other two functions run when launching ends and
 * before quit.
 */
#include "transfer/TransferSetUp.h"

#include "library/upkeep/PTImportValidation.h"
#include "library/upkeep/PTInterruptedImports.h"
#include "transfer/PTDownloadController.h"
#include "transfer/PTIconTransfer.h"
#include "transfer/PTStarterSetDownloader.h"
#include "transfer/copy/PTItemCopyProvider.h"
#include "transfer/import/PTAddIconsSheetPresenter.h"
#include "transfer/import/PTFileOpenHandler.h"
#include "transfer/import/PTFileOpenSink.h"
#include "transfer/import/PTPasteBoard.h"
#include "transfer/replace/PTReplacementImporter.h"

namespace TransferSetUp {

// The download controller registers on the same shared handler instance as the file-open
// operations, so both sets go through one handler.
void registerAll()
{
    PTFileOpenHandler& handler = PTFileOpenHandler::sharedController();
    PTFileOpenHandler::registerAll(handler);
    PTDownloadController::registerAll(handler);
    PTImportValidation::install(std::make_shared<PTPasteBoard>());
    PTReplacementImport::install(std::make_shared<PTReplacementImporter>());
    PTOpenedItemsSink::install(std::make_shared<PTFileOpenSink>());
    PTAddIconsPresenter::install(std::make_shared<PTAddIconsSheetPresenter>());
    PTStarterSetDownloads::install(std::make_shared<PTStarterSetDownloader>());
    PTItemCopyProvider::registerAll();
    PTBrowserTransfer::install(std::make_shared<PTIconTransfer>());
}

void applicationDidFinishLaunching()
{
    // Before anything opened at launch is imported: only the journals of imports that did not end are there, and
    // those noted before the welcome window.
    PTInterruptedImports::tidy();
    // Runs only after the tidy above, so the handler never starts on opened files while leftovers
    // of interrupted imports remain.
    PTFileOpenHandler::sharedController().applicationDidFinishLaunching();
}

void tearDown()
{
    // Only the download controller's shared instance is released here; nothing else in the
    // transfer layer is torn down.
    PTDownloadController::sharedController().releaseAtQuit();
}

} // namespace TransferSetUp

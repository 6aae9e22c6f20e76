/*
 * Keeps one add-collection sheet on the main window at a time and routes every import request
 * through it. The shared state lives in one function-local PresentedSheet, reached through
 * presented(), which also adds the quit observer on first use. A request either opens the sheet,
 * joins the open one, or waits with its set held by ID. Joining needs the same requesting
 * application and a sheet that takes the files. When the sheet completes, its handlers get the
 * result, and the waiting requests are presented again in order, each looking its set up afresh.
 */
#include "transfer/import/PTAddIconsSheetPresenter.h"

#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/store/ObjectContext.h"
#include "transfer/import/PTAddCollectionSheetController.h"
#include "ui/PTMainWindow.h"

#include <QPointer>

#include <vector>

namespace {

// A request made while the sheet imported; its set is kept by ID, as it may be gone by the time it is presented.
struct WaitingRequest {
    QList<QUrl> files;
    pt::store::ObjectID preselected;
    QString requestingApplication;
    PTAddIconsPresenter::Finished finished;
};

struct PresentedSheet {
    QPointer<PTAddCollectionSheetController> sheet;
    // The application the sheet names; only its own further requests join the sheet.
    QString requestingApplication;
    std::vector<PTAddIconsPresenter::Finished> finished;
    std::vector<WaitingRequest> waiting;
    pt::ObserverToken quitObserver;
};

// A quit cancels the sheet, unless its import runs, and the requests waiting for it: each is told so.
void cancelAtQuit(PresentedSheet& state)
{
    // Emptied before the cancel, so a completion that runs during it finds no waiting request to
    // present again; each one is answered here with null instead.
    const std::vector<WaitingRequest> waiting = std::exchange(state.waiting, {});
    if (state.sheet)
        state.sheet->cancel();
    for (const WaitingRequest& request : waiting) {
        if (request.finished)
            request.finished(nullptr);
    }
}

PresentedSheet& presented()
{
    static PresentedSheet state;
    if (!state.quitObserver.isActive())
        state.quitObserver = pt::NotificationCenter::defaultCenter().addObserver(
            PTLibraryController::WillTerminateNotification, nullptr,
            [](const pt::Notification&) { cancelAtQuit(presented()); });
    return state;
}

PTCollection* collectionWithID(const pt::store::ObjectID& id)
{
    if (id.isNull() || !PTHasManagedObjectContext())
        return nullptr;
    PTCollection* set = PTCollection::from(PTMainManagedObjectContext()->existingObjectWithID(id));
    // A set deleted since the request was made counts as gone, so the request is presented with no
    // preselection.
    return set && !set->isDeleted() ? set : nullptr;
}

} // namespace

void PTAddIconsSheetPresenter::presentNewCollection(PTCollection* target)
{
    presentImport({}, target, QString(), {});
}

void PTAddIconsSheetPresenter::presentImport(const QList<QUrl>& files, PTCollection* preselected,
                                             const QString& requestingApplication, Finished finished)
{
    // Nothing comes into a library that cannot be written: no sheet, no set made for it.
    if (!PTLibraryAcceptsChanges()) {
        if (finished)
            finished(nullptr);
        return;
    }
    PresentedSheet& state = presented();
    if (state.sheet) {
        // An empty application name matches only an empty name; a joined request's preselection is
        // not carried into the open sheet.
        if (requestingApplication != state.requestingApplication || !state.sheet->joinURLs(files))
            state.waiting.push_back(
                {files, preselected ? preselected->objectID() : pt::store::ObjectID(), requestingApplication,
                 std::move(finished)});
        else if (finished)
            state.finished.push_back(std::move(finished));
        return;
    }
    auto* sheet = new PTAddCollectionSheetController;
    state.sheet = sheet;
    state.requestingApplication = requestingApplication;
    state.finished.clear();
    if (finished)
        state.finished.push_back(std::move(finished));
    if (!requestingApplication.isEmpty())
        sheet->setRequestedApplication(requestingApplication);
    const auto type = preselected ? PTAddCollectionSheetController::PreselectCollection
                                  : PTAddCollectionSheetController::NoPreselection;
    sheet->presentSheetFromWindow(
        PTMainWindow(), type, files, preselected, [sheet](pt::store::ManagedObject* target, bool cancelled) {
            // deleteLater keeps the sheet alive until control returns to the event loop, past this
            // callback.
            sheet->deleteLater();
            PresentedSheet& state = presented();
            // Cleared before anything is presented again; otherwise each waiting request would
            // find this sheet still open and wait once more.
            state.sheet = nullptr;
            const std::vector<Finished> handlers = std::exchange(state.finished, {});
            const std::vector<WaitingRequest> waiting = std::exchange(state.waiting, {});
            for (const Finished& handler : handlers)
                handler(cancelled ? nullptr : target);
            // Example: B and C wait from one application and D from another. B opens a new sheet,
            // C joins it if the sheet takes its files, and D waits again.
            for (const WaitingRequest& request : waiting)
                PTAddIconsSheetPresenter().presentImport(request.files, collectionWithID(request.preselected),
                                                         request.requestingApplication, request.finished);
        });
}

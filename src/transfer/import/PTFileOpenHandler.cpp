/*
 * Turns URLs into operations and runs them one at a time from a deque on the main queue. Classes
 * are kept sorted by rank. operationsForFileURLs offers each URL to every class, gathers URLs into
 * one open operation per class until it is full, and sorts the result by each operation's sort().
 * queueItems queues them with a shared Request that counts how many of the call's operations
 * remain. runNext starts the front one when nothing runs, the handler is not suspended and no
 * modal alert is up. alive_ lets deferred callbacks tell whether the handler still exists.
 */
#include "transfer/import/PTFileOpenHandler.h"
#include "transfer/import/PTFileOpenURLHandlerOperation.h"

#include "foundation/QuotedInput.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PTLibraryShell.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/ui/ModalRunner.h"
#include "transfer/export/PTFileOpenPresetHandlerOperation.h"
#include "transfer/import/PTFileOpenIconHandlerOperation.h"
#include "transfer/import/PTFileOpenLibraryHandlerOperation.h"
#include "transfer/import/PTFileOpenTernHandlerOperation.h"
#include "transfer/import/PTFileOpenURLPreferencesHandlerOperation.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <utility>

// Only the queue is cleared; an operation already running goes on to its done.
PTFileOpenHandler::PTFileOpenHandler()
    : quitObserver_(pt::NotificationCenter::defaultCenter().addObserver(
          PTLibraryController::WillTerminateNotification, nullptr,
          // What waits its turn is not started: each would bring up a sheet of its own for the user to answer.
          [this](const pt::Notification&) { queue_.clear(); }))
{
}

PTFileOpenHandler::~PTFileOpenHandler()
{
    // Reset first, so any deferred callback that still holds a weak copy returns without touching
    // this handler.
    alive_.reset();
}

PTFileOpenHandler& PTFileOpenHandler::sharedController()
{
    static PTFileOpenHandler handler;
    return handler;
}

void PTFileOpenHandler::registerAll(PTFileOpenHandler& handler)
{
    handler.registerOperationClass<PTFileOpenTernHandlerOperation>(QStringLiteral("PTFileOpenTernHandlerOperation"),
                                                                   TernRank);
    handler.registerOperationClass<PTFileOpenURLPreferencesHandlerOperation>(
        QStringLiteral("PTFileOpenURLPreferencesHandlerOperation"), PreferencesRank);
    handler.registerOperationClass<PTFileOpenPresetHandlerOperation>(
        QStringLiteral("PTFileOpenPresetHandlerOperation"), PresetRank);
    handler.registerOperationClass<PTFileOpenIconHandlerOperation>(QStringLiteral("PTFileOpenIconHandlerOperation"),
                                                                   IconRank);
    handler.registerOperationClass<PTFileOpenLibraryHandlerOperation>(
        QStringLiteral("PTFileOpenLibraryHandlerOperation"), LibraryRank);
}

void PTFileOpenHandler::registerOperationClass(OperationClass operationClass)
{
    // upper_bound places the class after every class of equal rank. With ranks 1, 3, 3, 5, a new 3
    // goes in at index 3, so equal ranks keep their registration order.
    const auto before = std::upper_bound(classes_.begin(), classes_.end(), operationClass.rank,
                                         [](int rank, const OperationClass& other) { return rank < other.rank; });
    classes_.insert(before, std::move(operationClass));
}

std::vector<std::unique_ptr<PTFileOpenHandlerOperation>> PTFileOpenHandler::operationsForFileURLs(
    const QList<QUrl>& urls, QList<QUrl>* unaccepted) const
{
    std::vector<std::unique_ptr<PTFileOpenHandlerOperation>> result;
    // The open operation of each class, in the order they were opened.
    std::vector<std::pair<QString, std::unique_ptr<PTFileOpenHandlerOperation>>> open;
    for (const QUrl& url : urls) {
        bool taken = false;
        // There is no break: a URL may be taken by more than one class, and it goes into an
        // operation of each.
        for (const OperationClass& operationClass : classes_) {
            QVariant reading;
            if (!operationClass.handlesURL(url, &reading))
                continue;
            taken = true;
            auto found = std::find_if(open.begin(), open.end(), [&](const auto& entry) { return entry.first == operationClass.name; });
            if (found == open.end())
                found = open.insert(open.end(), {operationClass.name, operationClass.make()});
            found->second->addURL(url, reading);
            // A full operation leaves open at once, and the class's next URL starts a new one.
            // With two-URL operations and three URLs, one full operation of two goes into result,
            // and one holding the third follows it from open.
            if (found->second->isMaxCapacity()) {
                result.push_back(std::move(found->second));
                open.erase(found);
            }
        }
        if (!taken && unaccepted)
            unaccepted->append(url);
    }
    for (auto& entry : open)
        result.push_back(std::move(entry.second));
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a->sort() < b->sort(); });
    return result;
}

bool PTFileOpenHandler::queueItems(const QList<QUrl>& urls, std::function<void()> finished)
{
    QList<QUrl> unaccepted;
    std::vector<std::unique_ptr<PTFileOpenHandlerOperation>> operations = operationsForFileURLs(urls, &unaccepted);
    if (!unaccepted.isEmpty()) {
        QStringList names;
        for (const QUrl& url : std::as_const(unaccepted))
            names << quotedInput::shortened(url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName()
                                                              : url.toDisplayString());
        if (const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed())
            shell->postNotice(UnopenedTitle, UnopenedMessage.arg(names.join(QStringLiteral(", "))));
    }
    if (operations.empty())
        return false;
    const auto request =
        finished ? std::make_shared<Request>(Request{qsizetype(operations.size()), std::move(finished)}) : nullptr;
    for (auto& operation : operations)
        queue_.push_back({std::move(operation), request});
    runNext();
    return true;
}

bool PTFileOpenHandler::isSchemeCustomURLProtocol(const QUrl& url)
{
    return PTFileOpenURLHandlerOperation::isSchemeCustomURLProtocol(url);
}

bool PTFileOpenHandler::handlesURLs(const QList<QUrl>& urls) const
{
    return !operationsForFileURLs(urls).empty();
}

void PTFileOpenHandler::applicationDidFinishLaunching()
{
    std::weak_ptr<bool> alive = alive_;
    pt::dispatchAfter(LaunchDelaySeconds, pt::DispatchQueue::main(), [this, alive] {
        if (!alive.lock())
            return;
        // suspended_ starts true, so nothing queued earlier runs until LaunchDelaySeconds after
        // launch has finished.
        suspended_ = false;
        runNext();
    });
}

void PTFileOpenHandler::runNext()
{
    // At most one operation runs at a time: a call made while one is running, while suspended or
    // with nothing queued does nothing.
    if (suspended_ || running_.operation || queue_.empty())
        return;
    // An alert awaiting its answer keeps the keys: what was opened waits until it has been answered.
    if (pt::ModalRunner::isRunning()) {
        pt::ModalRunner::whenIdle([this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock())
                runNext();
        });
        return;
    }
    running_ = std::move(queue_.front());
    queue_.pop_front();
    std::weak_ptr<bool> alive = alive_;
    PTFileOpenHandlerOperation* operation = running_.operation.get();
    // The next operation starts on a later turn of the main queue, never inside the one that ends.
    operation->execute([this, alive, operation] {
        pt::DispatchQueue::main().async([this, alive, operation] {
            // A done from an operation that no longer runs, such as a second call from the same
            // one, is ignored.
            if (!alive.lock() || running_.operation.get() != operation)
                return;
            // Moving running_ out destroys the operation at the end of this statement, after its
            // own done call has returned. Example: three operations from one call start the count
            // at 3, and finished runs at the third one's done.
            const std::shared_ptr<Request> request = std::exchange(running_, {}).request;
            if (request && --request->remaining == 0)
                request->finished();
            runNext();
        });
    });
}

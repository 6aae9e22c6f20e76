#pragma once

#include "library/controllers/PTStoredFileMove.h"
#include "library/upkeep/PTQuitHold.h"
#include "platform/store/ObjectID.h"

#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class PTCollection;

// Removes a whole set, or a batch of items, together with their files. Objects are deleted on the main context,
// a batch at a time in turns of the main queue of its own, each unlinked from its licence and set first; files go
// only once the store no longer names them (PTStoredFileMove), so that a kill at any point leaves every stored item
// its file. Made and started on the main thread; it keeps itself alive until its last completion ran.
class PTIconRemover : public std::enable_shared_from_this<PTIconRemover> {
public:
    using Handler = std::function<void()>;
    static constexpr int BatchSize = 100;

    static std::shared_ptr<PTIconRemover> create();

    // Removes the set's items in batches of BatchSize; then, on the main queue, runs beforeFinalDelete, deletes
    // the set (with any item that joined it meanwhile) and saves; the files and the folder go once the save has
    // ended, and `complete` runs after them. Answers at once: the batches start on later turns of the main queue.
    void removeCollection(PTCollection* set, Handler beforeFinalDelete, Handler complete);
    // Deletes the items in the main context and saves; their files go once the save has ended, and `complete`
    // runs after them, on the main queue.
    void removeIconsWithObjectIDs(const QVector<pt::store::ObjectID>& ids, Handler complete);
    // Search needs no index rebuilt after a removal: the normalised columns go with their rows.
    void processIndexes() {}

private:
    using Batches = QVector<QVector<pt::store::ObjectID>>;
    PTIconRemover() = default;
    void deleteItems(const QVector<pt::store::ObjectID>& ids);
    void removeBatches(std::shared_ptr<const Batches> batches, qsizetype index, Handler finished);
    // Runs the completion, then lets a quit that waited for the removal go on.
    void finish(const Handler& complete);

    PTStoredFileMove files_;
    // From the start to the completion: a quit waits for the removal.
    std::optional<PTQuitHold> hold_;
};

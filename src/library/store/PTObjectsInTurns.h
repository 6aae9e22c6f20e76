#pragma once

#include "platform/store/ObjectID.h"
#include "platform/store/ObservationToken.h"

#include <QSet>
#include <QVector>

#include <functional>
#include <memory>

namespace pt::store {
class ManagedObject;
class ObjectContext;
} // namespace pt::store

// The main context's objects of IDs that a worker read, made a slice per turn of the main queue: hundreds of
// thousands of them take many short turns instead of one long one, and the window answers meanwhile. It watches the
// main context's saves and merges from its start, so it starts before the worker reads: an ID that one of them
// deleted since is answered null, as its row is gone and a fault made of it would never load (one deleted after its
// object was made shows as deleted). Dropping it, or a newer make(), drops what was left to make; a main context
// that went meanwhile hands over no object.
class PTObjectsInTurns {
public:
    // A turn makes objects until this much time has passed (at least one slice).
    static constexpr int MillisecondsPerTurn = 8;
    static constexpr qsizetype ObjectsPerSlice = 2048;
    using HandOver = std::function<void(QVector<pt::store::ManagedObject*>& objects)>;

    PTObjectsInTurns();
    PTObjectsInTurns(const PTObjectsInTurns&) = delete;
    PTObjectsInTurns& operator=(const PTObjectsInTurns&) = delete;

    // The objects in the IDs' order: handed over within this call when one slice makes them all, else on a later
    // turn of their own.
    void make(QVector<pt::store::ObjectID> ids, HandOver handOver);
    bool isMaking() const { return pending_ != nullptr; }

private:
    struct Pending {
        QVector<pt::store::ObjectID> ids;
        QVector<pt::store::ManagedObject*> objects;
        HandOver handOver;
    };
    // Makes one slice; true once every object is made.
    bool makeSlice(Pending& pending);
    void makeOnNextTurn();
    bool contextStays() const;

    pt::store::ObjectContext* context_ = nullptr;
    // Shared with the observers, which may outlive this.
    std::shared_ptr<QSet<pt::store::ObjectID>> deleted_;
    pt::store::ObservationToken saves_;
    pt::store::ObservationToken merges_;
    std::shared_ptr<Pending> pending_;
};

#pragma once

#include "platform/store/ObjectID.h"

#include <QHash>
#include <QVector>

#include <memory>

namespace pt::store {

class ManagedObject;

// A context's registered objects by ID, owned here. An open-addressed hash of pointers: registering the objects of
// a long fetch costs little beyond making them.
class ObjectTable {
public:
    ObjectTable() = default;
    ~ObjectTable();
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    ManagedObject* find(const ObjectID& id) const { return objects_.value(id); }
    // The object of the ID, made by `make` when there is none; one look-up either way.
    template <typename Make>
    ManagedObject* findOrAdd(const ObjectID& id, Make&& make)
    {
        ManagedObject*& slot = objects_[id];
        if (!slot)
            slot = make().release();
        return slot;
    }
    // The ID has no object yet.
    void add(const ObjectID& id, std::unique_ptr<ManagedObject> object);
    // Hands the object back to the caller; null when none is registered under the ID.
    std::unique_ptr<ManagedObject> take(const ObjectID& id);
    // Registers the object under another ID.
    void rekey(const ObjectID& from, const ObjectID& to);
    void reserve(qsizetype count) { objects_.reserve(count); }
    qsizetype capacity() const { return objects_.capacity(); }
    qsizetype size() const { return objects_.size(); }
    QVector<ManagedObject*> objects() const { return objects_.values(); }
    void clear();

private:
    QHash<ObjectID, ManagedObject*> objects_;
};

} // namespace pt::store

/*
 * Owns a context's objects through raw pointers in a hash. add and findOrAdd take ownership, take
 * hands it back out, and rekey moves it to another key. clear and the destructor delete whatever
 * is left.
 */
#include "platform/store/ObjectTable.h"

#include "platform/store/ManagedObject.h"

#include <utility>

namespace pt::store {

ObjectTable::~ObjectTable()
{
    clear();
}

void ObjectTable::add(const ObjectID& id, std::unique_ptr<ManagedObject> object)
{
    ManagedObject*& slot = objects_[id];
    Q_ASSERT(!slot);
    slot = object.release();
}

std::unique_ptr<ManagedObject> ObjectTable::take(const ObjectID& id)
{
    return std::unique_ptr<ManagedObject>(objects_.take(id));
}

void ObjectTable::rekey(const ObjectID& from, const ObjectID& to)
{
    if (ManagedObject* object = objects_.take(from))
        add(to, std::unique_ptr<ManagedObject>(object));
}

void ObjectTable::clear()
{
    // The hash is emptied before any object is deleted, so during the deletions the table holds no
    // pointer to one already gone.
    const QHash<ObjectID, ManagedObject*> objects = std::exchange(objects_, {});
    for (ManagedObject* object : objects)
        delete object;
}

} // namespace pt::store

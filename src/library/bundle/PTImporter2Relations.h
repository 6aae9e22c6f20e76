#pragma once

#include "platform/store/ObjectContext.h"
#include "platform/store/ObjectID.h"

#include <QMap>
#include <QVector>

#include <mutex>
#include <utility>

// The importers' record of the links between the objects they make: pairs of object IDs by kind of link, recorded
// from any thread and applied in one pass in a context. The folder importer and the bundle reader apply the links
// of each batch in that batch's context before it is stored, so that every stored batch is whole.
class PTImporter2Relations {
public:
    enum Type {
        SetToGroup = 0,
        GroupToParentGroup = 1,
        ItemToSet = 2,
        ItemToLicence = 3,
        SetToLicence = 4,
    };

    // Records that the object belongs to the target in this way; a pair with a null member is not recorded.
    void addRelationshipBetween(const pt::store::ObjectID& object, const pt::store::ObjectID& target, Type type);
    // Sets both sides of every recorded link whose objects exist in the context and are of the kinds the link
    // joins; links of any other type are skipped. A group is never put inside itself or below itself: such a link
    // (a hostile or broken bundle) is dropped and its group stays at the top level. Linking costs the same for groups
    // nested to any depth as for groups side by side.
    void propagateRelationshipsIntoContext(pt::store::ObjectContext& context) const;

private:
    using Pair = std::pair<pt::store::ObjectID, pt::store::ObjectID>;

    mutable std::mutex mutex_;
    QMap<int, QVector<Pair>> relationships_;
};

#pragma once

#include "library/controllers/PTMenuBuilder.h"

// Passes on only the group entries of a group tree's menu. A group with subgroups becomes a submenu that starts
// with the group itself and a separator (so the group can still be chosen), then its subgroups.
class PTGroupsOnlyMenuBuilder : public PTMenuBuilder {
public:
    explicit PTGroupsOnlyMenuBuilder(PTMenuBuilder& target) : target_(target) {}
    void addItem(const QString& title, const QString& action, pt::store::ManagedObject* object) override;
    void addSubmenuItem(const QString& title, const QString& action, pt::store::ManagedObject* object,
                        Contents contents) override;
    void addSeparator() override {}

private:
    PTMenuBuilder& target_;
};

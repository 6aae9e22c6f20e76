#pragma once

#include "platform/store/ManagedObject.h"

#include <QString>

#include <functional>

// Receives the entries of a menu that the library describes (the children of a group, say); the interface kit
// builds a real menu from them, and tests record them.
class PTMenuBuilder {
public:
    // Describes a submenu's entries to the builder it is given.
    using Contents = std::function<void(PTMenuBuilder& submenu)>;

    virtual ~PTMenuBuilder() = default;
    // An entry titled `title` that stands for the object and sends the action when chosen; an empty action
    // gives an entry that sends nothing.
    virtual void addItem(const QString& title, const QString& action, pt::store::ManagedObject* object) = 0;
    // The same entry with a submenu whose entries `contents` describes. A receiver may ask for them only as the
    // submenu opens: a tree thousands of groups deep then costs only what is shown.
    virtual void addSubmenuItem(const QString& title, const QString& action, pt::store::ManagedObject* object,
                                Contents contents) = 0;
    virtual void addSeparator() = 0;
};

#pragma once

#include "library/controllers/PTMenuBuilder.h"

#include <functional>

class QMenu;

// Builds the entries the library describes into a QMenu: an entry with an action calls the handler with the
// action and the object it stands for; an entry without one is disabled. Each entry keeps its object's ID. Titles
// are shown as given (they are mostly names), with no mnemonics. A submenu is filled as it first opens.
class PTQMenuBuilder : public PTMenuBuilder {
public:
    using Handler = std::function<void(const QString& action, pt::store::ManagedObject* object)>;

    PTQMenuBuilder(QMenu* menu, Handler handler);
    void addItem(const QString& title, const QString& action, pt::store::ManagedObject* object) override;
    void addSubmenuItem(const QString& title, const QString& action, pt::store::ManagedObject* object,
                        Contents contents) override;
    void addSeparator() override;

private:
    QMenu* menu_;
    Handler handler_;
};

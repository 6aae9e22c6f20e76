/*
 * Turns the library's menu description into QActions on a QMenu, each carrying its object's ID.
 * When chosen, an entry resolves its object again and passes it to the handler; a submenu gets a
 * new builder over itself, sharing the handler, when it first opens.
 */
#include "browser/controller/PTQMenuBuilder.h"

#include "foundation/MenuAdditions.h"
#include "platform/store/ObjectContext.h"

#include <QMenu>

PTQMenuBuilder::PTQMenuBuilder(QMenu* menu, Handler handler) : menu_(menu), handler_(std::move(handler)) {}

void PTQMenuBuilder::addItem(const QString& title, const QString& action, pt::store::ManagedObject* object)
{
    QAction* entry = menu_->addAction(menuAdditions::itemTitle(title));
    // An entry with an empty action is disabled, but it still keeps its object's ID.
    entry->setEnabled(!action.isEmpty());
    // Without an object, the entry gets no data and no connection, so choosing it calls nothing.
    if (!object)
        return;
    entry->setData(QVariant::fromValue(object->objectID()));
    // The object is looked up again when chosen: the menu may outlive a refill.
    QObject::connect(entry, &QAction::triggered, [handler = handler_, action, id = object->objectID(),
                                                  context = object->context()] {
        // When the object no longer exists in its context, choosing the entry does nothing.
        if (pt::store::ManagedObject* found = context->existingObjectWithID(id))
            handler(action, found);
    });
}

void PTQMenuBuilder::addSubmenuItem(const QString& title, const QString& /*action*/, pt::store::ManagedObject* object,
                                    Contents contents)
{
    QMenu* submenu = menu_->addMenu(menuAdditions::itemTitle(title));
    if (object)
        submenu->menuAction()->setData(QVariant::fromValue(object->objectID()));
    // The contents are kept until the submenu first shows. The action given for a submenu is not
    // used.
    menuAdditions::fillWhenFirstShown(submenu, [handler = handler_, contents = std::move(contents)](QMenu* shown) {
        PTQMenuBuilder builder(shown, handler);
        contents(builder);
    });
}

void PTQMenuBuilder::addSeparator()
{
    menu_->addSeparator();
}

/*
 * Builds a library package on disk for scenarios. It makes the set's folder, then opens the
 * package's store with the current model. It inserts one collection and three SVG items linked to
 * it, copying each fixture file into the folder as it goes, then saves and closes the store. The
 * first step that fails returns false.
 */
#include "ShapesLibrary.h"

#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/entities/PTModel.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/StoreCoordinator.h"

#include <QDir>
#include <QFile>

namespace pt::test {

bool writeShapesLibrary(const QString& library)
{
    const QString folder = QDir(library).filePath(PTLibraryController::SetsFolderName + QStringLiteral("/shapes"));
    // mkpath also creates the library folder itself, so the store file's directory exists before
    // the open below.
    if (!QDir().mkpath(folder))
        return false;
    auto store = pt::store::StoreCoordinator::open(QDir(library).filePath(PTLibraryController::StoreFileName),
                                                   PTModel::current());
    if (!store)
        return false;
    {
        // The block ends the context before the store is closed below.
        pt::store::ObjectContext context(pt::store::ObjectContext::Kind::Confinement, *store);
        PTCollection* set = PTCollection::insert(context);
        set->setName(QStringLiteral("Shapes"));
        set->setIdentifier(QStringLiteral("shapes"));
        for (const QString& name : {QStringLiteral("Circle"), QStringLiteral("Square"), QStringLiteral("Triangle")}) {
            PTItem* item = PTItem::insert(context);
            item->setName(name);
            item->setNewFileName(name + QStringLiteral(".svg"));
            item->setType(PTItem::SVG);
            item->setCollection(set);
            // Fixture names are lower-cased while copies keep the item's name: "Circle" reads
            // shapes/circle.svg and writes Circle.svg. QFile::copy fails if that file already
            // exists. Returning here skips the save.
            if (!QFile::copy(fixturePath(QStringLiteral("shapes/%1.svg").arg(name.toLower())),
                             QDir(folder).filePath(name + QStringLiteral(".svg"))))
                return false;
        }
        if (!context.save())
            return false;
    }
    return bool((*store)->close());
}

} // namespace pt::test

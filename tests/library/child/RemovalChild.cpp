// A process of its own that removes a group of a library with everything in it (or a set, when no group has the
// name, or the icons of a set chosen all at once, for a name "icons of <set>"), for tests that kill a removal on
// purpose. It kills itself with SIGKILL at the point named by its last argument:
//   deleted:<n>  once n items are deleted in the main context
//   storing:<n>  as the deletion of the n-th item is written to the store file: its slice is journalled, its save
//                not committed
//   stored:<n>   once a save has written the deletion of n items to the store file
//   after:<n>    as the deletion of an item is written once those of n or more are committed: some of the items are
//                out of the store file and some still in it, however the store gathers the saves
//   removing     as the group's files go, once one has gone and before the next goes
//   never        not at all; prints "done" when the removal has ended
// With a fourth argument, the removal works in slices of that many milliseconds (0: a slice, and a save, per object).
// Usage: removal_child <library package> <name of the group or set> <point> [slice ms]
#include "ChildLibrary.h"
#include "RemovalKill.h"
#include "StoreRowKill.h"

#include "library/controllers/PTIconRemover2.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <atomic>
#include <climits>
#include <unistd.h>

namespace {

// The items deleted in the context so far, saved or not: a save empties its list of deleted objects.
class DeletedItems {
public:
    qsizetype count(pt::store::ObjectContext& context)
    {
        for (pt::store::ManagedObject* object : context.deletedObjects())
            if (PTItem::from(object))
                seen_.insert(object->objectID());
        return seen_.size();
    }

private:
    QSet<pt::store::ObjectID> seen_;
};

// The group's files, while the child is to die between the removal of one and the next.
QSet<QByteArray> filesToDieAmong;

bool amongFilesToDieAmong(int folder, const char* name)
{
    char path[PATH_MAX];
    const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(folder);
    const ssize_t length = ::readlink(descriptor.constData(), path, sizeof path);
    return length > 0 && filesToDieAmong.contains(QByteArray(path, length) + '/' + name);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4 && arguments.size() != 5)
        return 2;
    const QString point = arguments.at(3);
    const qsizetype count = point.section(u':', 1).toLongLong();
    if (point.startsWith(QStringLiteral("storing:")))
        StoreRowKill::at(SQLITE_DELETE, "PTItem", count);
    else if (point.startsWith(QStringLiteral("after:")))
        StoreRowKill::afterCommitted(SQLITE_DELETE, "PTItem", count);
    ChildLibrary library;
    if (!library.open(arguments.at(1)))
        return 3;
    pt::store::ObjectContext& context = *PTMainManagedObjectContext();
    const QString iconsOf = QStringLiteral("icons of ");
    const bool icons = arguments.at(2).startsWith(iconsOf);
    PTGroup* group = icons ? nullptr : ChildLibrary::group(arguments.at(2));
    PTCollection* single = group ? nullptr : ChildLibrary::named<PTCollection>(arguments.at(2).mid(icons ? iconsOf.size() : 0));
    if (!group && !single)
        return 4;
    QStringList files;
    for (PTCollection* set : group ? group->sets() : QVector<PTCollection*>{single})
        for (PTItem* item : set->items())
            files << item->fileURL().toLocalFile();

    std::atomic<qsizetype> stored{0};
    pt::store::ObservationToken token;
    if (point.startsWith(QStringLiteral("deleted:"))) {
        ChildLibrary::everyTurn([&context, count, deleted = std::make_shared<DeletedItems>()] {
            if (deleted->count(context) >= count)
                ChildLibrary::die();
        });
    } else if (point.startsWith(QStringLiteral("stored:"))) {
        // The writer's saves end in the store file; the observer hears of each once it is committed.
        token = PTPrivateManagedObjectContext()->onDidSave([&stored, count](const pt::store::DidSave& saved) {
            for (const pt::store::ObjectID& id : saved.deleted)
                stored += id.entity()->name() == PTItem::EntityName ? 1 : 0;
            if (stored >= count)
                ChildLibrary::die();
        });
    } else if (point == QStringLiteral("removing")) {
        for (const QString& file : files)
            filesToDieAmong.insert(QFile::encodeName(QFileInfo(file).canonicalFilePath()));
        RemovalKill::picks = amongFilesToDieAmong;
    } else if (!point.startsWith(QStringLiteral("storing:")) && !point.startsWith(QStringLiteral("after:"))
               && point != QStringLiteral("never")) {
        return 5;
    }

    QTextStream out(stdout);
    PTIconRemover2::Objects chosen;
    if (icons)
        for (PTItem* item : single->items())
            chosen << item;
    else
        chosen << (group ? static_cast<pt::store::ManagedObject*>(group) : single);
    std::shared_ptr<PTIconRemover2> remover = PTIconRemover2::create(chosen);
    if (arguments.size() == 5)
        remover->setSliceMs(arguments.at(4).toInt());
    remover->setCompletionHandler([&out] {
        out << "done" << Qt::endl;
        QCoreApplication::exit(0);
    });
    remover->process();
    const int code = QCoreApplication::exec();
    return code;
}

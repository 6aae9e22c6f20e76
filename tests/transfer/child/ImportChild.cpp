// A process of its own that imports into a library, for tests that kill an import on purpose. It kills itself with
// SIGKILL at the point <kill at> names:
//   <n>       as it is told that at least n items are stored (0: never), before the import's end is told
//   sets:<n>  as the n-th set is written to the store file: the saves of the sets before it are committed, its
//             save is not (the kill comes on the writing thread, whatever the machine's speed)
// Usage: import_child <library package> <name of the target group> <options> <kill at> <path>...
// Prints "done" when the import has ended.
#include "ChildLibrary.h"
#include "StoreRowKill.h"

#include "transfer/import/PTImporter2.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 6)
        return 2;
    const QString killAt = arguments.at(4);
    if (killAt.startsWith(QStringLiteral("sets:")))
        StoreRowKill::at(SQLITE_INSERT, "PTCollection", killAt.section(u':', 1).toLongLong());
    ChildLibrary library;
    if (!library.open(arguments.at(1)))
        return 3;
    PTGroup* group = ChildLibrary::group(arguments.at(2));
    if (!group)
        return 4;

    QTextStream out(stdout);
    auto importer = PTImporter2::create(group, arguments.mid(5), arguments.at(3).toULongLong(nullptr, 0));
    if (const qint64 items = killAt.toLongLong(); items > 0)
        importer->setProgressHandler([items](qint64 imported) {
            if (imported >= items)
                ChildLibrary::die();
        });
    importer->setCompletionHandler([&out](const PTImporter2::Result&) {
        out << "done" << Qt::endl;
        // The save the completion asked for ends before the process does.
        PTSaveManagedObjectContextWithCompletion([](const pt::Error&) { QCoreApplication::exit(0); });
    });
    importer->begin();
    const int code = QCoreApplication::exec();
    importer.reset();
    return code;
}

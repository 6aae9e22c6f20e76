// A process of its own that imports into a library, for tests that kill an import on purpose. It kills itself with
// SIGKILL as it is told that at least <kill at> items are stored (0: never), before the import's end is told.
// Usage: import_child <library package> <name of the target group> <options> <kill at> <path>...
// Prints "done" when the import has ended.
#include "ChildLibrary.h"

#include "transfer/import/PTImporter2.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 6)
        return 2;
    ChildLibrary library;
    if (!library.open(arguments.at(1)))
        return 3;
    PTGroup* group = ChildLibrary::group(arguments.at(2));
    if (!group)
        return 4;

    QTextStream out(stdout);
    auto importer = PTImporter2::create(group, arguments.mid(5), arguments.at(3).toULongLong(nullptr, 0));
    if (const qint64 killAt = arguments.at(4).toLongLong(); killAt > 0)
        importer->setProgressHandler([killAt](qint64 imported) {
            if (imported >= killAt)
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

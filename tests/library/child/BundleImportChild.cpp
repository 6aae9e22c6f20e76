// A process of its own that imports an exchange bundle into a library, for tests that kill a bundle import on
// purpose. It kills itself with SIGKILL at the point named by its last argument:
//   begun        as soon as the import has begun, before anything of it is stored
//   stored:<n>   as the n-th icon is written to the store file: its file is copied, its batch is not committed,
//                other batches may be copying (the kill comes on the writing thread, whatever the machine's speed)
//   saved        once the import's last save is in the store file, before the import has ended
//   never        not at all; prints "done" when the import has ended
// Usage: bundle_import_child <library package> <bundle> <point>
#include "ChildLibrary.h"
#include "StoreRowKill.h"

#include "library/bundle/PTTernImporter.h"
#include "library/store/PTStoreFunctions.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    const QString point = arguments.at(3);
    const bool stored = point.startsWith(QStringLiteral("stored:"));
    if (stored)
        StoreRowKill::at(SQLITE_INSERT, "PTItem", point.section(u':', 1).toLongLong());
    ChildLibrary library;
    if (!library.open(arguments.at(1)))
        return 3;
    PTMainManagedObjectContext();

    pt::store::ObservationToken token;
    if (point == QStringLiteral("saved")) {
        // Only the import's last save goes through the writer; its observer hears of it once it is committed.
        token = PTPrivateManagedObjectContext()->onDidSave([](const pt::store::DidSave&) { ChildLibrary::die(); });
    } else if (!stored && point != QStringLiteral("begun") && point != QStringLiteral("never")) {
        return 5;
    }

    QTextStream out(stdout);
    std::shared_ptr<PTTernImporter> importer = PTTernImporter::create(arguments.at(2));
    importer->setCompletionHandler([&out](const QVector<pt::store::ObjectID>&) {
        // The completion runs once the last save has begun; the import ends with it.
        PTSaveManagedObjectContextWithCompletion([&out](const pt::Error&) {
            out << "done" << Qt::endl;
            QCoreApplication::exit(0);
        });
    });
    importer->begin();
    if (point == QStringLiteral("begun"))
        ChildLibrary::die();
    const int code = QCoreApplication::exec();
    importer.reset();
    return code;
}

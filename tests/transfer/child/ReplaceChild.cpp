// A process of its own that replaces the file of one icon as the Replace Icons sheet does, for tests that kill a
// replacement on purpose. It kills itself with SIGKILL at the point <kill at> names:
//   import  as the import writes its item to the store file, before that save is committed: the temporary set is
//           stored, the new file copied into its folder
//   moved   as the replacement's save writes the removal of the temporary set, before it is committed: the new file
//           lies in the icon's set folder, named by no stored item
//   stored  once that save is committed, as the icon's old file is about to go
//   emptied once that save is committed, as the temporary set's folder is being removed
//   never   not at all; prints "done" when the replacement has ended
// Usage: replace_child <library package> <name of the set> <name of the icon> <kill at> <file>
#include "ChildLibrary.h"
#include "StoreRowKill.h"

#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "transfer/replace/PTReplaceIconTableViewCellController.h"
#include "transfer/replace/PTReplaceIconTableViewRowView.h"
#include "transfer/replace/PTReplaceIconsSheetController.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>

#include <cstring>
#include <dlfcn.h>

namespace {

// The name of the file the child is to die at as it goes.
QByteArray fileToDieAt;

PTItem* item(const QString& setName, const QString& name)
{
    pt::store::FetchRequest request;
    request.entityName = PTCollection::EntityName;
    request.predicate = *pt::store::Predicate::parse(QStringLiteral("name=%@"), {setName});
    const auto sets = PTMainManagedObjectContext()->fetch(request);
    if (!sets || sets->isEmpty())
        return nullptr;
    for (PTItem* candidate : PTCollection::from(sets->front())->items())
        if (candidate->name() == name)
            return candidate;
    return nullptr;
}

} // namespace

// The package's remover takes every file through unlinkat, on whatever thread.
extern "C" int unlinkat(int folder, const char* name, int flags) noexcept
{
    static const auto real = reinterpret_cast<int (*)(int, const char*, int)>(::dlsym(RTLD_NEXT, "unlinkat"));
    if (!fileToDieAt.isEmpty() && std::strcmp(name, fileToDieAt.constData()) == 0)
        ChildLibrary::die();
    return real(folder, name, flags);
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 6)
        return 2;
    const QString killAt = arguments.at(4);
    if (killAt == QStringLiteral("import"))
        StoreRowKill::at(SQLITE_INSERT, "PTItem", 1);
    else if (killAt == QStringLiteral("moved"))
        StoreRowKill::at(SQLITE_DELETE, "PTCollection", 1);
    ChildLibrary library;
    if (!library.open(arguments.at(1)))
        return 3;
    PTItem* replaced = item(arguments.at(2), arguments.at(3));
    if (!replaced)
        return 4;
    if (killAt == QStringLiteral("stored"))
        fileToDieAt = QFile::encodeName(replaced->newFileName());
    else if (killAt == QStringLiteral("emptied"))
        fileToDieAt = QFile::encodeName(QFileInfo(arguments.at(5)).fileName());

    QTextStream out(stdout);
    PTReplaceIconsSheetController sheet({replaced});
    sheet.cellForRow(0)->setReplacementURL(QUrl::fromLocalFile(arguments.at(5)));
    sheet.setCompletionHandler([&out](const QVector<PTItem*>&) {
        out << "done" << Qt::endl;
        QCoreApplication::exit(0);
    });
    sheet.performReplace();
    return QCoreApplication::exec();
}

// A process of its own that copies every icon of one set of a library into another, for tests that kill a copy on
// purpose. It kills itself with SIGKILL at the point named by its last argument:
//   copying:<n>  as the bytes of the n-th file copied are about to be written: its file is made and journaled
//   storing:<n>  as the n-th copy is written to the store file: its batch's files are all there, its save not
//                committed
//   after:<n>    as a copy is written once n or more are committed: some batches are stored, the next one is not
//   never        not at all; prints "done <copies>" when the copy has ended
// Usage: copy_child <library package> <name of the source set> <name of the target set> <point>
#include "ChildLibrary.h"
#include "StoreRowKill.h"

#include "library/controllers/PTCollectionController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"

#include <QCoreApplication>
#include <QTextStream>

#include <atomic>
#include <dlfcn.h>

namespace {

std::atomic<qint64> copiesToDieAt{0};
std::atomic<qint64> copiesBegun{0};

} // namespace

// Every file's bytes go through copy_file_range first: the copy is caught between making a file and filling it,
// on the worker that copies, however fast it runs.
extern "C" ssize_t copy_file_range(int input, loff_t* inputOffset, int output, loff_t* outputOffset, size_t length,
                                   unsigned int flags) noexcept
{
    using Real = ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned int);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "copy_file_range"));
    if (copiesToDieAt > 0 && ++copiesBegun >= copiesToDieAt)
        ChildLibrary::die();
    return real(input, inputOffset, output, outputOffset, length, flags);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return 2;
    const QString point = arguments.at(4);
    const qint64 count = point.section(u':', 1).toLongLong();
    if (point.startsWith(QStringLiteral("copying:")))
        copiesToDieAt = count;
    else if (point.startsWith(QStringLiteral("storing:")))
        StoreRowKill::at(SQLITE_INSERT, "PTItem", count);
    else if (point.startsWith(QStringLiteral("after:")))
        StoreRowKill::afterCommitted(SQLITE_INSERT, "PTItem", count);
    else if (point != QStringLiteral("never"))
        return 5;
    ChildLibrary library;
    if (!library.open(arguments.at(1)))
        return 3;
    PTCollection* source = ChildLibrary::named<PTCollection>(arguments.at(2));
    PTCollection* target = ChildLibrary::named<PTCollection>(arguments.at(3));
    if (!source || !target)
        return 4;
    QTextStream out(stdout);
    PTCollectionController::sharedController().cloneItems(source->items(), target,
                                                          [&out](const QVector<PTItem*>& copies) {
        out << "done " << copies.size() << Qt::endl;
        QCoreApplication::exit(0);
    });
    return QCoreApplication::exec();
}

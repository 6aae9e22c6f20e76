// A process of its own that moves a library as Preferences > Library > Move... does, the save panel answered with
// the destination, for tests that kill a move on purpose. It kills itself with SIGKILL at the point named by its
// last argument:
//   renaming     as the package is about to be renamed to its destination, before the rename
//   copying:<n>  as a copy to another file system is about to make its n-th folder: some files are copied
//   removing     as the original goes once the copy stands in its place: after the first of its files has gone
//   never        not at all; prints "done" once the move has ended and asked for the restart
// Usage: move_child <library package> <destination> <settings file> <point>
#include "ChildLibrary.h"
#include "RemovalKill.h"

#include "FakeLibraryShell.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QByteArray point;
QByteArray destination;
int copyFoldersLeft = 0;
std::atomic<bool> originalLeaving{false};

// The library's own marks on what a move makes beside the two places.
bool named(const char* path, const char* mark)
{
    return std::strstr(path, mark) != nullptr;
}

} // namespace

extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    if (point == "renaming" && destination == to)
        ChildLibrary::die();
    const int result = real(from, to);
    if (result == 0 && named(to, ".moved-"))
        originalLeaving = true;
    return result;
}

extern "C" int mkdir(const char* path, mode_t mode) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char*, mode_t)>(::dlsym(RTLD_NEXT, "mkdir"));
    if (point.startsWith("copying:") && named(path, ".moving-") && --copyFoldersLeft == 0)
        ChildLibrary::die();
    return real(path, mode);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return 2;
    point = arguments.at(4).toUtf8();
    destination = QFile::encodeName(arguments.at(2));
    copyFoldersLeft = point.mid(int(std::strlen("copying:"))).toInt();
    if (point != "renaming" && point != "removing" && point != "never" && !point.startsWith("copying:"))
        return 5;
    if (point == "removing")
        RemovalKill::picks = [](int, const char*) { return originalLeaving.load(); };
    ChildLibrary library;
    if (!library.open(arguments.at(1), arguments.at(3)))
        return 3;
    const auto shell = std::make_shared<pt::test::FakeLibraryShell>();
    shell->panelAnswer = arguments.at(2);
    PTLibraryShell::install(shell);
    PTLibraryController::currentLibrary()->moveLibrary();
    const bool restarted = pt::test::runMainQueueUntil([&shell] { return shell->restarts > 0; });
    PTLibraryShell::install(nullptr);
    if (!restarted || !shell->errors.isEmpty())
        return 4;
    QTextStream(stdout) << "done" << Qt::endl;
    return 0;
}

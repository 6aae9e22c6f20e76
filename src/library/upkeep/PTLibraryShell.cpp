/*
 * Keeps the installed shell in a file-local seam and builds progress windows from the shell's
 * factory methods, shared so that the last holder's release destroys them on the main thread;
 * presentSheet makes and begins a sheet only when a shell is installed.
 */
#include "library/upkeep/PTLibraryShell.h"

#include "library/InstalledSeam.h"
#include "platform/runtime/MainThreadDelete.h"

namespace {
InstalledSeam<PTLibraryShell> seam;
} // namespace

void PTLibraryShell::install(std::shared_ptr<PTLibraryShell> shell)
{
    seam.install(std::move(shell));
}

std::shared_ptr<PTLibraryShell> PTLibraryShell::installed()
{
    return seam.get();
}

std::shared_ptr<PTProgressSheet> PTLibraryShell::makeProgressSheet(const QString& title)
{
    return pt::MainThreadDelete::share(newProgressSheet(title));
}

std::shared_ptr<PTProgressPanel> PTLibraryShell::makeProgressPanel()
{
    return pt::MainThreadDelete::share(newProgressPanel());
}

std::shared_ptr<PTProgressSheet> PTLibraryShell::presentSheet(const QString& title)
{
    const std::shared_ptr<PTLibraryShell> shell = installed();
    // With no shell installed, callers get null rather than a sheet.
    if (!shell)
        return nullptr;
    std::shared_ptr<PTProgressSheet> sheet = shell->makeProgressSheet(title);
    sheet->beginSession();
    return sheet;
}

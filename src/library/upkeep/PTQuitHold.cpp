#include "library/upkeep/PTQuitHold.h"

#include "library/upkeep/PTLibraryShell.h"

PTQuitHold::PTQuitHold() : shell_(PTLibraryShell::installed())
{
    if (shell_)
        shell_->saveTerminationState();
}

PTQuitHold::~PTQuitHold()
{
    if (shell_)
        shell_->restoreTerminationState();
}

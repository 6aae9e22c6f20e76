/*
 * Installs the fake shell after the library setup and removes it before the library teardown.
 */
#include "LibraryShellTestSupport.h"

namespace pt::test {

void LibraryShellTest::SetUp()
{
    LibraryTest::SetUp();
    PTLibraryShell::install(shell);
}

void LibraryShellTest::TearDown()
{
    PTLibraryShell::install(nullptr);
    LibraryTest::TearDown();
}

} // namespace pt::test

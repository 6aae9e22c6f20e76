#pragma once

#include "FakeLibraryShell.h"
#include "LibraryTestSupport.h"

#include <memory>

namespace pt::test {

// A library test with a fake shell installed, as the application installs its own at start-up: what the library
// shows (sheets, alerts, holds of the quit) is recorded in `shell`.
class LibraryShellTest : public LibraryTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<FakeLibraryShell> shell = std::make_shared<FakeLibraryShell>();
};

} // namespace pt::test

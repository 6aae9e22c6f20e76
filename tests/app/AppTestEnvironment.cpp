// The application's registries and a library of its own in a temporary folder, current for the whole run, as
// start-up makes them.
#include "AppTestLibrary.h"
#include "TestSupport.h"

#include "app/PTAppDefaults.h"
#include "browser/controller/PTGridViewOptionsController.h"
#include "library/PTLibraryController.h"
#include "platform/ui/AnimationTiming.h"
#include "platform/ui/ModalRunner.h"
#include "svg/parse/PTSVGCommand.h"
#include "ui/PTInterfaceKit.h"

#include <gtest/gtest.h>

namespace {

class AppTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        PTLibraryController::registerDefaults();
        PTInterfaceKit::registerAll();
        PTSVGCommand::registerAll();
        PTAppDefaults::registerAll();
        PTGridViewOptionsController::registerDefaults();
        pt::AnimationTiming::setScale(0);
        pt::ModalRunner::setDeadline(pt::test::HangMs);
        AppTestLibrary::shared();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

} // namespace

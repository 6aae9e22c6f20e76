#include "app/AppStartUp.h"

#include "app/PTAppController.h"
#include "app/PTAppDefaults.h"
#include "app/PTLibraryLock.h"
#include "app/PTOpenedItemsCoalescer.h"
#include "app/PTSVGParseCheck.h"
#include "app/PTSingleInstance.h"
#include "app/scripting/PTScriptablePlugin.h"
#include "browser/controller/PTGridViewOptionsController.h"
#include "library/PTLibraryController.h"
#include "library/controllers/PTAppDataController.h"
#include "library/store/PTStoreStack.h"
#include "platform/graphics/Jpeg2000ImagePlugin.h"
#include "platform/runtime/Logging.h"
#include "sidebar/PTSourceListSidebar.h"
#include "sidebar/inspector/PTInspectorSidebar.h"
#include "svg/parse/PTSVGCommand.h"
#include "transfer/TransferSetUp.h"
#include "ui/PTInterfaceKit.h"
#include "ui/theme/PTDeferredIconStyle.h"

#include <QApplication>

#include <thread>

namespace AppStartUp {

void registerAll()
{
    // Once per process: a later launch in the same process (a restart) keeps the style its widgets were made with.
    if (!dynamic_cast<PTDeferredIconStyle*>(QApplication::style()))
        QApplication::setStyle(new PTDeferredIconStyle);
    pt::Jpeg2000ImagePlugin::registerPlugin();
    PTLibraryController::registerDefaults();
    PTInterfaceKit::registerAll();
    PTSVGCommand::registerAll();
    PTAppDataController::registerAll();
    PTAppDefaults::registerAll();
    PTGridViewOptionsController::registerDefaults();
    PTScriptablePlugin::registerAll();
    PTInterfaceKit::installLibrarySeams();
    TransferSetUp::registerAll();
    PTSVGFileCheck::install(std::make_shared<PTSVGParseCheck>());
    // The inspector first: the source list hands the inspector's questions on to the sidebar installed before it.
    PTInspectorSidebar::install();
    PTSourceListSidebar::install();
}

std::shared_ptr<PTAppDelegate> installDelegate(PTAppDelegate::QuitPath quitPath)
{
    auto delegate = std::make_shared<PTAppDelegate>(std::move(quitPath));
    PTAppDelegate::setShared(delegate.get());
    PTLibraryShell::install(delegate);
    PTStoreStack::setHost(delegate);
    return delegate;
}

bool finishLaunching(PTAppDelegate& delegate, bool offerSwitch, bool showWhatsNew, bool showWelcome)
{
    // What is opened from outside while the launch asks for a library waits for the main window; a launch that
    // restarts (on another library) hands it to the relaunch.
    PTOpenedItemsCoalescer& opened = delegate.openedItems();
    opened.hold();
    if (!delegate.applicationDidFinishLaunching(offerSwitch, showWhatsNew, showWelcome)) {
        delegate.sayUnopenedItems();
        return false;
    }
    TransferSetUp::applicationDidFinishLaunching();
    if (delegate.applicationController())
        opened.release();
    return true;
}

void serveLaterLaunches(PTAppDelegate& delegate, PTSingleInstance& instance)
{
    PTAppDelegate* served = &delegate;
    QObject::connect(&instance, &PTSingleInstance::openRequested, served,
                     [served](const QList<QUrl>& urls) { served->openedItems().open(urls); });
    QObject::connect(&instance, &PTSingleInstance::activateRequested, served, [served] {
        if (PTAppController* controller = served->applicationController())
            controller->handleReopen();
    });
}

void tearDown(PTAppDelegate& delegate)
{
    // First, while its sheet still hangs on the main window.
    TransferSetUp::tearDown();
    delegate.tearDown();
    // The library holds widgets (the sheet of a switch stays up until the restart): it goes while the
    // application object still stands, never among the exit handlers.
    PTLibraryController::setCurrentLibrary(nullptr);
    PTLibraryShell::install(nullptr);
    PTAppDelegate::setShared(nullptr);
}

void closeLibrary()
{
    // Off the main thread: at 300,000 items letting go of the objects read takes a quarter of a second, and the
    // checkpoint of a launch that wrote much writes and syncs as many pages. The lock goes only once the store is
    // closed, so that no other launch opens the store while this one still writes it.
    std::thread closing([stack = PTStoreStack::takeShared()]() mutable {
        if (stack)
            if (auto closed = stack->closeStore(); !closed)
                qCWarning(lcApp).noquote() << "The library's store did not close:" << closed.error().toString();
        stack.reset();
        PTLibraryLock::release();
    });
    closing.join();
}

} // namespace AppStartUp

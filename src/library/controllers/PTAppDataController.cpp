#include "library/controllers/PTAppDataController.h"

#include "library/PTLibraryController.h"
#include "library/controllers/PTAppDataInitialLicences.h"
#include "library/controllers/PTAppDataMITLicence.h"
#include "library/store/PTStoreFunctions.h"
#include "library/store/PTStoreStack.h"
#include "platform/runtime/Logging.h"

#include <mutex>
#include <vector>

namespace {
std::mutex mutex;
std::vector<std::shared_ptr<const PTAppDataProvider>> registry;
} // namespace

void PTAppDataController::registerAll()
{
    registerInitialDataProvider(std::make_shared<PTAppDataMITLicence>());
    registerInitialDataProvider(std::make_shared<PTAppDataInitialLicences>());
}

void PTAppDataController::registerInitialDataProvider(std::shared_ptr<const PTAppDataProvider> provider)
{
    std::lock_guard lock(mutex);
    registry.push_back(std::move(provider));
}

int PTAppDataController::registeredCount()
{
    std::lock_guard lock(mutex);
    return int(registry.size());
}

bool PTAppDataController::check()
{
    // A library that cannot be written gets nothing: what was added could not be kept, yet would show as kept.
    // The providers wait for a library that can.
    if (const auto stack = PTStoreStack::shared(); stack && stack->isReadOnly())
        return false;
    std::vector<std::shared_ptr<const PTAppDataProvider>> providers;
    {
        std::lock_guard lock(mutex);
        providers.swap(registry);
    }
    PTLibraryController* library = PTLibraryController::currentLibrary();
    pt::store::ObjectContext* context = providers.empty() || !library ? nullptr : PTMainManagedObjectContext();
    if (!context)
        return false;
    const std::optional<QStringList> done = library->providedData();
    if (!done) {
        // A library an earlier version made keeps its records as they are: every provider counts as run for it. A
        // new one starts its record, so that a provider that fails here is tried again at its next launch.
        if (library->isNew()) {
            library->addProvidedData({});
        } else {
            QStringList names;
            for (const auto& provider : providers)
                names << provider->name();
            library->addProvidedData(names);
            return false;
        }
    }
    QStringList provided;
    for (const auto& provider : providers) {
        if (done && done->contains(provider->name()))
            continue;
        if (!provider->provideDataInContext(*context)) {
            qCWarning(lcLibrary) << "Providing data failed for" << provider->name();
            continue;
        }
        qCInfo(lcLibrary) << "Provided data for" << provider->name();
        provided << provider->name();
    }
    if (provided.isEmpty())
        return false;
    // Recorded only once stored: a run killed before the save leaves the library to be seeded again.
    PTSaveManagedObjectContextWithCompletion([path = library->path(), provided](const pt::Error& error) {
        PTLibraryController* current = PTLibraryController::currentLibrary();
        if (error.isNull() && current && current->path() == path)
            current->addProvidedData(provided);
    });
    return true;
}

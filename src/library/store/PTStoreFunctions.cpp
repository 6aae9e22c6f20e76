/*
 * Free functions that reach the installed store stack through PTStoreStack::shared() and answer
 * null, false or nothing when no stack is installed. Each call looks the stack up again, so a
 * stack replaced through setHost is used from the next call on.
 */
#include "library/store/PTStoreFunctions.h"

#include "library/store/ContextAdditions.h"
#include "library/store/PTStoreStack.h"
#include "library/upkeep/PTLibraryShell.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Logging.h"

pt::store::ObjectContext* PTMainManagedObjectContext()
{
    PTStoreStack* stack = PTStoreStack::shared();
    if (!stack) {
        qCWarning(lcLibrary) << "no store host installed";
        return nullptr;
    }
    // Builds the coordinator and both contexts on the first call. The stack presents any error
    // itself, and null comes back.
    return stack->managedObjectContext();
}

pt::store::ManagedObject* PTMainContextObjectWithURIString(const QString& uri)
{
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    if (!context)
        return nullptr;
    // The URI is validated as a one-element list, so an empty result means null.
    const auto objects = contextAdditions::validatedObjectsWithURIStrings(*context, {uri});
    return objects.isEmpty() ? nullptr : objects.first();
}

bool PTHasManagedObjectContext()
{
    PTStoreStack* stack = PTStoreStack::shared();
    return stack && stack->hasManagedObjectContext();
}

pt::store::ObjectContext* PTPrivateManagedObjectContext()
{
    PTStoreStack* stack = PTStoreStack::shared();
    return stack ? stack->privateManagedObjectContext() : nullptr;
}

bool PTLibraryAcceptsChanges()
{
    PTStoreStack* stack = PTStoreStack::shared();
    // With no stack, or no coordinator opened yet, every change is accepted.
    if (!stack || !stack->isReadOnly())
        return true;
    // Queues the read-only alert. Refusals made before the alert is answered share one alert.
    stack->refuseChange();
    return false;
}

void PTSaveTerminationState()
{
    if (const auto shell = PTLibraryShell::installed())
        shell->saveTerminationState();
}

void PTRestoreTerminationState()
{
    if (const auto shell = PTLibraryShell::installed())
        shell->restoreTerminationState();
}

bool PTSaveManagedObjectContext()
{
    return PTSaveManagedObjectContextWithCompletion({});
}

bool PTSaveManagedObjectContextWithCompletion(std::function<void(const pt::Error& error)> completion)
{
    PTStoreStack* stack = PTStoreStack::shared();
    if (!stack) {
        qCWarning(lcLibrary) << "no store host installed";
        if (completion)
            pt::DispatchQueue::main().async([completion] { completion(PTStoreStack::initializeError()); });
        return true;
    }
    stack->save(std::move(completion));
    return true;
}

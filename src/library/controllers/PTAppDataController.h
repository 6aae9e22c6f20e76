#pragma once

#include "library/controllers/PTAppDataProvider.h"

#include <memory>

// Seeds a new library with records, once per library: the library's META records the providers that seeded it,
// so a library made later (by New Library, or a switch to an empty package) starts with the same records as the
// first. Providers are registered at start-up (registerAll); the shell calls check() once during launch, after the
// object store is up.
class PTAppDataController {
public:
    // Registers the built-in providers: the MIT licence, then the other common licences.
    static void registerAll();
    static void registerInitialDataProvider(std::shared_ptr<const PTAppDataProvider> provider);
    // The providers waiting for the check.
    static int registeredCount();
    // Runs, in registration order, the providers that have not seeded the current library, into the main context,
    // and starts a save; each that succeeded is recorded in the library once that save has stored its records. A
    // library made by a version that recorded the providers per user keeps its records as they are: every provider
    // counts as run for it. Empties the registry, so later checks in this process do nothing. Answers whether any
    // provider ran.
    static bool check();
};

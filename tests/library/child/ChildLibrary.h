#pragma once

#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/store/PTStoreFunctions.h"
#include "library/store/PTStoreStack.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/store/Predicate.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <csignal>
#include <functional>
#include <unistd.h>

// The library of a child process that a test kills on purpose, opened from its package as a launch opens it, with
// settings of its own and the store stack over its store file; store failures are said on the standard error,
// which the test passes on.
class ChildLibrary {
public:
    ChildLibrary() = default;
    ChildLibrary(const ChildLibrary&) = delete;
    ChildLibrary& operator=(const ChildLibrary&) = delete;
    ~ChildLibrary()
    {
        PTStoreStack::setHost(nullptr);
        PTLibraryController::setCurrentLibrary(nullptr);
    }

    // False when the package holds no library. The settings are the child's own, or those in the file given, for
    // the test to read what the child stored before it died.
    bool open(const QString& package, const QString& settings = {})
    {
        pt::Defaults::useStorageFile(settings.isEmpty() ? settings_.filePath(QStringLiteral("settings.ini")) : settings);
        PTLibraryController::setCurrentLibrary(PTLibraryController::initWithLibraryPath(package));
        if (!PTLibraryController::currentLibrary())
            return false;
        PTStoreStack::setHost(std::make_shared<Host>(PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath()));
        return true;
    }

    // The stored group or set of that name; null when there is none.
    template <class Entity>
    static Entity* named(const QString& name)
    {
        pt::store::FetchRequest request;
        request.entityName = Entity::EntityName;
        request.predicate = *pt::store::Predicate::parse(QStringLiteral("name=%@"), {name});
        const auto found = PTMainManagedObjectContext()->fetch(request);
        return found && !found->isEmpty() ? Entity::from(found->front()) : nullptr;
    }

    static PTGroup* group(const QString& name) { return named<PTGroup>(name); }

    // Ends the process on the spot, as a crash or the user's kill -9 does.
    [[noreturn]] static void die()
    {
        ::kill(::getpid(), SIGKILL);
        ::_exit(9);
    }

    // Runs the check in every turn of the main queue, the turns of the work under test included.
    static void everyTurn(std::function<void()> check)
    {
        pt::DispatchQueue::main().async([check] {
            check();
            everyTurn(check);
        });
    }

private:
    class Host : public PTStoreStackHost {
    public:
        explicit Host(QString path) : path_(std::move(path)) {}
        QString storePath() const override { return path_; }
        void presentError(const pt::Error& error) override { QTextStream(stderr) << error.toString() << Qt::endl; }
        void saveFailed(const pt::Error& error) override { presentError(error); }

    private:
        QString path_;
    };

    QTemporaryDir settings_;
};

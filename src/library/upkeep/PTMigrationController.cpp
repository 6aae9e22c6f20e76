/*
 * Runs the library's store upgrade, starting on the main queue. beginMigration first looks in the
 * defaults for a failure remembered with the same store path, source model hash and target hash.
 * If one is found, it reports it and calls loadHandler without migrating. Otherwise it shows a
 * progress sheet and queues three blocks on a serial queue: the backup, the migration (skipped
 * when the backup failed) and a hop to the main queue for complete. complete calls loadHandler,
 * then either reports the error or shows completion and, two seconds later, ends the queue and
 * calls completeHandler.
 */
#include "library/upkeep/PTMigrationController.h"

#include "library/PTLibraryController.h"
#include "library/upkeep/PTLibraryShell.h"
#include "library/upkeep/PTMappingItemToItemV6_8.h"
#include "library/upkeep/PackageRemover.h"
#include "library/entities/PTModel.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/Logging.h"
#include "platform/store/StoreCoordinator.h"
#include "platform/store/StoreError.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <atomic>

using pt::store::MigrationStep;
using pt::store::ProgressiveMigrator;
using pt::store::StoreCoordinator;

namespace {

// Atomic because it is set on the migration queue and read through migrationWasPerformed from
// elsewhere.
std::atomic<bool> performed{false};

const QString PathKey = QStringLiteral("path");
const QString SourceKey = QStringLiteral("source");
const QString TargetKey = QStringLiteral("target");
const QString DescriptionKey = QStringLiteral("description");

// When the metadata can't be read the hash is null, so a remembered failure then matches only if
// it was also recorded without a hash.
QString storeModelHash(const QString& storePath)
{
    auto metadata = StoreCoordinator::metadataForStore(storePath);
    return metadata ? metadata->modelHash : QString();
}

} // namespace

PTMigrationController::PTMigrationController(const QString& storePath,
                                             std::shared_ptr<const pt::store::ObjectModel> model)
    : storePath_(storePath)
    , model_(std::move(model))
{
}

PTMigrationController::~PTMigrationController() = default;

ProgressiveMigrator PTMigrationController::migrator()
{
    // The only step, from version7 to the current model: the item policy runs for PTItem, and
    // endEntityMapping runs after it.
    MigrationStep tags{PTModel::version7(), PTModel::current(),
                       {{QStringLiteral("PTItem"), PTMappingItemToItemV6_8::policy()}},
                       &PTMappingItemToItemV6_8::endEntityMapping};
    return ProgressiveMigrator(PTModel::versions(), {tags});
}

bool PTMigrationController::migrationWasPerformed()
{
    return performed;
}

pt::Error PTMigrationController::rememberedFailure(const QString& storePath, const pt::store::ObjectModel& target)
{
    // All three values must match. A new target hash or a changed source hash gives a null error,
    // so the migration is tried again.
    const QVariantMap failure = pt::Defaults::standard().dictionaryForKey(FailedMigrationKey);
    if (failure.value(PathKey).toString() != storePath || failure.value(TargetKey).toString() != target.hash()
        || failure.value(SourceKey).toString() != storeModelHash(storePath))
        return {};
    return pt::store::storeError(pt::store::StoreMigrationFailed, failure.value(DescriptionKey).toString());
}

void PTMigrationController::remember(const pt::Error& error)
{
    pt::Defaults::standard().set(FailedMigrationKey, QVariantMap{{PathKey, storePath_},
                                                                 {SourceKey, storeModelHash(storePath_)},
                                                                 {TargetKey, model_->hash()},
                                                                 {DescriptionKey, error.localizedDescription()}});
    // The failure is written out at once, so it is still there if the process ends soon after.
    pt::Defaults::standard().synchronize();
}

void PTMigrationController::fail(const pt::Error& error)
{
    // Later queued blocks and complete read error_ to decide whether to go on.
    error_ = error;
    qCWarning(lcLibrary).noquote() << "migration failed:" << error.toString();
}

void PTMigrationController::beginMigration()
{
    const auto shell = PTLibraryShell::installed();
    if (pt::Error earlier = rememberedFailure(storePath_, *model_); !earlier.isNull()) {
        // Tried before with these versions and failed: report it, and neither migrate nor restart again.
        fail(earlier);
        if (shell)
            shell->presentError(earlier);
        if (loadHandler)
            loadHandler();
        return;
    }
    if (shell) {
        sheet_ = shell->makeProgressSheet(QStringLiteral("Upgrading your Library..."));
        sheet_->setFloatingMode(true);
        sheet_->setSubTitle(QStringLiteral("Backing up Library..."));
        sheet_->show();
    }
    // The queue is serial, so each block sees error_ as the block before it left it.
    queue_ = std::make_unique<pt::DispatchQueue>(pt::DispatchQueue::serial(QueueLabel));
    queue_->async([this] {
        if (!backupLibrary())
            fail(pt::store::storeError(pt::store::StoreMigrationFailed,
                                       QStringLiteral("The library could not be backed up, so it was not upgraded.")));
    });
    queue_->async([this] {
        // A failed backup skips the migration, but the third block still posts complete, which
        // reports the failure.
        if (!error_.isNull())
            return;
        // The sheet is changed on the main queue. The call is synchronous, so the subtitle is set
        // before the migration starts.
        pt::DispatchQueue::main().sync([this] {
            if (sheet_)
                sheet_->setSubTitle(QStringLiteral("Upgrading Database..."));
        });
        performMigration();
        QThread::sleep(2);
    });
    // Queued last, so complete runs on the main queue only after the backup and migration blocks
    // have finished.
    queue_->async([this] { pt::DispatchQueue::main().async([this] { complete(); }); });
}

bool PTMigrationController::backupLibrary()
{
    PTLibraryController* library = PTLibraryController::currentLibrary();
    // False when no library is current.
    return library && library->backupLibraryWithMode(0, 0, false);
}

bool PTMigrationController::performMigration()
{
    ProgressiveMigrator migrating = migrator();
    migrating.stageHandler = [this](ProgressiveMigrator::Stage stage) {
        qCInfo(lcLibrary) << "migrating" << storePath_ << "reached stage" << int(stage);
    };
    auto passes = migrating.migrate(storePath_, *model_);
    // A failure is both kept for this run and remembered for later launches.
    if (!passes) {
        fail(passes.error());
        remember(passes.error());
        return false;
    }
    // An empty pass list means the store was already at the target, so performed stays false.
    if (!passes->isEmpty())
        performed = true;
    // The backup made first holds the old library; parked stores would only swell the package and its backups.
    PackageRemover(QFileInfo(storePath_).path()).remove(ProgressiveMigrator::parkingFolder(storePath_));
    return true;
}

void PTMigrationController::complete()
{
    // loadHandler runs first, even after a failure.
    if (loadHandler)
        loadHandler();
    if (!error_.isNull()) {
        if (sheet_)
            sheet_->hide();
        if (const auto shell = PTLibraryShell::installed())
            shell->presentError(error_);
        // On failure, completeHandler is never called.
        endMigration();
        return;
    }
    if (sheet_) {
        sheet_->setTitle(QStringLiteral("Upgrade Complete"));
        sheet_->setSubTitle(QStringLiteral("Relaunching..."));
    }
    // endMigration drops the queue from the main queue, after the last queued block has already
    // run.
    pt::DispatchQueue::main().after(2.0, [this] {
        endMigration();
        if (completeHandler)
            completeHandler();
    });
}

void PTMigrationController::endMigration()
{
    queue_.reset();
}

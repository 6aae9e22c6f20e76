#include "library/PTLibraryController.h"

#include "foundation/AsyncCopy.h"
#include "foundation/StringAdditions.h"
#include "foundation/SystemError.h"
#include "library/ImportNaming.h"
#include "library/upkeep/PTFSEventHandlerController.h"
#include "library/upkeep/PTLibraryBackupController.h"
#include "library/upkeep/PTLibraryIndexer.h"
#include "library/upkeep/PTLibraryShell.h"
#include "library/upkeep/PTLibrarySettling.h"
#include "library/upkeep/PTMigrationController.h"
#include "library/upkeep/PTQuitHold.h"
#include "library/upkeep/PTQuitRequest.h"
#include "library/upkeep/PackageWriter.h"
#include "library/store/PTStoreFunctions.h"
#include "library/store/PTStoreStack.h"
#include "platform/plist/PropertyList.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QUuid>

#include <filesystem>
#include <optional>

namespace {

std::unique_ptr<PTLibraryController>& sharedLibrary()
{
    static std::unique_ptr<PTLibraryController> library;
    return library;
}

bool sharedLibraryLoaded = false;

const QLocale& usLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString joined(const QString& base, const QString& relativePath, bool create)
{
    const QString path = relativePath.isEmpty() ? base : QDir(base).filePath(relativePath);
    if (create && !QFileInfo::exists(path))
        QDir().mkpath(path);
    return path;
}

} // namespace

void PTLibraryController::registerDefaults()
{
    pt::Defaults::standard().registerDefaults({{BackupFrequencyKey, 3}});
}

PTLibraryController* PTLibraryController::currentLibrary()
{
    if (!sharedLibraryLoaded) {
        sharedLibraryLoaded = true;
        sharedLibrary() = initWithLibraryPath(location(), true);
    }
    return sharedLibrary().get();
}

void PTLibraryController::setCurrentLibrary(std::unique_ptr<PTLibraryController> library)
{
    sharedLibraryLoaded = true;
    sharedLibrary() = std::move(library);
    if (sharedLibrary())
        sharedLibrary()->makeCurrentLibrary();
}

QString PTLibraryController::defaultName()
{
    return QStringLiteral("Pictern.") + Extension;
}

QString PTLibraryController::defaultBaseDirectory()
{
    const pt::Result<QString> folder = PTStoreStack::applicationFilesDirectory();
    if (folder)
        return *folder;
    qCWarning(lcLibrary).noquote() << folder.error().toString() << folder.error().localizedFailureReason();
    // The path all the same: what is made in it next fails there and says so, rather than landing elsewhere.
    return folder.error().userInfo.value(pt::Error::FilePathKey).toString();
}

QString PTLibraryController::defaultBaseDirectoryByAppendingPath(const QString& relativePath,
                                                                 bool createIntermediateDirectories)
{
    return joined(defaultBaseDirectory(), relativePath, createIntermediateDirectories);
}

QString PTLibraryController::location()
{
    return locationByCheckingExistance(false, nullptr, nullptr);
}

void PTLibraryController::settleSwitch()
{
    pt::Defaults& defaults = pt::Defaults::standard();
    if (const QString tried = defaults.stringForKey(SwitchPathKey); !tried.isEmpty()) {
        defaults.set(PathKey, tried);
        defaults.remove(SwitchPathKey);
        defaults.synchronize();
    }
}

void PTLibraryController::settleMove()
{
    pt::Defaults& defaults = pt::Defaults::standard();
    const QString destination = defaults.stringForKey(MovePathKey);
    if (destination.isEmpty())
        return;
    // The move renamed the package (one step: it stands in one place or the other) but was killed before it
    // stored where: the package found there is the library.
    const QString stored = defaults.stringForKey(PathKey).isEmpty() ? QDir(defaultBaseDirectory()).filePath(defaultName())
                                                                   : defaults.stringForKey(PathKey);
    if (!QFileInfo::exists(stored) && QFileInfo(destination).isDir()) {
        qCInfo(lcLibrary) << "the library was moved to" << destination << "before a kill; opening it there";
        defaults.set(PathKey, destination);
    }
    defaults.remove(MovePathKey);
    defaults.synchronize();
    // A copy to another file system cut short leaves its half beside the destination, and the original half
    // removed beside its old place: hidden, and named for the dead process, they go off the main thread. What
    // stays is said, with where it lies.
    QStringList folders{QFileInfo(destination).path(), QFileInfo(stored).path()};
    folders.removeDuplicates();
    pt::DispatchQueue::global(pt::QueuePriority::Background).async([folders] {
        QStringList left;
        for (const QString& folder : folders)
            left << asyncCopy::removeAbandonedCopies(folder);
        if (left.isEmpty())
            return;
        pt::DispatchQueue::main().async([left] {
            if (const auto shell = PTLibraryShell::installed())
                shell->postNotice(MoveLeftoversTitle, MoveLeftoversMessage.arg(left.join(QStringLiteral(", "))),
                                  [left] {
                                      if (const auto shell = PTLibraryShell::installed())
                                          shell->showFilesInFileManager(left);
                                  });
        });
    });
}

bool PTLibraryController::abandonSwitch()
{
    pt::Defaults& defaults = pt::Defaults::standard();
    if (defaults.stringForKey(SwitchPathKey).isEmpty())
        return false;
    defaults.remove(SwitchPathKey);
    defaults.synchronize();
    return true;
}

QString PTLibraryController::locationByCheckingExistance(bool check, bool* exists, bool* didExist)
{
    const QString tried = pt::Defaults::standard().stringForKey(SwitchPathKey);
    const QString stored = tried.isEmpty() ? pt::Defaults::standard().stringForKey(PathKey) : tried;
    if (didExist)
        *didExist = !stored.isEmpty();
    const QString path = stored.isEmpty() ? QDir(defaultBaseDirectory()).filePath(defaultName()) : stored;
    if (check && exists)
        *exists = QFileInfo::exists(path);
    return path;
}

QString PTLibraryController::computeLocation(const QString& path)
{
    const QFileInfo info(path);
    if (info.suffix().toLower() == Extension)
        return path;
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    return QDir(info.path()).filePath(stem + u'.' + Extension);
}

QString PTLibraryController::dateStringFromDate(const QDateTime& date)
{
    return usLocale().toString(date.isValid() ? date : QDateTime::currentDateTime(), QStringLiteral("MM-dd-yyyy"));
}

QString PTLibraryController::timestampString()
{
    return usLocale().toString(QDateTime::currentDateTime(), QStringLiteral("MM-dd-yyyy@HH-mm-ss"));
}

QString PTLibraryController::defaultNameWithTimestamp()
{
    return QStringLiteral("Pictern-backup-%1.%2").arg(timestampString(), Extension);
}

QString PTLibraryController::applicationShortVersionString()
{
    return QCoreApplication::applicationVersion();
}

std::unique_ptr<PTLibraryController> PTLibraryController::initWithCreatingLibraryAtPath(const QString& path)
{
    std::unique_ptr<PTLibraryController> library(new PTLibraryController(path));
    QDir().mkpath(path);
    library->load();
    return library;
}

std::unique_ptr<PTLibraryController> PTLibraryController::initWithLibraryPath(const QString& path,
                                                                             bool performAutoBackupIntegrityCheck)
{
    if (!QFileInfo(path).isDir())
        return nullptr;
    std::unique_ptr<PTLibraryController> library(new PTLibraryController(path));
    if (performAutoBackupIntegrityCheck)
        library->checkBackupStatus();
    library->load();
    return library;
}

std::unique_ptr<PTLibraryController> PTLibraryController::initWithMissingLibraryAtPath(const QString& path)
{
    std::unique_ptr<PTLibraryController> library(new PTLibraryController(path));
    library->load();
    return library;
}

PTLibraryController::PTLibraryController(const QString& path) : path_(path) {}

PTLibraryController::~PTLibraryController() = default;

void PTLibraryController::load()
{
    terminateObserver_ = pt::NotificationCenter::defaultCenter().addObserver(
        WillTerminateNotification, nullptr, [this](const pt::Notification&) { checkAutoBackup(); });
    const auto stored = pt::PropertyList::fromFile(metaLocation());
    metaWasRead_ = stored.ok() && stored->typeId() == QMetaType::QVariantMap;
    if (metaWasRead_) {
        meta_ = stored->toMap();
        return;
    }
    if (QFileInfo::exists(metaLocation()))
        qCWarning(lcLibrary) << "unreadable META, starting a new one:" << metaLocation();
    meta_ = {
        {MetaVersionKey, InitialVersionNumber},
        {MetaBuildDateKey, QDateTime::currentDateTimeUtc()},
        {MetaBuildVersionKey, applicationShortVersionString()},
    };
}

bool PTLibraryController::synchronizeMeta()
{
    meta_.insert(MetaBuildVersionKey, applicationShortVersionString());
    const auto written = PackageWriter(path_).writePropertyList(MetaFileName, meta_);
    if (!written)
        qCWarning(lcLibrary) << "META not written:" << written.error().toString();
    return written.ok();
}

double PTLibraryController::versionNumber() const
{
    return meta_.value(MetaVersionKey).toDouble();
}

void PTLibraryController::setVersionNumber(double version)
{
    meta_.insert(MetaVersionKey, version);
    synchronizeMeta();
}

QDateTime PTLibraryController::buildDate() const
{
    return meta_.value(MetaBuildDateKey).toDateTime();
}

QString PTLibraryController::buildVersion() const
{
    return meta_.value(MetaBuildVersionKey).toString();
}

QDateTime PTLibraryController::lastBackupDate() const
{
    return meta_.value(MetaBackupDateKey).toDateTime();
}

void PTLibraryController::setLastBackupDate(const QDateTime& date)
{
    meta_.insert(MetaBackupDateKey, date);
    synchronizeMeta();
}

std::optional<QStringList> PTLibraryController::providedData() const
{
    if (!meta_.contains(MetaProvidedDataKey))
        return std::nullopt;
    return meta_.value(MetaProvidedDataKey).toStringList();
}

void PTLibraryController::addProvidedData(const QStringList& names)
{
    QStringList provided = providedData().value_or(QStringList());
    for (const QString& name : names)
        if (!provided.contains(name))
            provided << name;
    meta_.insert(MetaProvidedDataKey, provided);
    synchronizeMeta();
}

void PTLibraryController::makeCurrentLibrary() const
{
    pt::Defaults& defaults = pt::Defaults::standard();
    // The library a switch tries is stored once it has opened (settleSwitch); another one ends the switch.
    if (defaults.stringForKey(SwitchPathKey) == path_)
        return;
    defaults.remove(SwitchPathKey);
    defaults.set(PathKey, path_);
}

void PTLibraryController::createIfNeeded() const
{
    if (!QFileInfo::exists(path_))
        QDir().mkpath(path_);
}

int PTLibraryController::compareVersionWithString(const QString& version) const
{
    return PTCompareVersions(version, buildVersion());
}

int PTLibraryController::compareLibraryVersion(const PTLibraryController& other) const
{
    return compareVersionWithString(other.buildVersion());
}

void PTLibraryController::openInFinder() const
{
    if (const auto shell = PTLibraryShell::installed())
        shell->showFilesInFileManager({path_});
}

void PTLibraryController::handleFSEvent(const PTFSEvent& event) const
{
    PTFSEventHandlerController::sharedController().handleFSEvent(event);
}

QString PTLibraryController::nameWithTimestamp() const
{
    return QStringLiteral("%1-backup-%2.%3").arg(QFileInfo(path_).completeBaseName(), timestampString(), Extension);
}

QString PTLibraryController::persistantStoreCoordinatorPath() const
{
    return QDir(path_).filePath(StoreFileName);
}

bool PTLibraryController::persistantStoreCoordinatorExists() const
{
    return QFileInfo::exists(persistantStoreCoordinatorPath());
}

QString PTLibraryController::metaLocation() const
{
    return QDir(path_).filePath(MetaFileName);
}

QUrl PTLibraryController::locationURL() const
{
    return QUrl::fromLocalFile(path_);
}

QString PTLibraryController::locationByAppendingPath(const QString& relativePath,
                                                     bool createIntermediateDirectories) const
{
    return joined(path_, relativePath, createIntermediateDirectories);
}

void PTLibraryController::checkItegrity()
{
    const QDir base(defaultBaseDirectory());
    const QStringList entries = base.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries.isEmpty())
        return;
    const QString package = QFileInfo(path_).absoluteFilePath();
    for (const QString& name : entries) {
        // What a copy (an opened backup) makes beside its destination is never the library's: a dead process's is
        // removed later by the launch, a running one's is still being made.
        if (QFileInfo(name).suffix() == Extension || asyncCopy::isCopyStagingName(name))
            continue;
        const QString from = base.absoluteFilePath(name);
        if (from == package)
            continue;
        // A rename within one file system: the entry is in one place or the other, never lost. One that cannot
        // move (a name taken in the package) stays where it was.
        if (!QDir().rename(from, QDir(path_).filePath(name)))
            qCWarning(lcLibrary) << "could not move" << from << "into the library";
    }
    synchronizeMeta();
}

qint64 PTLibraryController::backupFrequency()
{
    return pt::Defaults::standard().integerForKey(BackupFrequencyKey);
}

bool PTLibraryController::wantsBackupFromFrequencyReached()
{
    return wantsBackupFromFrequency(backupFrequency(),
                                    pt::Defaults::standard().objectForKey(BackupFrequencyLastCheckKey).toDateTime(),
                                    QDateTime::currentDateTime());
}

bool PTLibraryController::wantsBackupFromFrequency(qint64 frequency, const QDateTime& lastCheck, const QDateTime& now)
{
    if (frequency < EveryQuit || frequency > Monthly)
        return false;
    if (frequency == EveryQuit || !lastCheck.isValid())
        return true;
    // Whole calendar periods: the 5th of two months is not the same day, week 1 of two years not the same week.
    const QDate last = lastCheck.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    switch (frequency) {
    case Daily:
        return last != today;
    case Weekly: {
        int lastYear = 0;
        int thisYear = 0;
        const int lastWeek = last.weekNumber(&lastYear);
        return lastWeek != today.weekNumber(&thisYear) || lastYear != thisYear;
    }
    default:
        return last.year() != today.year() || last.month() != today.month();
    }
}

void PTLibraryController::checkBackupStatus()
{
    const QString markerPath = QDir(path_).filePath(BackupMarkerFileName);
    QDateTime date;
    if (QFileInfo::exists(markerPath)) {
        const auto marker = pt::PropertyList::fromFile(markerPath);
        if (marker && marker->typeId() == QMetaType::QVariantMap)
            date = marker->toMap().value(PTLibraryBackupController::MarkerDateKey).toDateTime().toLocalTime();
    } else if (!QFileInfo(path_).fileName().contains(QLatin1String("backup"))) {
        return;
    }
    const QString base = defaultBaseDirectoryByAppendingPath({}, true);
    const QString name = PTSafeUniqueFileName(
        QStringLiteral("%1@%2.%3").arg(QFileInfo(defaultName()).completeBaseName(), dateStringFromDate(date), Extension),
        base);
    PTLibraryBackupController backup(this);
    backup.destinationPath = QDir(base).filePath(name);
    backup.title = QStringLiteral("Importing from Backup");
    backup.subtitle = QStringLiteral("We have detected you are loading a Library which is has been marked as a backup. "
                                     "Please wait whilst we Import it.");
    backup.completionTimeout = 2.0;
    backup.completionText = QStringLiteral("Import Complete");
    backup.allowsCancellation = false;
    backup.buttonControlLabel = QStringLiteral("Continue");
    if (!backup.backupByPresentingModalForMode(PTLibraryBackupController::PresetDestination,
                                               PTLibraryBackupController::ImportSheet)) {
        // The copy failed: open the package as it is rather than not at all.
        qCWarning(lcLibrary) << "could not import the backup copy" << path_;
        return;
    }
    QFile::remove(QDir(backup.destinationPath).filePath(BackupMarkerFileName));
    path_ = backup.destinationPath;
    makeCurrentLibrary();
}

void PTLibraryController::checkAutoBackup()
{
    // Every open package hears the notification; only the current library backs up.
    if (sharedLibrary().get() != this || PTMigrationController::migrationWasPerformed())
        return;
    const bool wanted = wantsBackupFromFrequencyReached();
    pt::Defaults::standard().set(BackupFrequencyLastCheckKey, QDateTime::currentDateTimeUtc());
    pt::Defaults::standard().synchronize();
    if (!wanted)
        return;
    const auto shell = PTLibraryShell::installed();
    if (shell)
        shell->saveTerminationState();
    // Once the imports and removals the quit waits for have ended, so that the copy holds all they made; the
    // backup saves the last changes before it copies.
    PTQuitHold::afterWork([this, shell] {
        backupLibraryWithMode(PTLibraryBackupController::DefaultLocation,
                              PTLibraryBackupController::SelfClosingSheet, false);
        if (shell)
            shell->restoreTerminationState();
    });
}

QString PTLibraryController::moveToLocation(const QString& path, pt::Error* error)
{
    synchronizeMeta();
    return movePackage(path_, computeLocation(path), error);
}

QString PTLibraryController::unusedLocationInBaseDirectory(const QString& name)
{
    const QDir base(defaultBaseDirectoryByAppendingPath(QString(), true));
    QString stem = QFileInfo(computeLocation(name)).completeBaseName();
    while (stem.startsWith(u'.'))
        stem.remove(0, 1); // never a hidden library
    if (stem.isEmpty())
        stem = QFileInfo(defaultName()).completeBaseName();
    QString candidate = base.filePath(stem + u'.' + Extension);
    for (int n = 2; QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base.filePath(QStringLiteral("%1 %2.%3").arg(stem, QString::number(n), Extension));
    return candidate;
}

QString PTLibraryController::movePackage(const QString& from, const QString& destination, pt::Error* error)
{
    namespace fs = std::filesystem;
    const auto failed = [&](int errorNumber, const QString& at) {
        if (error)
            *error = systemError(QStringLiteral("NSPOSIXErrorDomain"), errorNumber, at);
        return QString();
    };
    if (QFileInfo::exists(destination))
        return failed(EEXIST, destination);
    std::error_code ec;
    fs::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(destination).toStdString(), ec);
    if (ec == std::errc::cross_device_link) {
        // Another file system: the whole copy is in place before the original goes. What a kill leaves half made,
        // here or of the original, is named for this process, and the launch after it removes it (settleMove).
        const QString staging = asyncCopy::ownedPathBeside(destination, QStringLiteral("moving"));
        ec.clear();
        fs::copy(QFile::encodeName(from).toStdString(), QFile::encodeName(staging).toStdString(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (!ec)
            fs::rename(QFile::encodeName(staging).toStdString(), QFile::encodeName(destination).toStdString(), ec);
        if (ec) {
            std::error_code ignored;
            fs::remove_all(QFile::encodeName(staging).toStdString(), ignored);
            return failed(ec.value(), destination);
        }
        // The original leaves its name at once, so that nothing opens it half removed after a kill.
        const QString leaving = asyncCopy::ownedPathBeside(from, QStringLiteral("moved"));
        fs::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(leaving).toStdString(), ec);
        fs::remove_all(QFile::encodeName(ec ? from : leaving).toStdString(), ec);
        if (ec)
            qCWarning(lcLibrary) << "moved library copied; the original could not be removed:" << from;
        return destination;
    }
    if (ec)
        return failed(ec.value(), destination);
    return destination;
}

QString PTLibraryController::backupToLocation(const QString& path, pt::Error* error)
{
    const QString destination = computeLocation(path);
    PTLibraryBackupController backup(this);
    if (auto copied = backup.copyPackageBlocking(destination); !copied) {
        if (error)
            *error = copied.error();
        return {};
    }
    setLastBackupDate(QDateTime::currentDateTimeUtc());
    return destination;
}

bool PTLibraryController::switchLibrary()
{
    const auto shell = PTLibraryShell::installed();
    if (!shell)
        return false;
    PTLibraryShell::PanelRequest request;
    request.title = QStringLiteral("Switch Library");
    request.prompt = QStringLiteral("Switch");
    request.allowedExtensions = {Extension};
    // A library is a folder chosen as one item, never entered.
    request.packageExtensions = {Extension};
    request.shouldShowFilename = [this](const QString& path) { return panelShouldShowFilename(path); };
    const QString chosen = shell->runOpenPanel(request);
    return !chosen.isEmpty() && switchLibraryToLibraryAtURL(chosen);
}

QString PTLibraryController::refusalToSwitchTo(const QString& path)
{
    const auto other = initWithLibraryPath(path, false);
    if (!other)
        return QStringLiteral("There is no Library at %1.").arg(path);
    // An empty package is a new library: the restart creates its files.
    if (QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return {};
    if (!other->metaWasRead_)
        return QStringLiteral("The folder %1 is not a Pictern Library: its META file is missing or cannot be read.")
            .arg(path);
    if (!QFileInfo(other->persistantStoreCoordinatorPath()).isFile())
        return QStringLiteral("The Library at %1 has no database (%2).").arg(path, StoreFileName);
    const QString version = applicationShortVersionString();
    if (PTCompareVersions(version, other->buildVersion()) < 0)
        return QStringLiteral("Sorry, the Library you are trying to switch to was built using a newer version of "
                              "Pictern (%1). Please upgrade your version of Pictern (%2).")
            .arg(other->buildVersion(), version);
    return {};
}

bool PTLibraryController::switchLibraryToLibraryAtURL(const QString& path)
{
    const auto shell = PTLibraryShell::installed();
    if (const QString refusal = refusalToSwitchTo(path); !refusal.isEmpty()) {
        qCWarning(lcLibrary).noquote() << "not switching to" << path << ":" << refusal;
        if (shell)
            shell->presentAlert(QStringLiteral("Unable to Switch Library"), refusal);
        return false;
    }
    const QString target = path;
    if (!shell) {
        PTLibrarySettling::afterSettling([this, target] { switchLibraryTo(target, 3.0, true); });
        return true;
    }
    activeSheet_ = shell->makeProgressSheet(QStringLiteral("Switching Library..."));
    activeSheet_->setFloatingMode(true);
    const bool started = runWhenSettled(*activeSheet_, SwitchWaitsMessage,
                                        [this, target](const PTProgressSheet::Completion& completion) {
                                            switchLibraryTo(target, 3.0, true);
                                            completion(0, false);
                                        });
    if (!started)
        activeSheet_.reset();
    return started;
}

void PTLibraryController::switchLibraryTo(const QString& path, double timeInterval, bool untried)
{
    if (untried) {
        pt::Defaults::standard().set(SwitchPathKey, path);
        pt::Defaults::standard().synchronize();
    } else {
        storePath(path);
    }
    PTQuitRequest::afterPause(timeInterval, [] {
        if (const auto shell = PTLibraryShell::installed()) {
            shell->forceNextAvailableTermination(true);
            shell->restartApplication();
        }
    });
}

void PTLibraryController::storePath(const QString& path)
{
    pt::Defaults& defaults = pt::Defaults::standard();
    defaults.remove(SwitchPathKey);
    defaults.remove(MovePathKey);
    defaults.set(PathKey, path);
    defaults.synchronize();
}

void PTLibraryController::moveLibrary()
{
    const auto shell = PTLibraryShell::installed();
    if (!shell)
        return;
    PTLibraryShell::PanelRequest request;
    request.title = QStringLiteral("Move Library");
    request.prompt = QStringLiteral("Move");
    request.proposedName = QFileInfo(path_).fileName();
    const QString chosen = shell->runSavePanel(request);
    if (chosen.isEmpty())
        return;
    activeSheet_ = shell->makeProgressSheet(QStringLiteral("Moving Library..."));
    activeSheet_->setFloatingMode(true);
    const std::shared_ptr<PTProgressSheet> sheet = activeSheet_;
    const bool started = runWhenSettled(*sheet, MoveWaitsMessage, [this, shell, chosen, sheet](
                                                                      const PTProgressSheet::Completion& completion) {
        // Every save has ended; closing the store folds its log into the file, and nothing writes it again.
        if (PTStoreStack* stack = PTStoreStack::shared())
            if (auto closed = stack->closeStore(); !closed)
                qCWarning(lcLibrary).noquote() << "store not closed before the move:" << closed.error().toString();
        // Before any file moves: a kill between the move and the record of where it went still finds the library,
        // and the next launch removes what a copy to another file system left half made beside it.
        const QString destination = computeLocation(chosen);
        pt::Defaults::standard().set(MovePathKey, destination);
        pt::Defaults::standard().synchronize();
        // META is written here, on the main thread as every other write of it, and not again until the package
        // stands in its new place.
        synchronizeMeta();
        // A quit asked meanwhile waits until the settings name the package where it stands, so that the next launch
        // opens it, and the sheet says so. Taken and let go on the main thread.
        auto hold = std::make_shared<std::optional<PTQuitHold>>(std::in_place);
        sayWhenTheQuitWaits(sheet, hold, MoveHoldsQuitMessage);
        // Off the main thread: another file system means copying the whole package.
        pt::DispatchQueue::global(pt::QueuePriority::High).async([this, shell, from = path_, destination, sheet,
                                                                  completion, hold] {
            pt::Error error;
            const QString moved = movePackage(from, destination, &error);
            if (moved.isEmpty()) {
                pt::DispatchQueue::main().async([this, shell, error, hold] {
                    activeSheet_.reset();
                    shell->presentError(error);
                    hold->reset();
                    // The store is closed: start again on the library where it is.
                    switchLibraryTo(path_, 0);
                });
                completion(-1001, true);
                return;
            }
            completion(-1000, false);
            // The library lives there now: what writes its META until the restart (the quit among them) writes
            // it there, and every launch from now on opens it there.
            pt::DispatchQueue::main().async([this, moved, sheet, hold] {
                path_ = moved;
                storePath(moved);
                hold->reset();
                PTQuitRequest::afterPause(3.0, [this, moved, sheet] {
                    sheet->setTitle(QStringLiteral("Move Complete!"));
                    sheet->setSubTitle(QStringLiteral("Restarting Pictern..."));
                    PTQuitRequest::afterPause(3.0, [this, moved] { switchLibraryTo(moved, 0); });
                });
            });
        });
    });
    if (!started)
        activeSheet_.reset();
}

bool PTLibraryController::backupLibraryWithMode(int mode, int userInterfaceMode, bool presentBackupOnCompletion)
{
    PTLibraryBackupController backup(this);
    if (!backup.backupByPresentingModalForMode(mode, userInterfaceMode))
        return false;
    setLastBackupDate(QDateTime::currentDateTimeUtc());
    if (presentBackupOnCompletion)
        if (const auto shell = PTLibraryShell::installed())
            shell->showFilesInFileManager({backup.destinationPath});
    return true;
}

void PTLibraryController::reindexWithRestart(bool restart, pt::store::ObjectContext* context)
{
    const auto shell = PTLibraryShell::installed();
    if (!shell || !context)
        return;
    const std::shared_ptr<PTProgressSheet> sheet = shell->makeProgressSheet(QStringLiteral("Indexing Library"));
    sheet->setFloatingMode(true);
    sheet->setSubTitle(QStringLiteral("Checking Library Itegrity..."));
    const auto coordinator = context->sharedCoordinator();
    const auto main = pt::DispatchQueue::main();
    runWhenSettled(*sheet, ReindexWaitsMessage, [=](const PTProgressSheet::Completion& completion) {
        // A quit asked meanwhile waits until the changes are in the main context, which its final save stores, and
        // the sheet says so. Taken and let go on the main thread.
        auto hold = std::make_shared<std::optional<PTQuitHold>>(std::in_place);
        sayWhenTheQuitWaits(sheet, hold, ReindexHoldsQuitMessage);
        PTQuitRequest::afterPause(1.0, [=] {
            sheet->setSubTitle(QStringLiteral("Fixing Library..."));
            // The work holds no queue: it merges when it has returned, and the paused steps follow it.
            pt::DispatchQueue::global(pt::QueuePriority::High).async([=] {
                const pt::store::DidSave changes = PTLibraryIndexer::reindex(coordinator);
                main.async([=] {
                    context->mergeChanges(changes);
                    hold->reset();
                    PTQuitRequest::afterPause(4.0, [=] {
                        sheet->setTitle(QStringLiteral("Indexing Complete"));
                        if (restart)
                            sheet->setSubTitle(QStringLiteral("Restarting Pictern..."));
                        PTQuitRequest::afterPause(2.0, [=] {
                            PTSaveManagedObjectContext();
                            completion(1, true);
                            if (restart)
                                shell->restartApplication();
                        });
                    });
                });
            });
        });
    });
}

void PTLibraryController::sayWhenTheQuitWaits(const std::shared_ptr<PTProgressSheet>& sheet,
                                              const std::shared_ptr<std::optional<PTQuitHold>>& hold,
                                              const QString& message)
{
    // A quit asked once the hold has gone waits for nothing here.
    PTQuitRequest::whenAsked([sheet = std::weak_ptr(sheet), hold = std::weak_ptr(hold), message] {
        const auto shown = sheet.lock();
        if (const auto held = hold.lock(); shown && held && held->has_value())
            shown->setMessage(message);
    });
}

bool PTLibraryController::runWhenSettled(PTProgressSheet& sheet, const QString& waiting, SettledStart start)
{
    // Main thread only: the cancel handler, the work's main-queue steps and the settling all run there.
    struct Run {
        bool cancelled = false;
        bool started = false;
        PTProgressSheet::Completion completion;
    };
    const auto run = std::make_shared<Run>();
    // Ctrl+Q quits from it as under every other sheet: the quit waits for the work under way, and for what starts
    // here while it holds one.
    sheet.setLetsQuitKeyThrough(true);
    const bool waits = !PTLibrarySettling::isSettled();
    if (waits) {
        sheet.setMessage(waiting);
        sheet.setAllowsCancellation(true);
        sheet.setCancelHandler([run, &sheet] {
            if (run->started || run->cancelled)
                return;
            run->cancelled = true;
            sheet.setAllowsCancellation(false);
            if (run->completion)
                run->completion(0, true);
        });
    }
    sheet.runModal([run, start = std::move(start), &sheet, waits](const PTProgressSheet::Completion& completion) {
        pt::DispatchQueue::main().async([run, start, &sheet, waits, completion] {
            run->completion = completion;
            if (run->cancelled) {
                completion(0, true);
                return;
            }
            PTLibrarySettling::afterSettling([run, start, &sheet, waits, completion] {
                // A quit asked meanwhile goes on; what would have started waits for no one any more.
                if (run->cancelled || PTQuitRequest::pending()) {
                    if (!run->cancelled)
                        completion(0, true);
                    run->cancelled = true;
                    return;
                }
                run->started = true;
                if (waits) {
                    sheet.setAllowsCancellation(false);
                    sheet.setMessage(QString());
                }
                start(completion);
            });
        });
    });
    // The sheet's cancel handler holds the run: let go of it now the wait is over.
    if (waits)
        sheet.setCancelHandler(nullptr);
    return run->started;
}

std::shared_ptr<PTProgressPanel> PTLibraryController::progressPanel()
{
    if (!progressPanel_ && pt::DispatchQueue::main().isCurrent()) {
        if (const auto shell = PTLibraryShell::installed())
            progressPanel_ = shell->makeProgressPanel();
    }
    return progressPanel_;
}

void PTLibraryController::runModalProgressPanelWithBlock(std::function<void()> block)
{
    // Held for the whole run: the block may outlive a shell or a library that goes away meanwhile.
    const std::shared_ptr<PTProgressPanel> panel = progressPanel();
    if (panel)
        panel->show();
    // The main thread goes on serving the window (drawing, the main queue) while the block works; only the
    // panel's modality keeps the user off the window.
    QEventLoop loop;
    const QPointer<QEventLoop> waiting(&loop);
    pt::DispatchQueue::global(pt::QueuePriority::High).async([block = std::move(block), waiting] {
        if (block)
            block();
        pt::DispatchQueue::main().async([waiting] {
            if (waiting)
                waiting->quit();
        });
    });
    loop.exec();
    if (panel)
        panel->hide();
}

void PTLibraryController::hideModalProgressPanel()
{
    if (const auto panel = progressPanel())
        panel->hide();
}

void PTLibraryController::setProgressTitle(const QString& title)
{
    if (const auto panel = progressPanel())
        panel->setTitle(title);
}

void PTLibraryController::setProgressDescription(const QString& description)
{
    if (const auto panel = progressPanel())
        panel->setDescription(description);
}

bool PTLibraryController::panelShouldShowFilename(const QString& path) const
{
    const QFileInfo candidate(path);
    const QFileInfo package(path_);
    const QString a = candidate.canonicalFilePath().isEmpty() ? candidate.absoluteFilePath() : candidate.canonicalFilePath();
    const QString b = package.canonicalFilePath().isEmpty() ? package.absoluteFilePath() : package.canonicalFilePath();
    return a != b;
}

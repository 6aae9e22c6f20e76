/*
 * Sets up and tears down the shared fixture of the library upkeep tests and supplies small helpers
 * for them. SetUp points XDG_DATA_HOME and the settings file at the temporary home and installs a
 * fake shell, and TearDown undoes these so the next test starts from the same state.
 * makeCurrentLibrary relies on SetUp having run and leaves a current library that TearDown drops.
 */
#include "UpkeepTestSupport.h"

#include "library/upkeep/PTLibraryBackupController.h"
#include "library/upkeep/PTQuitRequest.h"
#include "library/entities/PTItem.h"
#include "library/entities/PTModel.h"
#include "platform/runtime/Defaults.h"
#include "platform/store/ObjectContext.h"

#include "StoreTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace pt::test {

void writeFile(const QString& path, const QByteArray& content)
{
    // QFile::open does not create folders, so missing parents are made first; a failed open fails
    // the test, and ASSERT_TRUE then returns from this helper only, not from the calling test.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QStringList IconFilesOnly::validateURLStrings(const QStringList& paths, quint64) const
{
    QStringList accepted;
    for (const QString& path : paths) {
        // Only the last suffix counts, in any case: "a.SVG" is accepted, "a.svg.txt" is not.
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == "svg" || suffix == "png")
            accepted.append(path);
    }
    return accepted;
}

std::optional<QString> IconFilesOnly::invalidIconReason(int, qint64, const QString&, qint64 itemType) const
{
    return itemType == PTItem::SVG || itemType == PTItem::PNG ? std::nullopt
                                                              : std::optional<QString>(QStringLiteral("not an icon file"));
}

void UpkeepTest::SetUp()
{
    // Test mode is turned off so the standard paths follow the redirected XDG_DATA_HOME; TearDown
    // turns it back on.
    QStandardPaths::setTestModeEnabled(false);
    previousDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    pt::Defaults::useStorageFile(home.filePath("settings.ini"));
    PTLibraryController::registerDefaults();
    QCoreApplication::setApplicationVersion("2.4.1");
    shell = std::make_shared<FakeLibraryShell>();
    PTLibraryShell::install(shell);
}

void UpkeepTest::TearDown()
{
    // Resets the pending quit, the shell and the current library, all process-wide, before the
    // environment is put back.
    PTQuitRequest::setPending(false);
    PTLibraryShell::install(nullptr);
    PTLibraryController::setCurrentLibrary(nullptr);
    qputenv("XDG_DATA_HOME", previousDataHome);
    QStandardPaths::setTestModeEnabled(true);
}

PTLibraryController* UpkeepTest::makeCurrentLibrary(int items)
{
    auto library = PTLibraryController::initWithCreatingLibraryAtPath(QDir(baseFolder()).filePath("Pictern.ptlibrary"));
    library->synchronizeMeta();
    {
        // The store is filled in its own scope so the context and coordinator are destroyed before
        // the library becomes current.
        auto coordinator = store::StoreCoordinator::open(library->persistantStoreCoordinatorPath(), PTModel::current());
        EXPECT_TRUE(coordinator.ok());
        store::ObjectContext context(store::ObjectContext::Kind::Confinement, *coordinator);
        store::ManagedObject* set = makeObject(context, "PTCollection", "Arrows");
        set->setValue("identifier", QStringLiteral("SET-1"));
        for (int i = 0; i < items; ++i)
            makeObject(context, "PTItem", QStringLiteral("item %1").arg(i))->setToOne("collection", set);
        EXPECT_TRUE(context.save().ok());
    }
    // Only item-0 of SET-1 gets a file on disk; the other items are records only.
    writeFile(library->locationByAppendingPath("Sets/SET-1/item-0.svg", false), "<svg/>");
    PTLibraryController::setCurrentLibrary(std::move(library));
    return PTLibraryController::currentLibrary();
}

QStringList UpkeepTest::backups() const
{
    return QDir(PTLibraryBackupController::defaultBackupLocation()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace pt::test

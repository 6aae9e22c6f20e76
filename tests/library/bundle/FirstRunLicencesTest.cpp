// The licences of a first run stay in the main context until the first save, while a bundle's import and a backup
// read the store file: each sees them all the same.
#include "BundleTestSupport.h"

#include "StoreTestSupport.h"
#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "library/bundle/PTTernImporter.h"
#include "library/controllers/PTAppDataController.h"
#include "library/upkeep/PTLibraryBackupController.h"
#include "platform/runtime/Defaults.h"

#include <QDir>
#include <QFile>

namespace {

using pt::test::BundleTest;

enum class Reader { BundleImport, Backup };

class FirstRunLicences : public BundleTest, public ::testing::WithParamInterface<Reader> {
protected:
    QStringList licenceNames()
    {
        QStringList names;
        for (PTLicence* licence : all<PTLicence>())
            names << licence->name();
        names.sort();
        return names;
    }

    // Imports a bundle whose set and icon name the MIT licence in other letters; answers the licences the library
    // holds then, with the name of the licence the set came in with.
    QStringList importBundleNamingMIT()
    {
        const QString bundle = writeBundle("licensed", gzipped(QJsonObject{
            {"licences", QJsonObject{{"L", QJsonObject{{"identifier", "L"}, {"name", " m I t "}, {"url", ""}, {"text", ""}}}}},
            {"sets", QJsonObject{{"S", QJsonObject{{"identifier", "S"}, {"name", "Licensed"}, {"licence", "L"}}}}},
            {"items", QJsonObject{{"I", QJsonObject{{"identifier", "I"}, {"name", "I"}, {"file", "a.svg"}, {"parent", "S"},
                                                    {"licence", "L"}}}}},
        }));
        EXPECT_TRUE(QFile::copy(pt::test::themeIcon(), QDir(bundle).filePath("icons/a.svg")));
        const Imported imported = importAndWait(bundle);
        EXPECT_EQ(imported.objects.size(), 1);
        PTCollection* set = imported.objects.isEmpty() ? nullptr
                                                       : PTCollection::from(context().existingObjectWithID(imported.objects[0]));
        EXPECT_TRUE(set && set->licence());
        return licenceNames() << QStringLiteral("set: ") + (set && set->licence() ? set->licence()->name() : QString());
    }

    // Backs the library up as Back Up Now does; answers the licences the copy holds.
    QStringList backUp()
    {
        pt::Defaults::standard().set(PTLibraryBackupController::BackupPathKey, out.filePath("Backups"));
        PTLibraryBackupController backup(PTLibraryController::currentLibrary());
        EXPECT_TRUE(backup.backupByPresentingModalForMode(PTLibraryBackupController::DefaultLocation,
                                                          PTLibraryBackupController::NoSheet));
        const QString names = pt::test::queryStore(
            QDir(backup.destinationPath).filePath(PTLibraryController::StoreFileName),
            "SELECT group_concat(name, '|') FROM (SELECT name FROM PTLicence ORDER BY name)");
        return names.split(u'|', Qt::SkipEmptyParts);
    }
};

TEST_P(FirstRunLicences, AreSeenBeforeTheFirstSave)
{
    PTAppDataController::registerAll();
    ASSERT_TRUE(PTAppDataController::check());
    const QStringList firstRun = licenceNames();
    ASSERT_TRUE(firstRun.contains("MIT"));

    switch (GetParam()) {
    case Reader::BundleImport:
        EXPECT_EQ(importBundleNamingMIT(), QStringList(firstRun) << "set: MIT") << "the bundle's licence was made anew";
        break;
    case Reader::Backup:
        EXPECT_EQ(backUp(), firstRun);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FirstRunLicences, ::testing::Values(Reader::BundleImport, Reader::Backup),
                         [](const ::testing::TestParamInfo<Reader>& info) {
                             return info.param == Reader::BundleImport ? "BundleImport" : "Backup";
                         });

} // namespace

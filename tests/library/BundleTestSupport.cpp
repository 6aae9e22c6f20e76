/*
 * Runs bundle exports and imports to completion inside a test by running the main queue until
 * their completion handlers fire. It also builds bundle folders by hand, with a META file for the
 * importer to read. importAndWait gathers the objects, errors and skipped count, then purges the
 * importer and saves the context. Fetches made later through all() therefore read the store as the
 * import left it. readMeta and gzipped are the two halves of META's encoding: gzip over JSON text.
 */
#include "BundleTestSupport.h"

#include "TestSupport.h"
#include "foundation/DataAdditions.h"
#include "library/bundle/PTTernExporter.h"
#include "library/bundle/PTTernImporter.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace pt::test {

void BundleTest::exportAndWait(store::ManagedObject* object, const QString& path)
{
    // done is captured by reference, so the handler has to fire before this frame returns, which
    // the wait below ensures or fails on.
    bool done = false;
    auto exporter = PTTernExporter::create(object, path);
    exporter->setCompletionHandler([&done] { done = true; });
    exporter->begin();
    // On a timeout ASSERT_TRUE fails the test and returns from this function at once.
    ASSERT_TRUE(runMainQueueUntil([&] { return done; }));
}

BundleTest::Imported BundleTest::importAndWait(const QString& path)
{
    Imported imported;
    bool done = false;
    auto importer = PTTernImporter::create(path);
    importer->setErrorHandler([&imported](const pt::Error& error) { imported.errors.append(error); });
    importer->setCompletionHandler([&](const QVector<store::ObjectID>& objects) {
        imported.objects = objects;
        done = true;
    });
    importer->begin();
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // after a timeout the caller still gets whatever errors arrived.
    EXPECT_TRUE(runMainQueueUntil([&] { return done; }));
    imported.skipped = importer->skippedRecordCount();
    // Purged and saved before returning, so the caller reads the store as it stands after the
    // import.
    PTTernImporter::purge();
    saveAndWait();
    return imported;
}

QJsonObject BundleTest::readMeta(const QString& bundle)
{
    QFile file(QDir(bundle).filePath(QStringLiteral("META")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const auto json = dataAdditions::gunzippedData(file.readAll());
    EXPECT_TRUE(json.ok());
    // A failed gunzip gives an empty object once the failure is recorded; invalid JSON gives a
    // null document, whose object() is also empty.
    return json ? QJsonDocument::fromJson(*json).object() : QJsonObject();
}

QString BundleTest::writeBundle(const QString& name, const QByteArray& meta)
{
    const QString bundle = out.filePath(name + QStringLiteral(".pictern"));
    // mkpath makes the .pictern folder and its icons subfolder in one call, inside the temporary
    // directory.
    QDir().mkpath(QDir(bundle).filePath(QStringLiteral("icons")));
    QFile file(QDir(bundle).filePath(QStringLiteral("META")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes go in as given, not compressed, so a test can hand over malformed META; gzipped()
    // makes a well-formed one.
    file.write(meta);
    return bundle;
}

QByteArray BundleTest::gzipped(const QJsonObject& object)
{
    // A failed compression gives empty bytes.
    return dataAdditions::gzippedData(QJsonDocument(object).toJson()).valueOr({});
}

PTGroup* BundleTest::makeGroup(const QString& name, PTGroup* parent)
{
    PTGroup* group = PTGroup::insert(context());
    group->setName(name);
    group->setGroup(parent);
    return group;
}

PTLicence* BundleTest::makeLicence(const QString& name)
{
    PTLicence* licence = PTLicence::insert(context());
    licence->setName(name);
    return licence;
}

} // namespace pt::test

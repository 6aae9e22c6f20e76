/*
 * Tests the starter-set downloader against a loopback HTTP server. One test exports a collection
 * to a bundle, zips it and serves it, then checks that the download imports it once, while a
 * non-archive response reports false. Another test serves a zip of many entries and destroys the
 * downloader mid-unpack. Each run waits on the main queue and then on background workers before
 * checking that the download folders match their earlier state.
 */
#include "transfer/PTStarterSetDownloader.h"

#include "DownloadTestSupport.h"
#include "ImportTestSupport.h"
#include "LoopbackHTTPServer.h"
#include "TestSupport.h"

#include "foundation/SSZipArchive.h"
#include "transfer/PTURLDownloader.h"
#include "library/bundle/PTTernExporter.h"
#include "library/controllers/PTCollectionController.h"
#include "library/entities/PTCollection.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <optional>

namespace pt::test {

class StarterSetTest : public ImportTest {};

// The starter set as a new user gets it: a zip holding one exchange bundle, imported into the library; anything
// else ends with nothing imported and says so once. Either way the download's folder goes.
TEST_F(StarterSetTest, AZippedBundleIsImportedAndAnythingElseIsNot)
{
    // Importing this set later gives a second collection with the same name, which the count
    // further down expects.
    PTCollection* set = makeSet(QStringLiteral("Starter Icons"));
    makeItem(set, QStringLiteral("next"), QStringLiteral("next.svg"));
    saveAndWait();
    bool exported = false;
    const QString bundle = sources.filePath(QStringLiteral("Starter.pictern"));
    const auto exporter = PTTernExporter::create(set, bundle);
    exporter->setCompletionHandler([&exported] { exported = true; });
    exporter->begin();
    ASSERT_TRUE(runMainQueueUntil([&] { return exported; }));
    ASSERT_TRUE(SSZipArchive::createZipFileAtPath(sources.filePath(QStringLiteral("starter.zip")), bundle, true));
    QFile zip(sources.filePath(QStringLiteral("starter.zip")));
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    const QByteArray zipped = zip.readAll();

    // Every path gets status 200, so the failing case reaches the downloader as a successful
    // download whose body is plain text rather than an archive.
    LoopbackHTTPServer server([&](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        socket->write(request.path == "/starter.zip" ? LoopbackHTTPServer::response(200, zipped)
                                                     : LoopbackHTTPServer::response(200, "not a bundle"));
        socket->disconnectFromHost();
    });
    PTStarterSetDownloader downloader;
    const auto run = [&](const QString& path, QList<double>* progress) {
        std::optional<bool> imported;
        int calls = 0;
        // The folders are recorded before each run, so the later check compares against them
        // instead of expecting none.
        const QStringList downloadsBefore = downloadFolders();
        downloader.downloadStarterSet(
            server.url(path), [progress](double fraction) { progress->append(fraction); },
            [&](bool result) {
                imported = result;
                ++calls;
            });
        EXPECT_TRUE(runMainQueueUntil([&] { return imported.has_value(); })) << path.toStdString();
        // Settling workers after the completion means a late second callback would still show up
        // in the call count.
        EXPECT_TRUE(pt::test::settleWorkers());
        EXPECT_EQ(calls, 1) << path.toStdString();
        // Imported or not, nothing of the download is kept.
        EXPECT_TRUE(runMainQueueUntil([&] { return downloadFolders() == downloadsBefore; }))
            << path.toStdString() << " left " << downloadFolders().join(u' ').toStdString();
        // A run whose completion never arrives counts as not imported.
        return imported.value_or(false);
    };

    QList<double> progress;
    EXPECT_TRUE(run(QStringLiteral("/starter.zip"), &progress));
    ASSERT_FALSE(progress.isEmpty());
    // The final fraction of -1 marks the import stage that follows the download.
    EXPECT_EQ(progress.last(), -1) << "the import follows the download";
    int named = 0;
    for (PTCollection* collection : PTCollectionController::sharedController().collections())
        named += collection->name() == QStringLiteral("Starter Icons") ? 1 : 0;
    // Two matches: the set made above and its imported copy.
    EXPECT_EQ(named, 2);

    progress.clear();
    EXPECT_FALSE(run(QStringLiteral("/notes.txt"), &progress));
}

// A downloader that goes while its archive unpacks: the unzip stops soon after, and once it has, nothing of the
// download is left.
TEST_F(StarterSetTest, ADownloaderDestroyedWhileUnzippingLeavesNothing)
{
    // With 20000 entries, unpacking lasts long enough to destroy the downloader partway through;
    // the final check allows fewer than 5000 created files.
    constexpr int kEntries = 20000;
    const QByteArray zip = zipWithManyEntries(kEntries);
    LoopbackHTTPServer server([&](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        socket->write(LoopbackHTTPServer::response(200, zip));
        socket->disconnectFromHost();
    });
    // Emptying the downloads folder first means the unpacking folder found next, and the emptiness
    // check later, concern only this download.
    QDir(PTURLDownloader::downloadsFolder()).removeRecursively();
    auto downloader = std::make_unique<PTStarterSetDownloader>();
    downloader->downloadStarterSet(server.url(QStringLiteral("/starter.zip")), {}, [](bool) {});
    QString unpacking;
    ASSERT_TRUE(runMainQueueUntil([&] { return !(unpacking = unpackingFolder()).isEmpty(); }));
    CreationCounter created(unpacking);
    ASSERT_TRUE(created.isWatching());
    // The downloader goes here while the counter is watching entries being written.
    downloader.reset();
    ASSERT_TRUE(runMainQueueUntil([] { return downloadFolders().isEmpty(); }));
    EXPECT_LT(created.count(), kEntries / 4) << "the unzip went on after the downloader was gone";
}

} // namespace pt::test

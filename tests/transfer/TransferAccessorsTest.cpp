/*
 * Checks that the handler properties of the downloader, the importer and the browse well start
 * empty and, once set, read back as callables that reach what was set. Each named case is a lambda
 * returning bool. It first fails if any handler is already set, then sets every handler to a
 * lambda that calls the shared calls object, then invokes each read-back handler through
 * calls.once. The steps are chained with &&, so the first false ends that case.
 */
#include "transfer/PTURLDownloader.h"
#include "transfer/import/PTImporter2.h"
#include "transfer/import/PTSheetBrowseView.h"

#include "HandlerCalls.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The handlers a download, an import and the browse well are given read back as the ones given: calling what is
// read back reaches what was set. Nothing is set before.
TEST(TransferAccessorsTest, HandlersReadBackAsSet)
{
    pt::test::HandlerCalls calls;
    pt::test::expectRoundTrips({
        {"download",
         [&] {
             PTURLDownloader downloader(QUrl(QStringLiteral("https://example.invalid/icons.zip")));
             // A handler that converts to true here was set before any setter ran, so the case
             // fails early.
             if (downloader.initialResponseHandler() || downloader.progressHandler()
                 || downloader.willDecompressHandler() || downloader.decompressProgressHandler()
                 || downloader.fileReadyHandler() || downloader.completeHandler())
                 return false;
             downloader.setInitialResponseHandler([&calls](PTURLDownloader*, const QString&) { calls(); });
             downloader.setProgressHandler([&calls](PTURLDownloader*, float) { calls(); });
             downloader.setWillDecompressHandler([&calls](PTURLDownloader*) { calls(); });
             downloader.setDecompressProgressHandler([&calls](PTURLDownloader*, float) { calls(); });
             // The file-ready handler must return a pt::Error, so a default one is returned to
             // match that signature.
             downloader.setFileReadyHandler([&calls](PTURLDownloader*, const QUrl&) {
                 calls();
                 return pt::Error();
             });
             downloader.setCompleteHandler([&calls](PTURLDownloader*, const pt::Error&) { calls(); });
             // self is passed as the downloader argument each handler expects. Values such as 0.5f
             // or an empty QString are arbitrary, since the lambdas ignore their arguments.
             PTURLDownloader* self = &downloader;
             return calls.once([&] { downloader.initialResponseHandler()(self, QString()); })
                    && calls.once([&] { downloader.progressHandler()(self, 0.5f); })
                    && calls.once([&] { downloader.willDecompressHandler()(self); })
                    && calls.once([&] { downloader.decompressProgressHandler()(self, 0.5f); })
                    && calls.once([&] { downloader.fileReadyHandler()(self, QUrl()); })
                    && calls.once([&] { downloader.completeHandler()(self, pt::Error()); });
         }},
        {"import",
         [&] {
             const std::shared_ptr<PTImporter2> importer = PTImporter2::create(nullptr, {}, PTImportOption::All);
             if (importer->completionHandler())
                 return false;
             importer->setCompletionHandler([&calls](const PTImporter2::Result&) { calls(); });
             return calls.once([&] { importer->completionHandler()(PTImporter2::Result()); });
         }},
        {"browse well",
         [&] {
             PTSheetBrowseView well;
             if (well.urlHandler() || well.acceptsOneFileOnly())
                 return false;
             well.setUrlHandler([&calls](const QList<QUrl>&) { calls(); });
             // Since acceptsOneFileOnly was checked false before, reading it back true afterwards
             // shows the setter took effect.
             well.setAcceptsOneFileOnly(true);
             return well.acceptsOneFileOnly() && calls.once([&] { well.urlHandler()({}); });
         }},
    });
}

} // namespace

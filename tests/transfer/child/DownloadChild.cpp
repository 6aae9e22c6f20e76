// A process of its own that downloads, for tests that kill a download on purpose: it kills itself with SIGKILL as
// it is told of the first entries unpacked, before the unzip's end is told.
// Usage: download_child <url> <organization> <application>: the names place the downloads folder where the test's
// own is (test mode). Prints "done" should the download end.
#include "transfer/PTURLDownloader.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTextStream>

#include <csignal>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4)
        return 2;
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(arguments.at(2));
    QCoreApplication::setApplicationName(arguments.at(3));

    QTextStream out(stdout);
    PTURLDownloader downloader(QUrl(arguments.at(1)));
    downloader.setDecompressProgressHandler([](PTURLDownloader*, float) { ::kill(::getpid(), SIGKILL); });
    downloader.setCompleteHandler([&out](PTURLDownloader*, const pt::Error&) {
        out << "done" << Qt::endl;
        QCoreApplication::exit(0);
    });
    downloader.begin();
    return QCoreApplication::exec();
}

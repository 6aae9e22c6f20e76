#include "library/upkeep/PTJournalFile.h"

#include "foundation/RegularFile.h"
#include "library/PTLibraryController.h"
#include "library/store/ContextAdditions.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Logging.h"

#include <QDir>
#include <QUuid>

PTJournalFile::PTJournalFile(const QString& folderName, const QString& extension)
{
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    if (!library)
        return;
    library_ = library->path();
    const QString folder = library->locationByAppendingPath(folderName, true);
    file_.setFileName(QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + extension));
    // Unbuffered: each record reaches the file in the write that makes it, before what it names.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        qCWarning(lcLibrary).noquote() << "no journal at" << file_.fileName() << file_.errorString();
}

void PTJournalFile::append(const QByteArray& line)
{
    std::lock_guard lock(mutex_);
    if (file_.isOpen() && file_.write(line) != line.size())
        qCWarning(lcLibrary).noquote() << "journal not written:" << file_.errorString();
}

QByteArray PTJournalFile::encodedPath(const QString& path) const
{
    return QDir(library_).relativeFilePath(path).toUtf8().toPercentEncoding();
}

void PTJournalFile::remove()
{
    std::lock_guard lock(mutex_);
    if (file_.isOpen())
        file_.remove();
}

QStringList PTJournalFile::journalsIn(const QString& libraryPath, const QString& folderName, const QString& extension)
{
    const QDir folder(QDir(libraryPath).filePath(folderName));
    QStringList journals;
    const QDir::Filters everything = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    for (const QString& name : folder.entryList({QStringLiteral("*.") + extension}, everything))
        journals << folder.filePath(name);
    return journals;
}

std::optional<QList<QByteArray>> PTJournalFile::readLines(const QString& journal, qint64 maxSize)
{
    pt::Result<QByteArray> read = regularFile::read(journal, maxSize, regularFile::Links::Refuse);
    if (!read) {
        qCWarning(lcLibrary).noquote() << "not a journal:" << read.error().toString();
        return std::nullopt;
    }
    QByteArray& data = *read;
    // A line without its end was cut short by the kill.
    data.truncate(data.lastIndexOf('\n') + 1);
    QList<QByteArray> lines = data.split('\n');
    lines.removeLast();
    return lines;
}

QString PTJournalFile::decodedPath(const QByteArray& encoded, const QString& libraryPath)
{
    const QString relative = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
    return QDir::cleanPath(QDir(libraryPath).filePath(relative));
}

void PTJournalFile::tidy(const QString& folderName, const QString& extension, Tidying tidying,
                         std::function<void()> done)
{
    const auto finish = [done = std::move(done)] {
        if (done)
            done();
    };
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    const QStringList journals = library ? journalsIn(library->path(), folderName, extension) : QStringList();
    pt::store::ObjectContext* context = journals.isEmpty() ? nullptr : PTMainManagedObjectContext();
    if (!context) {
        finish();
        return;
    }
    const QString libraryPath = library->path();
    const std::shared_ptr<pt::store::StoreCoordinator> coordinator = context->sharedCoordinator();
    pt::DispatchQueue::global(pt::QueuePriority::High).async([journals, libraryPath, coordinator, tidying, finish] {
        std::function<void()> then;
        contextAdditions::runInWorkerContext(
            coordinator, [&](pt::store::ObjectContext& worker) { then = tidying(worker, journals, libraryPath); });
        // The merge of the worker's save was queued on the main thread first.
        pt::DispatchQueue::main().async([then, finish] {
            if (then)
                then();
            finish();
        });
    });
}

int PTJournalFile::depthInSets(const QString& path, const QString& libraryPath)
{
    const QString sets = QDir::cleanPath(QDir(libraryPath).filePath(PTLibraryController::SetsFolderName)) + u'/';
    if (!path.startsWith(sets) || path.size() == sets.size())
        return 0;
    const qsizetype slashes = QStringView(path).mid(sets.size()).count(u'/');
    return slashes <= 1 ? int(slashes) + 1 : 0;
}

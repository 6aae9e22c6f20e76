#include "library/upkeep/PTJournalFile.h"

#include "foundation/RegularFile.h"
#include "library/PTLibraryController.h"
#include "library/store/ContextAdditions.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTQuitHold.h"
#include "library/upkeep/PackageRemover.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Logging.h"

#include <QDir>
#include <QUuid>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The tidyings under way and what waits for them to end.
struct Tidyings {
    std::mutex mutex;
    int running = 0;
    std::vector<std::function<void()>> waiting;

    static Tidyings& shared()
    {
        static Tidyings tidyings;
        return tidyings;
    }
    void started()
    {
        std::lock_guard lock(mutex);
        ++running;
    }
    void ended()
    {
        std::vector<std::function<void()>> then;
        {
            std::lock_guard lock(mutex);
            if (--running == 0)
                then.swap(waiting);
        }
        for (std::function<void()>& waiter : then)
            pt::DispatchQueue::main().async(std::move(waiter));
    }
};

} // namespace

PTJournalFile::PTJournalFile(const QString& folderName, const QString& extension)
{
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    if (!library)
        return;
    library_ = library->path();
    name_ = folderName + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + extension;
    // A journal folder that is a link (in a package from elsewhere) is not the package's: no journal goes there.
    QDir(library_).mkdir(folderName);
    PackageRemover package(library_);
    const int folder = package.folder(folderName);
    const int fd = folder < 0 ? -1
                              : ::openat(folder, QFile::encodeName(QFileInfo(name_).fileName()).constData(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Unbuffered: each record reaches the file in the write that makes it, before what it names.
    if (fd < 0 || !file_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        qCWarning(lcLibrary).noquote() << "no journal at" << QDir(library_).filePath(name_)
                                       << (fd < 0 ? qt_error_string(errno) : file_.errorString());
        if (fd >= 0)
            ::close(fd);
    }
}

void PTJournalFile::append(const QByteArray& line)
{
    std::lock_guard lock(mutex_);
    if (file_.isOpen() && file_.write(line) != line.size())
        qCWarning(lcLibrary).noquote() << "journal not written:" << file_.errorString();
}

QByteArray PTJournalFile::encodedPath(const QString& path) const
{
    // A path inside the package (all a removal records) is cut, not worked out by QDir.
    const bool inside = path.size() > library_.size() + 1 && path.startsWith(library_) && path[library_.size()] == u'/';
    const QByteArray relative = inside ? QStringView(path).mid(library_.size() + 1).toUtf8()
                                       : QDir(library_).relativeFilePath(path).toUtf8();
    // Only what would end the line early, and the escape itself, is escaped: a record reads the same through
    // QByteArray::fromPercentEncoding as one with every byte but letters and digits escaped (as journals were
    // once written), at a fraction of the cost and size.
    const auto special = [](char c) { return c == '%' || c == '\n' || c == '\r'; };
    if (std::none_of(relative.begin(), relative.end(), special))
        return relative;
    QByteArray encoded;
    encoded.reserve(relative.size() + 16);
    for (const char c : relative) {
        if (special(c))
            encoded += '%' + QByteArray::number(uchar(c), 16).toUpper().rightJustified(2, '0');
        else
            encoded += c;
    }
    return encoded;
}

void PTJournalFile::remove()
{
    std::lock_guard lock(mutex_);
    if (!file_.isOpen())
        return;
    file_.close();
    PackageRemover(library_).remove(name_);
}

QStringList PTJournalFile::journalsIn(const QString& libraryPath, const QString& folderName, const QString& extension)
{
    // A journal folder that is a link is not listed: what it names may be the user's own files.
    PackageRemover package(libraryPath);
    const int folder = package.folder(folderName);
    const int listed = folder < 0 ? -1 : ::dup(folder);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return {};
    }
    const QDir journalFolder(QDir(libraryPath).filePath(folderName));
    const QString suffix = u'.' + extension;
    QStringList journals;
    while (const dirent* entry = ::readdir(entries)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.endsWith(suffix))
            journals << journalFolder.filePath(name);
    }
    ::closedir(entries);
    std::sort(journals.begin(), journals.end());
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

QStringList PTJournalFile::journals(const QString& folderName, const QString& extension)
{
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    return library ? journalsIn(library->path(), folderName, extension) : QStringList();
}

void PTJournalFile::tidy(const QString& folderName, const QString& extension, Tidying tidying,
                         std::function<void()> done)
{
    tidy(journals(folderName, extension), std::move(tidying), std::move(done));
}

void PTJournalFile::tidy(const QStringList& journals, Tidying tidying, std::function<void()> done)
{
    Tidyings::shared().started();
    const auto finish = [done = std::move(done)](const std::function<void()>& tell) {
        Tidyings::shared().ended();
        if (tell)
            tell();
        if (done)
            done();
    };
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    pt::store::ObjectContext* context = journals.isEmpty() || !library ? nullptr : PTMainManagedObjectContext();
    if (!context) {
        finish({});
        return;
    }
    const QString libraryPath = library->path();
    const std::shared_ptr<pt::store::StoreCoordinator> coordinator = context->sharedCoordinator();
    // The tidying ends work a quit would have waited for, and a quit waits for it in turn, saying so: else what it
    // leaves goes to yet another launch. Let go on the main thread, where holds are counted.
    auto hold = std::make_shared<std::optional<PTQuitHold>>(std::in_place);
    pt::DispatchQueue::global(pt::QueuePriority::High).async([journals, libraryPath, coordinator, tidying, finish,
                                                              hold] {
        std::function<void()> then;
        contextAdditions::runInWorkerContext(
            coordinator, [&](pt::store::ObjectContext& worker) { then = tidying(worker, journals, libraryPath); });
        // The merge of the worker's save was queued on the main thread first. The tidying's work is over: a quit
        // asked while its alert is up ends without waiting for a click.
        pt::DispatchQueue::main().async([then, finish, hold] {
            hold->reset();
            finish(then);
        });
    });
}

bool PTJournalFile::strike(const QString& journal, const QString& libraryPath, const QByteArrayList& kinds,
                           const QByteArray& orAppend)
{
    PackageRemover package(libraryPath);
    const QByteArrayList parts = package.partsOf(journal);
    const int folder = parts.size() < 2 ? -1 : package.folderOf(parts, parts.size() - 1);
    const int fd = folder < 0 ? -1
                              : ::openat(folder, parts.last().constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        qCWarning(lcLibrary).noquote() << "journal not struck:" << journal << qt_error_string(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    QByteArray data(status.st_size, Qt::Uninitialized);
    bool struck = ::pread(fd, data.data(), data.size(), 0) == data.size();
    bool found = false;
    qsizetype line = 0;
    while (struck && line < data.size()) {
        const qsizetype end = data.indexOf('\n', line);
        // A line without its end was cut short by a kill: no launch reads it.
        if (end < 0)
            break;
        const QByteArrayView record(data.constData() + line, end - line);
        if (std::any_of(kinds.cbegin(), kinds.cend(), [&](const QByteArray& kind) { return record.startsWith(kind); })) {
            struck = ::pwrite(fd, "#", 1, line) == 1;
            found = true;
        }
        line = end + 1;
    }
    // Over a line a kill cut short: what may stay of it after the lines added has no end, and no launch reads it.
    if (struck && !found && !orAppend.isEmpty())
        struck = ::pwrite(fd, orAppend.constData(), orAppend.size(), line) == orAppend.size();
    struck = struck && ::fdatasync(fd) == 0;
    if (!struck)
        qCWarning(lcLibrary).noquote() << "journal not struck:" << journal << qt_error_string(errno);
    ::close(fd);
    return struck;
}

bool PTJournalFile::isTidying()
{
    Tidyings& tidyings = Tidyings::shared();
    std::lock_guard lock(tidyings.mutex);
    return tidyings.running > 0;
}

void PTJournalFile::afterTidying(std::function<void()> then)
{
    Tidyings& tidyings = Tidyings::shared();
    {
        std::lock_guard lock(tidyings.mutex);
        if (tidyings.running > 0) {
            tidyings.waiting.push_back(std::move(then));
            return;
        }
    }
    pt::DispatchQueue::main().async(std::move(then));
}

int PTJournalFile::depthInSets(const QString& path, const QString& libraryPath)
{
    return depthBelow(path, setsFolder(libraryPath));
}

int PTJournalFile::depthBelow(const QString& path, const QString& setsFolder)
{
    if (!path.startsWith(setsFolder))
        return 0;
    // Empty, "." and ".." parts would name something else once cleaned: such a path is no clean path below.
    int depth = 0;
    for (const QStringView part : QStringView(path).mid(setsFolder.size()).tokenize(u'/')) {
        if (++depth > 2 || part.isEmpty() || part == u"." || part == u"..")
            return 0;
    }
    return depth;
}

QString PTJournalFile::setsFolder(const QString& libraryPath)
{
    return QDir::cleanPath(QDir(libraryPath).filePath(PTLibraryController::SetsFolderName)) + u'/';
}

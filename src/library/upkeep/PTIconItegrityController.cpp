#include "library/upkeep/PTIconItegrityController.h"

#include "foundation/WebP.h"
#include "library/upkeep/PDFDocumentCheck.h"
#include "library/entities/PTItem.h"
#include "library/upkeep/PTSVGFileCheck.h"
#include "platform/graphics/ImageFileReader.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/OperationQueue.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// A file found valid as a type, at the size and modification time it had then.
struct CheckedFile {
    qint64 type = 0;
    qint64 size = 0;
    qint64 modified = 0;
    bool operator==(const CheckedFile&) const = default;
};

// Files found valid, by path: showing the same icons again decodes nothing, while a file written since (another
// size or modification time) is decoded again. Failures are not kept.
std::mutex validFilesMutex;
QHash<QString, CheckedFile> validFiles;

bool isKnownValidOrValid(qint64 type, const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    const CheckedFile checked{type, info.size(), info.lastModified().toMSecsSinceEpoch()};
    {
        std::lock_guard lock(validFilesMutex);
        if (const auto found = validFiles.constFind(path); found != validFiles.cend() && *found == checked)
            return true;
    }
    if (!PTIconItegrityController::isValidFile(type, path))
        return false;
    std::lock_guard lock(validFilesMutex);
    validFiles.insert(path, checked);
    return true;
}

QVector<qint64> types(const QVector<PTItem*>& items)
{
    QVector<qint64> made;
    made.reserve(items.size());
    for (const PTItem* item : items)
        made.append(item->type());
    return made;
}

} // namespace

PTIconItegrityController::PTIconItegrityController(const QVector<PTItem*>& items)
    : PTIconItegrityController(items, PTItem::filePaths(items), types(items))
{
}

PTIconItegrityController::PTIconItegrityController(const QVector<PTItem*>& items, const QStringList& paths,
                                                   const QVector<qint64>& types)
    : items_(items), paths_(paths), types_(types)
{
    Q_ASSERT(paths.size() == items.size() && types.size() == items.size());
    invalidItems_.reserve(items.size());
    invalidURLs_.reserve(items.size());
}

bool PTIconItegrityController::isValidFile(qint64 type, const QString& path)
{
    if (path.isEmpty())
        return false;
    switch (type) {
    case PTItem::WEBP: {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        pt::Error error;
        const QImage image = WebP::imageWithWebPData(file.readAll(), &error);
        return !image.isNull() && error.isNull();
    }
    case PTItem::SVG:
        return PTSVGFileCheck::check(path);
    case PTItem::PDF:
        return pdfDocumentCheck::hasFirstPage(path);
    default: {
        // Decoding the whole image, not just its header, is what finds a file cut short.
        pt::ImageFileReader file(path);
        return !file.reader().read().isNull();
    }
    }
}

// What the workers share: the files to check, those that failed, and whether the answer is still wanted.
struct PTIconItegrityController::Check {
    // Shared with the controller's lists, not copied: a selection of tens of thousands is checked.
    QVector<qint64> types;
    QStringList paths;
    std::mutex mutex;
    QVector<int> failed;
    std::atomic<bool> stopped = false;
    pt::OperationQueue queue{QStringLiteral("com.pictern.integrity")};
};

PTIconItegrityController::~PTIconItegrityController()
{
    if (running_)
        running_->stopped = true;
}

std::shared_ptr<PTIconItegrityController::Check> PTIconItegrityController::start()
{
    auto check = std::make_shared<Check>();
    check->types = types_;
    check->paths = paths_;
    check->queue.setSuspended(true);
    // No more than the workers can run at once start from here: each start wakes a worker, which costs the main
    // thread its turn on a busy machine; the workers start the rest as they finish.
    check->queue.setMaxConcurrentOperationCount(QThread::idealThreadCount());
    // Files go to the workers in batches: one operation per file costs more than checking a known one, and
    // thousands of small batches cost the main thread their making.
    const int batchSize = std::max<int>(64, int(check->paths.size() / 64));
    // The operations hold the check by a plain pointer: its owner keeps it until the queue is empty.
    Check* shared = check.get();
    for (int first = 0; first < shared->paths.size(); first += batchSize) {
        shared->queue.addOperation([shared, first, batchSize] {
            const int end = std::min<int>(first + batchSize, shared->paths.size());
            for (int i = first; i < end && !shared->stopped; ++i) {
                if (isKnownValidOrValid(shared->types.at(i), shared->paths.at(i)))
                    continue;
                std::lock_guard lock(shared->mutex);
                shared->failed.append(i);
            }
        });
    }
    check->queue.setSuspended(false);
    return check;
}

bool PTIconItegrityController::finish(const Check& check)
{
    for (int i : check.failed) {
        invalidItems_.append(items_[i]);
        const QString& path = check.paths.at(i);
        invalidURLs_.append(path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
    }
    checked_ = true;
    result_ = check.failed.isEmpty();
    return result_;
}

bool PTIconItegrityController::checkIntegrity()
{
    if (checked_)
        return result_;
    const std::shared_ptr<Check> check = start();
    check->queue.waitUntilAllOperationsAreFinished();
    return finish(*check);
}

void PTIconItegrityController::checkIntegrityInBackground(std::function<void(bool)> answered)
{
    if (checked_) {
        pt::DispatchQueue::main().async([answered = std::move(answered), result = result_] { answered(result); });
        return;
    }
    running_ = start();
    // The callback keeps the check (and its queue) until the queue is empty; by then no worker uses it.
    running_->queue.notifyWhenEmpty(
        [self = weak_from_this(), check = running_, answered = std::move(answered)] {
            const auto controller = self.lock();
            if (!controller || controller->running_ != check)
                return;
            controller->running_.reset();
            answered(controller->finish(*check));
        });
}

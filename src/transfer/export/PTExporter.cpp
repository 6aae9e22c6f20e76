/*
 * Runs an export. The constructor keeps the items and only the enabled outputs of the set. begin()
 * passes each item to State::processItem, either in a loop on the calling thread or as one
 * operation per item on a queue that runs at most threadCount operations at once. Every worker
 * shares one State, whose mutex guards the result and the finished flag, so paths(), isFinished()
 * and the record methods may be called from any thread. When all items are done, a finish step
 * marks the export finished, copies the result under the lock, drops the file writer and calls the
 * completion handler.
 */
#include "transfer/export/PTExporter.h"

#include "library/entities/PTItem.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/OperationQueue.h"
#include "transfer/export/PTExportEncoder.h"
#include "transfer/export/PTExportFileWriter.h"
#include "transfer/export/PTExportSource.h"
#include "ui/PTPreferenceKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <mutex>
#include <optional>

namespace {

// These reasons end up in Result::failureReason. The first reason recorded is kept, unless a full
// disk later replaces it.
const QString UnreadableReason = QStringLiteral("The icon's file could not be read.");
const QString SizeReason = QStringLiteral("The size is outside 1 to 16384 pixels.");
const QString EncodingReason = QStringLiteral("The icon could not be converted.");

} // namespace

// The exporter holds this through a shared pointer, and the finish step captures the same pointer.
// The result and the writer therefore stay alive until the finish step has run.
struct PTExporter::State {
    QList<Item> items;
    QList<PTExportOutputOption> options;
    QString directory;
    std::unique_ptr<PTExportFileWriter> writer;
    // Guards result and finished, which workers write and the reading methods read from other
    // threads.
    std::mutex mutex;
    Result result;
    bool finished = false;
    std::unique_ptr<pt::OperationQueue> queue;

    void recordWritten(const QString& path)
    {
        std::lock_guard lock(mutex);
        result.paths.append(path);
    }

    // Every failure is counted. Only the first non-empty reason is kept, except that the first
    // out-of-space failure replaces it. For example, an encoding failure followed by a full disk
    // keeps the disk's reason, and a second full-disk failure changes nothing.
    void recordFailure(const QString& reason, bool outOfSpace = false)
    {
        std::lock_guard lock(mutex);
        ++result.failures;
        if (outOfSpace && !result.outOfSpace) {
            result.outOfSpace = true;
            result.failureReason = reason;
        } else if (result.failureReason.isEmpty()) {
            result.failureReason = reason;
        }
    }

    bool outOfSpace()
    {
        std::lock_guard lock(mutex);
        return result.outOfSpace;
    }

    // Makes every enabled output of one item, in the preset's order. The source is loaded only
    // when an output needs rendering, and at most once per item, so an item exported only as
    // Original never decodes its file. Each failure is recorded and the loop goes on to the next
    // output.
    void processItem(const Item& item, bool keepNames, bool tags, PTSVGExportOptions svgOptions)
    {
        std::optional<PTExportSource> source;
        for (const PTExportOutputOption& enabled : options) {
            // Once the disk is full every further file would fail the same way, after rendering for nothing.
            if (outOfSpace()) {
                // An empty reason is passed, so the full disk's reason already kept stays in
                // place.
                recordFailure({});
                continue;
            }
            // Each item measures on its own copy, so a suffix made from one item's size never names another's.
            PTExportOutputOption option = enabled;
            QByteArray data;
            QString extension;
            if (option.format == PTExportFormatOriginal) {
                QFile file(item.path);
                if (file.open(QIODevice::ReadOnly))
                    data = file.readAll();
                extension = QFileInfo(item.path).suffix();
            } else {
                if (!source)
                    source.emplace(item.path, item.type);
                const QSizeF size = option.proposedSizeFromOriginalSize(source->size());
                // PTExportSource leaves its size empty when the file gave no readable size. No
                // output size derived from that can be used.
                if (source->size().isEmpty()) {
                    recordFailure(UnreadableReason);
                    continue;
                }
                // Checked before anything is drawn, so an out-of-range size fails with SizeReason
                // and nothing is rendered.
                if (!PTExportOutputOption::isWritableSize(size)) {
                    recordFailure(SizeReason);
                    continue;
                }
                // The encoder and the name below read this item's copy of the option with its size
                // set.
                option.setProposedSize(size);
                const PTExportSource::Object object = source->objectForOption(option, size);
                if (!object.isNull())
                    data = PTExportEncoder::dataForOption(option, object, size, svgOptions);
                extension = PTExportEncoder::extensionForOutputFormat(option.format);
            }
            // Empty data means the original file could not be read, or that rendering or encoding
            // produced nothing. The reason recorded depends on which branch ran.
            if (data.isEmpty()) {
                recordFailure(option.format == PTExportFormatOriginal ? UnreadableReason : EncodingReason);
                continue;
            }
            const QString path = PTExportFileWriter::relativePath(option.prefix, item.name, option.suffix, extension,
                                                                  keepNames);
            // Tags are passed only when tagsFiles was set. The path recorded is the one the writer
            // returns.
            const pt::Result<QString> written = writer->write(path, data, tags ? item.tags : QStringList());
            // ENOSPC (no space) and EDQUOT (quota exceeded) set outOfSpace. From then on, every
            // later output of every item fails without rendering.
            if (written)
                recordWritten(*written);
            else
                recordFailure(written.error().localizedDescription(),
                              written.error().code == ENOSPC || written.error().code == EDQUOT);
        }
    }
};

// Copies what the workers need out of the PTItem objects. paths is in step with items, one path
// per item. Tags come from a comma-separated string with empty pieces dropped, so "a,,b" gives a
// and b.
QList<PTExporter::Item> PTExporter::itemsFrom(const QList<PTItem*>& items)
{
    // Each set's folder is looked up once, not once for each of its items.
    const QStringList paths = PTItem::filePaths(items);
    QList<Item> snapshot;
    snapshot.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        PTItem* item = items[i];
        QStringList tags = item->tagsString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        snapshot.append({paths[i], item->name(), tags, item->type()});
    }
    return snapshot;
}

// Preferences are read once here. The public fields can still be changed until begin() copies
// them. Disabled outputs are dropped now, so processItem only loops over outputs to make.
PTExporter::PTExporter(QList<Item> items, const PTExportOutputOptionSet& set, const QString& directory)
    : tagsFiles(pt::Defaults::standard().boolForKey(PTPreferenceKeys::ExportTagFile)),
      useOriginalNames(pt::Defaults::standard().boolForKey(PTPreferenceKeys::ExportKeepOriginalNames)),
      threadCount(QThread::idealThreadCount()),
      state_(std::make_shared<State>())
{
    state_->items = std::move(items);
    for (const PTExportOutputOption& option : set.outputOptions())
        if (option.enabled)
            state_->options.append(option);
    state_->directory = directory;
}

PTExporter::~PTExporter() = default;

const QList<PTExporter::Item>& PTExporter::items() const
{
    return state_->items;
}

const QString& PTExporter::directory() const
{
    return state_->directory;
}

QStringList PTExporter::paths() const
{
    // Taken under the lock because workers append while the export runs. The caller gets a copy.
    std::lock_guard lock(state_->mutex);
    return state_->result.paths;
}

bool PTExporter::isFinished() const
{
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

// Copies the settings into locals that the operations capture by value, so changing the exporter's
// fields after this call does not reach running workers.
void PTExporter::begin()
{
    // The preference can only clear the remove-width-and-height flag, never set it.
    if (!pt::Defaults::standard().boolForKey(PTPreferenceKeys::ExportSVGRemoveWidthHeight))
        svgOptions &= ~PTSVGExport::RemoveWidthHeight;
    state_->writer = std::make_unique<PTExportFileWriter>(state_->directory);
    const bool keepNames = useOriginalNames, tags = tagsFiles;
    const PTSVGExportOptions svg = svgOptions;
    // Holds the state through a shared pointer and holds a copy of the handler. Neither depends on
    // the exporter itself still existing when this runs.
    const auto finish = [state = state_, handler = completionHandler] {
        Result result;
        {
            std::lock_guard lock(state->mutex);
            state->finished = true;
            result = state->result;
        }
        // Every write done, the destination folder is let go: it holds a descriptor open, and thousands of
        // exports kept after they end (a drag's copies, one export an icon) ran out of them.
        state->writer.reset();
        if (handler)
            handler(result);
    };
    // Synchronous: every item runs in order on the calling thread, and the handler is then called
    // directly.
    if (!asynchronous) {
        for (const Item& item : state_->items)
            state_->processItem(item, keepNames, tags, svg);
        finish();
        return;
    }
    state_->queue = std::make_unique<pt::OperationQueue>(QStringLiteral("com.pictern.exporter"));
    // At least one operation runs at a time, even if threadCount is zero or negative (for example
    // -1 from idealThreadCount()).
    state_->queue->setMaxConcurrentOperationCount(std::max(1, threadCount));
    for (const Item& item : state_->items) {
        // One operation per item: an item's outputs run in order inside it, while different items
        // may run in parallel.
        state_->queue->addOperation([state = state_.get(), item, keepNames, tags, svg] {
            state->processItem(item, keepNames, tags, svg);
        });
    }
    // finish runs once the queue has no operations left.
    state_->queue->notifyWhenEmpty(finish);
}

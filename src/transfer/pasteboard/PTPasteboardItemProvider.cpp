/*
 * Supplies one library item to the pasteboard, both as its URI and as a file URL. needsExport
 * decides whether a copy is needed: one is when a fill colour, a size, replacement colours, or the
 * internal SVG renderer is set. prepare writes that copy synchronously through PTExporter, while
 * prepareInBackground starts it on workers and reports through done. Together, prepared_,
 * exportFailed_, exportedURL_ and background_ decide what fileURL returns: nothing while an export
 * is pending or has failed, the copy once it is written, and otherwise the item's own file. Each
 * copy goes into a per-second subfolder of an owner-only folder under the runtime or cache
 * directory.
 */
#include "transfer/pasteboard/PTPasteboardItemProvider.h"

#include "browser/PTBrowserTransfer.h"
#include "library/entities/PTItem.h"
#include "platform/runtime/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Owner read, write and search only, which is 0700.
constexpr QFile::Permissions PrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Made private whether it is new or was there before: exported icons are the user's alone.
bool makePrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    // A symbolic link at the path is refused, so copies are never written through it into another
    // folder.
    if (info.isSymLink())
        return false;
    // mkdir applies the permissions only when it creates the folder; a folder that already existed
    // gets them below.
    if (!info.exists() && !QDir().mkdir(path, PrivateFolder))
        return false;
    // This fails if the path is a plain file.
    return QFileInfo(path).isDir() && QFile::setPermissions(path, PrivateFolder);
}

// For example, 32 by 32 gives "32s", 64 by 32 gives "64x32", and 0.5 by 0.5 gives "0.5s".
QString sizeText(QSizeF size)
{
    if (size.width() == size.height())
        return QString::number(size.width()) + QLatin1Char('s');
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
}

} // namespace

// If the snapshot yields no item, value(0) gives a default one with an empty path, and so no URL
// of its own.
PTPasteboardItemProvider::PTPasteboardItemProvider(PTItem* item)
    : item_(PTExporter::itemsFrom({item}).value(0))
    , uri_(item->objectID().uriString())
    // The snapshot holds the item's file already.
    , ownFileURL_(item_.path.isEmpty() ? QUrl() : QUrl::fromLocalFile(item_.path))
{
}

QStringList PTPasteboardItemProvider::writableTypes(const QStringList& excluding)
{
    // For example, excluding FileURLType leaves only the item type.
    QStringList types{FileURLType, PTBrowserTransfer::ItemType};
    for (const QString& type : excluding)
        types.removeAll(type);
    return types;
}

QByteArray PTPasteboardItemProvider::dataForType(const QString& type)
{
    // Preparing first means the file URL is answered only after the copy has been written or has
    // failed.
    prepare();
    return propertyListForType(type);
}

QByteArray PTPasteboardItemProvider::propertyListForType(const QString& type) const
{
    if (type == PTBrowserTransfer::ItemType)
        return uri_.toUtf8();
    // An empty URL encodes to empty bytes.
    if (type == FileURLType)
        return fileURL().toEncoded();
    return {};
}

QUrl PTPasteboardItemProvider::fileURL() const
{
    if (exportFailed_)
        return {};
    return exportedURL_.isEmpty() ? ownFileURL_ : exportedURL_;
}

qint64 PTPasteboardItemProvider::format() const
{
    // -1 means the format follows the item's type; any other value overrides it.
    if (outputFormat != -1)
        return outputFormat;
    switch (item_.type) {
    case PTItem::SVG:
        return PTExportFormatSVG;
    case PTItem::GIF:
        return PTExportFormatGIF;
    case PTItem::WEBP:
        return PTExportFormatWebP;
    case PTItem::ICO:
        return PTExportFormatICO;
    default:
        // Every type not listed is exported as PNG.
        return PTExportFormatPNG;
    }
}

bool PTPasteboardItemProvider::needsExport() const
{
    // A size on either axis, or a named size format, needs its own copy.
    const bool sized = size.width() > 0 || size.height() > 0 || !sizeFormat.isEmpty();
    const bool replaces = replacementColors && !replacementColors->isEmpty();
    // An SVG to be drawn by the internal renderer needs a rendered copy even when nothing else
    // about it changes.
    return color.isValid() || sized || replaces || (item_.type == PTItem::SVG && useInternalRenderer);
}

PTExportOutputOption PTPasteboardItemProvider::outputOption() const
{
    PTExportOutputOption option;
    option.fillColor = color;
    option.format = format();
    option.replacementColors = replacementColors;
    // A named size format takes precedence over the numeric size.
    if (!sizeFormat.isEmpty())
        option.sizeFormat = sizeFormat;
    else if (size.width() > 0 || size.height() > 0)
        option.sizeFormat = sizeText(size);
    // The handler runs last, so it can override any of the fields above.
    if (exportOptionHandler)
        exportOptionHandler(option);
    return option;
}

bool PTPasteboardItemProvider::isPrepared() const
{
    // Being prepared with a background export still running counts as unprepared, so a call to
    // prepare() restarts the export synchronously.
    return prepared_ && !(background_ && !background_->finished);
}

std::unique_ptr<PTExporter> PTPasteboardItemProvider::makeExporter(const QString& folder, QUrl& into) const
{
    PTExportOutputOptionSet set;
    set.addOutputOption(outputOption());
    auto exporter = std::make_unique<PTExporter>(QList<PTExporter::Item>{item_}, set, folder);
    exporter->svgOptions = PTSVGExport::ImportOptions;
    exporter->tagsFiles = false;
    exporter->threadCount = 1;
    // into is captured by reference, so whatever it refers to (exportedURL_ or background_->url)
    // must outlive the export. Only the first path written is used.
    exporter->completionHandler = [&into, name = item_.name](const PTExporter::Result& result) {
        if (!result.paths.isEmpty())
            into = QUrl::fromLocalFile(result.paths.first());
        else
            qCWarning(lcTransfer).noquote() << "pasteboard: the copy of" << name << "could not be made";
    };
    return exporter;
}

void PTPasteboardItemProvider::prepare()
{
    if (isPrepared())
        return;
    // What the workers still make is not waited for: it would come on a later turn of this very thread.
    background_.reset();
    prepared_ = true;
    if (!needsExport())
        return;
    // Until a file is written, none is offered.
    exportFailed_ = true;
    const QString folder = exportFolder();
    if (folder.isEmpty()) {
        qCWarning(lcTransfer).noquote() << "pasteboard: no folder for the copy of" << item_.name;
        return;
    }
    // Because the export is synchronous, the handler fills exportedURL_ before begin() returns,
    // and the exporter is destroyed when this scope ends.
    const std::unique_ptr<PTExporter> exporter = makeExporter(folder, exportedURL_);
    exporter->asynchronous = false;
    exporter->begin();
    exportFailed_ = exportedURL_.isEmpty();
}

bool PTPasteboardItemProvider::prepareInBackground(std::function<void()> done)
{
    // false tells the caller that done will not be called. It is returned when a preparation
    // already ran, when no copy is needed, or when no folder could be made; in the last case the
    // provider stays prepared with no file to offer.
    if (prepared_ || !needsExport())
        return false;
    prepared_ = true;
    exportFailed_ = true;
    const QString folder = exportFolder();
    if (folder.isEmpty()) {
        qCWarning(lcTransfer).noquote() << "pasteboard: no folder for the copy of" << item_.name;
        return false;
    }
    // The handler holds only a weak reference, so resetting background_ disowns a running export.
    background_ = std::make_shared<BackgroundExport>();
    background_->exporter = makeExporter(folder, background_->url);
    // The handler from makeExporter still writes background_->url; the wrapper below runs it and
    // then copies its outcome into the provider.
    PTExporter::CompletionHandler keep = std::move(background_->exporter->completionHandler);
    background_->exporter->completionHandler = [this, keep = std::move(keep), weak = std::weak_ptr(background_),
                                                done = std::move(done)](const PTExporter::Result& result) {
        // The provider holds its export for as long as it lives; gone, or made again by prepare, it is no more.
        if (const auto running = weak.lock()) {
            keep(result);
            running->finished = true;
            exportedURL_ = running->url;
            exportFailed_ = exportedURL_.isEmpty();
            // Ended, the export is let go with its queue: a drag of tens of thousands of copies kept them all.
            running->exporter.reset();
        }
        // done is called even when the export was disowned, and in that case this is not touched.
        if (done)
            done();
    };
    background_->exporter->begin();
    return true;
}

QString PTPasteboardItemProvider::exportFolder()
{
    // Not the shared temporary folder: other users could read or plant files there.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // When XDG_RUNTIME_DIR is unset or is not a folder, the application's cache location is used
    // instead.
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty() || !QDir().mkpath(base))
        return {};
    const QString root = QDir(base).filePath(FolderName);
    // The subfolder is named after the current second since the epoch, so copies made within the
    // same second share one folder.
    const QString folder = QDir(root).filePath(QString::number(QDateTime::currentSecsSinceEpoch()));
    // Both the root and the subfolder are made owner-only; an empty result tells callers there is
    // no folder.
    return makePrivateFolder(root) && makePrivateFolder(folder) ? folder : QString();
}

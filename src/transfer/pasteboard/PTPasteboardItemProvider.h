#pragma once

#include "transfer/export/PTExportOutputOption.h"
#include "transfer/export/PTExporter.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class PTItem;

// One icon on the clipboard or in a drag: its file and its object URI. The file is the library's own unless a
// colour, a size, replacement colours or (for an SVG) the internal renderer ask for a copy exported for the
// occasion. The export runs when data is first asked for, at most once: on the main thread when the data is wanted at
// once, else on the export workers.
class PTPasteboardItemProvider {
public:
    static inline const QString FileURLType = QStringLiteral("text/uri-list");
    // Exports go to a folder of this name in the user's runtime folder (else the cache), one subfolder per second.
    static inline const QString FolderName = QStringLiteral("com.pictern.Pictern.pasteboard");

    // Takes what it needs of the item now: the item may be gone by the time a receiver asks for the data.
    explicit PTPasteboardItemProvider(PTItem* item);

    QColor color;
    std::optional<QHash<QRgb, QColor>> replacementColors;
    QSizeF size;
    // An explicit size in the export size grammar ("24x12", "2x"); wins over size.
    QString sizeFormat;
    // A PTExportFormat; -1 chooses by the item's type.
    qint64 outputFormat = -1;
    bool useInternalRenderer = false;
    // May adjust the output before the export.
    std::function<void(PTExportOutputOption&)> exportOptionHandler;

    // The file-URL type, then the item type, less the excluded ones.
    static QStringList writableTypes(const QStringList& excluding = {});
    // Exports first (once); then what propertyListForType answers.
    QByteArray dataForType(const QString& type);
    // The object URI in UTF-8 for the item type, the encoded file URL for the file-URL type, else nothing.
    // Never exports.
    QByteArray propertyListForType(const QString& type) const;
    // The exported file, else the item's own; empty when the export it needed could not be made, since the
    // item's own file would carry neither the colour nor the size asked for.
    QUrl fileURL() const;
    qint64 format() const;
    // Exports now, unless done already; an export still running on the workers is made again here.
    void prepare();
    // Starts the export that prepare would make on the export workers and answers true; done is called on the main
    // queue once it has ended, whatever became of the provider. False when there is nothing to export, or it has
    // been started already.
    bool prepareInBackground(std::function<void()> done);
    // Whether the file is known: exported, or needing no export.
    bool isPrepared() const;
    // Whether prepare exports: a colour, a size, replacement colours or the renderer ask for a copy.
    bool needsExport() const;

    // The folder for exports made now, private to the user; empty when it cannot be made.
    static QString exportFolder();

private:
    // An export on the workers, and what it wrote; shared with its completion, which may outlive the provider.
    struct BackgroundExport {
        std::unique_ptr<PTExporter> exporter;
        bool finished = false;
        QUrl url;
    };

    PTExportOutputOption outputOption() const;
    // The export of the item into the folder; its completion keeps the file written in into.
    std::unique_ptr<PTExporter> makeExporter(const QString& folder, QUrl& into) const;

    PTExporter::Item item_;
    QString uri_;
    QUrl ownFileURL_;
    QUrl exportedURL_;
    bool prepared_ = false;
    bool exportFailed_ = false;
    std::shared_ptr<BackgroundExport> background_;
};

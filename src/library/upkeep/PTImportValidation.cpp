/*
 * Forwards the library's import questions to a validation installed at run time. Each static call
 * fetches the installed one afresh; without one, every icon passes and pasteboards yield nothing.
 * Pasteboard URLs are narrowed to local paths before the validation sees them.
 */
#include "library/upkeep/PTImportValidation.h"

#include "library/InstalledSeam.h"

#include <QMimeData>

namespace {

InstalledSeam<const PTImportValidation> seam;

QStringList localPaths(const QMimeData* data)
{
    QStringList paths;
    // Non-local URLs are dropped, and the rest keep the data's order.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

void PTImportValidation::install(std::shared_ptr<const PTImportValidation> validation)
{
    seam.install(std::move(validation));
}

std::shared_ptr<const PTImportValidation> PTImportValidation::installed()
{
    return seam.get();
}

std::optional<QString> PTImportValidation::checkIcon(int file, qint64 size, const QString& path, qint64 itemType)
{
    const std::shared_ptr<const PTImportValidation> validation = seam.get();
    return validation ? validation->invalidIconReason(file, size, path, itemType) : std::nullopt;
}

bool PTImportValidation::validatePasteboard(const QMimeData* data, bool* hasFiles, quint64 options)
{
    const bool files = data && data->hasUrls();
    // This is set before the validation is looked up, so callers learn of file URLs even when
    // nothing is installed.
    if (hasFiles)
        *hasFiles = files;
    const std::shared_ptr<const PTImportValidation> validation = seam.get();
    return files && validation && !validation->validateURLStrings(localPaths(data), options).isEmpty();
}

QList<QUrl> PTImportValidation::urlsFromPasteboard(const QMimeData* data)
{
    const std::shared_ptr<const PTImportValidation> validation = seam.get();
    if (!validation || !data || !data->hasUrls())
        return {};
    QList<QUrl> urls;
    // Every option bit applies here, unlike validatePasteboard, whose caller chooses the options.
    for (const QString& path : validation->validateURLStrings(localPaths(data), AllOptions))
        urls << QUrl::fromLocalFile(path);
    return urls;
}

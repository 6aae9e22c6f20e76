/*
 * Opens preset files handed to the application. It claims local files whose extension matches the
 * preset extension, compared case-insensitively, and imports all of them in one call. Any files
 * that could not be imported are listed on the sheet used for unreadable images. The operation's
 * done callback is called either way.
 */
#include "transfer/export/PTFileOpenPresetHandlerOperation.h"

#include "transfer/export/PTExportPresetController.h"
#include "transfer/import/PTCorruptImagesSheetController.h"
#include "ui/PTMainWindow.h"

#include <QFileInfo>

bool PTFileOpenPresetHandlerOperation::handlesURL(const QUrl& url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).suffix().compare(PTExportPresetController::extension(), Qt::CaseInsensitive) == 0;
}

void PTFileOpenPresetHandlerOperation::executeWithDone(const Done& done)
{
    QStringList paths;
    for (const QUrl& url : urls())
        paths << url.toLocalFile();
    // done runs whether or not files were refused, after the sheet is presented when there are
    // any.
    PTExportPresetController::importPresets(paths, [done](const QVector<PTExportPresetController::NotImported>& notImported) {
        // Listed as an import of icons lists the files it could not take.
        if (!notImported.isEmpty()) {
            QVector<PTImporter2::Rejected> rejected;
            for (const PTExportPresetController::NotImported& file : notImported)
                rejected.append({file.path, file.reason});
            PTCorruptImagesSheetController issues(rejected);
            issues.presentSheetFromWindow(PTMainWindow());
        }
        done();
    });
}

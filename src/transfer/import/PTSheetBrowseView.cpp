/*
 * Runs the import sheet's browse well. The open panel and drag-and-drop both send their paths
 * through acceptedPaths, and setPathURLs then stores them, refreshes the labels and hands them to
 * the URL handler. acceptedPaths validates with the provider's options, or the defaults. In
 * one-file mode it keeps only the first plain file; otherwise it adds back the bundles the import
 * would refuse. In setPathURLs a single bundle replaces the whole list.
 */
#include "transfer/import/PTSheetBrowseView.h"

#include "library/bundle/PTTernImporter.h"
#include "library/upkeep/PTLibraryShell.h"
#include "transfer/import/PTPasteBoard.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

PTSheetBrowseView::PTSheetBrowseView(QWidget* parent) : PTSegmentedControl(parent)
{
    setSegmentCount(1);
    setSublabeledFromMenus(true);
    setAccessibleName(QStringLiteral("Browse Icons"));
    setAcceptDrops(true);
    setAutoCalculatesFrame(true);
    connect(this, &PTToolbarSegmentedControl::action, this, [this] { presentOpenDialog(); });
    // Shows the empty label from the start, before any paths arrive.
    recalcSublabel();
}

void PTSheetBrowseView::setPathURLs(const QList<QUrl>& urls)
{
    // The first URL whose suffix matches BundleExtension in any case wins: a.png with Lib.PICTERN
    // yields just Lib.PICTERN.
    const auto bundle = std::find_if(urls.begin(), urls.end(), [](const QUrl& url) {
        return QFileInfo(url.toLocalFile()).suffix().compare(BundleExtension, Qt::CaseInsensitive) == 0;
    });
    if (bundle != urls.end()) {
        paths_ = {*bundle};
    } else {
        // A file given twice (spelt another way, or through a link) is one item, as the import takes it once.
        QStringList paths;
        for (const QUrl& url : urls)
            paths << url.toLocalFile();
        paths_ = PTPasteBoard::urlsForPathStrings(PTImportPathsTakenOnce(paths, 0));
    }
    recalcSublabel();
    // The handler is told after the labels change, with the list just stored, and is skipped when
    // unset.
    if (urlHandler_)
        urlHandler_(paths_);
    update();
}

void PTSheetBrowseView::presentOpenDialog()
{
    const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed();
    if (!shell)
        return;
    PTLibraryShell::PanelRequest request;
    request.title = Label;
    request.allowedExtensions = allowedFileTypes_;
    // One-file mode neither chooses folders nor treats bundles as packages.
    request.canChooseDirectories = !oneFileOnly_;
    if (!oneFileOnly_)
        request.packageExtensions = {BundleExtension};
    request.shouldShowFilename = [types = allowedFileTypes_](const QString& path) {
        const QFileInfo info(path);
        // Bundle folders fall through to the extension test; other folders show unless they are
        // packages.
        if (info.isDir() && !PTTernImporter::isPathATern(path))
            return !PTImportIsPackage(path);
        return types.contains(info.suffix(), Qt::CaseInsensitive);
    };
    const QStringList chosen =
        oneFileOnly_ ? QStringList{shell->runOpenPanel(request)} : shell->runOpenPanelForPaths(request);
    // What the panel let through is checked as a drop is: a typed path may name anything.
    const QStringList accepted = acceptedPaths(chosen);
    // An empty result, such as a cancelled panel, leaves the current contents untouched.
    if (!accepted.isEmpty())
        setPathURLs(PTPasteBoard::urlsForPathStrings(accepted));
}

void PTSheetBrowseView::recalcSublabel()
{
    if (paths_.isEmpty()) {
        setLabel(EmptyLabel, 0);
        setSublabel(QString(), 0);
    } else {
        setLabel(Label, 0);
        // One path reads "1 Item Selected"; three read "3 Items Selected".
        setSublabel(QStringLiteral("%1 Item%2 Selected").arg(paths_.size()).arg(paths_.size() < 2 ? "" : "s"), 0);
    }
    updateLabelForSegment(0);
}

QStringList PTSheetBrowseView::droppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // URLs that are not local files, such as web links, are skipped.
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

QStringList PTSheetBrowseView::acceptedPaths(const QStringList& paths) const
{
    // Files named one by one are taken whatever their type, as in a drop on the window.
    const PTImportOptions options =
        PTImportOptionsForURLs(optionsProvider_ ? optionsProvider_() : PTDefaultImportOptions(), paths);
    QStringList accepted = PTPasteBoard().validateURLStrings(paths, options);
    if (oneFileOnly_) {
        const auto file = std::find_if(accepted.cbegin(), accepted.cend(), [](const QString& path) {
            return QFileInfo(path).isFile();
        });
        // With no plain file among the accepted paths nothing is returned, so a drop of only
        // folders is refused.
        return file == accepted.cend() ? QStringList() : QStringList{*file};
    }
    // Bundles are packages to the import, but this well hands them to the bundle reader.
    for (const QString& path : std::as_const(paths)) {
        if (PTTernImporter::isPathATern(path) && !accepted.contains(path))
            accepted << path;
    }
    return accepted;
}

void PTSheetBrowseView::dragEnterEvent(QDragEnterEvent* event)
{
    // The same check as the drop decides the cursor, so a drag is accepted only when at least one
    // path would be taken.
    if (!acceptedPaths(droppedPaths(event->mimeData())).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void PTSheetBrowseView::dropEvent(QDropEvent* event)
{
    // The paths are checked again at drop time rather than reused from dragEnterEvent.
    setPathURLs(PTPasteBoard::urlsForPathStrings(acceptedPaths(droppedPaths(event->mimeData()))));
    event->acceptProposedAction();
}

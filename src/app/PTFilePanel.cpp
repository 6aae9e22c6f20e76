#include "app/PTFilePanel.h"

#include "platform/runtime/Defaults.h"
#include "platform/ui/ModalRunner.h"
#include "ui/PTMainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSortFilterProxyModel>

#include <algorithm>

namespace {

QString folderKey(const PTLibraryShell::PanelRequest& request)
{
    return request.folderKey.isEmpty() ? PTFilePanel::LastFolderKey : request.folderKey;
}

// The folder last used with the panel while it still is one; else the home folder, never the process's working
// folder, which means nothing to a user who started Pictern from a menu.
QString startFolder(const PTLibraryShell::PanelRequest& request)
{
    const QString last = pt::Defaults::standard().stringForKey(folderKey(request));
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

void rememberFolder(const PTLibraryShell::PanelRequest& request, const QStringList& chosen)
{
    if (chosen.isEmpty())
        return;
    // A folder chooser starts in the folder chosen, which is then a click away again; other panels start in the
    // folder that held the choice.
    const QString folder = request.canChooseFiles ? QFileInfo(chosen.first()).absolutePath() : chosen.first();
    pt::Defaults::standard().set(folderKey(request), folder);
}

// Hides what the request's filter refuses.
class PanelFilter : public QSortFilterProxyModel {
public:
    PanelFilter(std::function<bool(const QString&)> accepts, QObject* parent)
        : QSortFilterProxyModel(parent)
        , accepts_(std::move(accepts))
    {
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!model)
            return true;
        return accepts_(model->filePath(model->index(row, 0, parent)));
    }

private:
    std::function<bool(const QString&)> accepts_;
};

// QFileDialog enters every folder it is asked to open, whether its row was chosen or its path typed. This one
// chooses packages as one item, and plain folders too when the request lets an open panel choose them.
class PanelDialog : public QFileDialog {
public:
    explicit PanelDialog(const PTLibraryShell::PanelRequest& request, AcceptMode mode)
        // On the window that asked (a sheet, say), which gets the keys back when the panel closes.
        : QFileDialog(QApplication::activeWindow() ? QApplication::activeWindow() : PTMainWindow())
        , packageExtensions_(request.packageExtensions)
        , prompt_(request.prompt)
        , choosesFolders_(mode == AcceptOpen && request.canChooseDirectories)
    {
        setAcceptMode(mode);
        setOption(QFileDialog::DontUseNativeDialog);
        setWindowTitle(request.title);
        setAccessibleName(request.title.isEmpty() ? QStringLiteral("File panel") : request.title);
        if (!request.prompt.isEmpty())
            setLabelText(QFileDialog::Accept, request.prompt);
        if (!request.allowedExtensions.isEmpty()) {
            QStringList patterns;
            for (const QString& extension : request.allowedExtensions)
                patterns << QStringLiteral("*.") + extension;
            setNameFilter(patterns.join(u' '));
        }
        if (request.shouldShowFilename)
            setProxyModel(new PanelFilter(request.shouldShowFilename, this));
        setDirectory(startFolder(request));
        // A double-click enters a folder without asking accept().
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
            if (isPackage(folder))
                choose({folder});
        });
        // QFileDialog names its button "Open" whenever a folder is chosen, as it would enter it; a package is
        // chosen instead, so the button keeps the request's word. These connections, made after QFileDialog's own
        // (the proxy model above included), run after its update.
        connect(this, &QFileDialog::currentChanged, this, &PanelDialog::namePackageChoice);
        if (auto* rows = findChild<QAbstractItemView*>(QStringLiteral("listView")))
            connect(rows->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    &PanelDialog::namePackageChoice);
        if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(field, &QLineEdit::textChanged, this, &PanelDialog::namePackageChoice);
    }

    QStringList chosen() const { return chosen_.isEmpty() ? selectedFiles() : chosen_; }

    void accept() override
    {
        const QStringList files = selectedFiles();
        const auto folder = [](const QString& path) { return QFileInfo(path).isDir(); };
        const auto choosable = [this](const QString& path) {
            const QFileInfo info(path);
            return info.exists() && (!info.isDir() || choosesFolders_ || isPackage(path));
        };
        if (std::any_of(files.cbegin(), files.cend(), folder) && std::all_of(files.cbegin(), files.cend(), choosable))
            choose(files);
        else
            QFileDialog::accept();
    }

private:
    bool isPackage(const QString& path) const
    {
        return QFileInfo(path).isDir() && packageExtensions_.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
    }
    void namePackageChoice()
    {
        const QStringList files = selectedFiles();
        const auto package = [this](const QString& path) { return isPackage(path); };
        if (!prompt_.isEmpty() && !files.isEmpty() && std::all_of(files.cbegin(), files.cend(), package))
            setLabelText(QFileDialog::Accept, prompt_);
    }
    void choose(const QStringList& paths)
    {
        chosen_.clear();
        for (const QString& path : paths)
            chosen_ << QDir::cleanPath(path);
        // QFileDialog::accept() would enter the folder; ending the dialog keeps the choice.
        done(QDialog::Accepted);
    }

    QStringList packageExtensions_;
    QString prompt_;
    bool choosesFolders_;
    QStringList chosen_;
};

} // namespace

QString PTFilePanel::runSave(const PTLibraryShell::PanelRequest& request)
{
    PanelDialog dialog(request, QFileDialog::AcceptSave);
    // The panel reads a name typed with double quotes as a list of quoted names and keeps only what stands
    // between them ("Say "hi".ptpreset" would save as "hi"): the proposal uses single quotes instead.
    if (!request.proposedName.isEmpty())
        dialog.selectFile(QString(request.proposedName).replace(u'"', u'\''));
    if (pt::ModalRunner::run(&dialog, Qt::ApplicationModal) != QDialog::Accepted)
        return {};
    const QStringList files = dialog.chosen();
    rememberFolder(request, files);
    return files.isEmpty() ? QString() : files.first();
}

QStringList PTFilePanel::runOpen(const PTLibraryShell::PanelRequest& request, bool multiple)
{
    PanelDialog dialog(request, QFileDialog::AcceptOpen);
    if (!request.canChooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (pt::ModalRunner::run(&dialog, Qt::ApplicationModal) != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.chosen();
    rememberFolder(request, chosen);
    return chosen;
}

/*
 * Keeps the user's presets in memory as a list guarded by a mutex. reload reads the library's
 * preset folder outside the lock, swaps the new list in under it, then posts the change
 * notification. saveInto is the one writer of preset files: savePreset, importPresetAtURL and the
 * background importPresets all go through it, and exportPresetToPath writes copies elsewhere
 * through the same atomic write. presetMenu builds a menu from a snapshot of the list plus the
 * built-in presets.
 */
#include "transfer/export/PTExportPresetController.h"

#include "foundation/MenuAdditions.h"
#include "foundation/StringAdditions.h"
#include "library/ImportNaming.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PTLibraryShell.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/WholeFile.h"
#include "transfer/PTURLDownloader.h"
#include "transfer/export/PTExportBuiltInPresets.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kErrorDomain = QStringLiteral("PTExportPresetErrorDomain");

pt::Result<void> writeAtomically(const QByteArray& data, const QString& path)
{
    // An empty archive is refused before the target is touched, so an existing preset file is
    // never replaced by zero bytes. Both failures use code 2; a failed replace keeps the
    // underlying error's description as its detail.
    if (data.isEmpty())
        return pt::Error::withDescription(kErrorDomain, 2, QStringLiteral("The preset couldn\u2019t be saved."));
    if (auto written = pt::wholeFile::replace(path, data); !written)
        return pt::Error::withDescription(kErrorDomain, 2, QStringLiteral("The preset couldn\u2019t be saved."),
                                          written.error().localizedDescription());
    return {};
}

} // namespace

PTExportPresetController& PTExportPresetController::sharedController()
{
    // Made once on first use and never destroyed, so the reference stays valid for the whole run.
    static PTExportPresetController* controller = new PTExportPresetController;
    return *controller;
}

PTExportPresetController::PTExportPresetController()
{
    // The folder is read at construction, so the first presets() call already has the list.
    reload();
}

QString PTExportPresetController::saveLocation()
{
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    return library ? library->locationByAppendingPath(SaveFolderName, true) : QString();
}

QList<PTExportOutputOptionSet> PTExportPresetController::presets() const
{
    std::lock_guard lock(mutex_);
    // The list is copied under the lock, so a caller on another thread gets a snapshot that a
    // reload cannot change under it.
    return presets_;
}

void PTExportPresetController::reload()
{
    QList<PTExportOutputOptionSet> loaded;
    const QString folder = saveLocation();
    if (!folder.isEmpty()) {
        // Files that do not read as presets are skipped without a word; the folder is read before
        // the lock is taken, so a slow disk does not block readers of presets().
        for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files)) {
            if (auto set = PTExportOutputOptionSet::fromFile(entry.filePath()))
                loaded.append(std::move(*set));
        }
    }
    {
        std::lock_guard lock(mutex_);
        presets_ = std::move(loaded);
    }
    // Posted after every reload, whether or not anything changed.
    pt::NotificationCenter::defaultCenter().post(PresetsDidChangeNotification, this);
}

pt::Result<void> PTExportPresetController::saveInto(PTExportOutputOptionSet& set, const QString& folder)
{
    // Code 3 marks the missing library, so a caller can tell it from a failed write.
    if (folder.isEmpty())
        return pt::Error::withDescription(kErrorDomain, 3, QStringLiteral("There is no library to save into."));
    const QString wanted = PTPrettifyName(set.name) + QLatin1Char('.') + extension();
    const QFileInfo old(set.filePath);
    // An update keeps the file the set already has (whatever counter or cut its name took); only a new set or
    // a renamed one gets a fresh name.
    bool sameFile = false;
    // The set keeps its file only when that file lies in this folder and still holds a preset of
    // the same name. For example, "Web" stored as "Web 2.ptpreset" and saved unchanged is
    // rewritten in place. Renamed to "App", it gets "App.ptpreset", or a unique variant of it, and
    // "Web 2.ptpreset" is removed afterwards.
    if (!set.filePath.isEmpty() && QDir(old.absolutePath()) == QDir(folder)) {
        const auto stored = PTExportOutputOptionSet::fromFile(set.filePath);
        sameFile = stored && stored->name == set.name;
    }
    // A name at the length limit leaves no room for the temporary file that replaces it: such a set moves on.
    if (sameFile && writeAtomically(set.data(), set.filePath))
        return {};
    // Reached by new and renamed sets, and by a set whose in-place write failed.
    const QString path = QDir(folder).filePath(PTSafeUniqueFileName(wanted, folder));
    if (auto written = writeAtomically(set.data(), path); !written)
        return written;
    // The old file goes only after the new one is written, so a failed save never loses the stored
    // preset.
    if (!set.filePath.isEmpty())
        QFile::remove(set.filePath);
    set.filePath = path;
    return {};
}

pt::Result<void> PTExportPresetController::savePreset(PTExportOutputOptionSet& set, bool purgeCache)
{
    auto saved = saveInto(set, saveLocation());
    // With purgeCache the list is reloaded even when the save failed, so it always matches the
    // folder.
    if (purgeCache)
        reload();
    return saved;
}

void PTExportPresetController::deletePreset(const PTExportOutputOptionSet& set)
{
    if (set.filePath.isEmpty())
        return;
    // A failed removal is not reported; the reload still runs and shows whatever the folder holds.
    QFile::remove(set.filePath);
    reload();
}

pt::Result<void> PTExportPresetController::importPresetAtURL(const QString& path, bool purgeCache)
{
    auto set = PTExportOutputOptionSet::fromFile(path);
    if (!set)
        return set.error();
    // Clearing the path makes saveInto treat the set as new: it gets its own file in the store,
    // and the source file is neither overwritten nor removed. The new identifier keeps the stored
    // copy apart from the file's set.
    set->filePath.clear();
    set->refreshIdentifier();
    return savePreset(*set, purgeCache);
}

void PTExportPresetController::importPresets(const QStringList& paths,
                                             std::function<void(const QVector<NotImported>& notImported)> completion)
{
    const QString title = paths.size() == 1 ? QStringLiteral("Importing Preset, please wait...")
                                            : QStringLiteral("Importing Presets, please wait...");
    // The sheet is shown on the calling thread before the work leaves it.
    std::shared_ptr<PTProgressSheet> sheet = PTLibraryShell::presentSheet(title);
    // The folder is resolved here: the current library is the main thread's.
    const QString folder = saveLocation();
    // Only values are captured, and saveInto is static, so the worker touches neither the
    // controller nor the current library.
    pt::DispatchQueue::global(pt::QueuePriority::High).async([paths, folder, sheet, completion] {
        QVector<NotImported> notImported;
        for (const QString& path : paths) {
            auto set = PTExportOutputOptionSet::fromFile(path);
            if (!set) {
                // The failure reason is more specific than the description, so it is preferred,
                // with the description as fallback when it is empty.
                const QString reason = set.error().localizedFailureReason();
                notImported.append({path, QStringLiteral("not an export preset: %1")
                                              .arg(reason.isEmpty() ? set.error().localizedDescription() : reason)});
                continue;
            }
            set->filePath.clear();
            set->refreshIdentifier();
            if (auto saved = saveInto(*set, folder); !saved)
                notImported.append({path, QStringLiteral("the preset could not be saved: %1")
                                              .arg(saved.error().localizedDescription())});
        }
        // Back on the main thread after a second, so the sheet can show its progress. The title
        // and the list of refused files appear first, then the reload and the imported
        // notification. The sheet closes and the completion runs one more second later.
        pt::DispatchQueue::main().after(1.0, [sheet, completion, notImported] {
            if (sheet) {
                sheet->setTitle(QStringLiteral("Import Complete"));
                if (!notImported.isEmpty()) {
                    QStringList names;
                    for (const NotImported& file : notImported)
                        names << QFileInfo(file.path).fileName();
                    sheet->setSubTitle(QStringLiteral("Not presets: %1").arg(names.join(QStringLiteral(", "))));
                }
            }
            PTExportPresetController& controller = sharedController();
            controller.reload();
            pt::NotificationCenter::defaultCenter().post(PresetsWereImportedNotification, &controller);
            pt::DispatchQueue::main().after(1.0, [sheet, completion, notImported] {
                if (sheet)
                    sheet->endSession();
                if (completion)
                    completion(notImported);
            });
        });
    });
}

void PTExportPresetController::exportPreset(const PTExportOutputOptionSet& set)
{
    const auto shell = PTLibraryShell::installed();
    if (!shell)
        return;
    PTLibraryShell::PanelRequest request;
    // A name such as "Web/App" cannot name a file: the characters a file name refuses become "-".
    QString name = stringAdditions::normalizedString(set.name);
    // Slashes, backslashes and colons become "-": "Web/App: 2x" is proposed as "Web-App-
    // 2x.ptpreset".
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:]")), QStringLiteral("-"));
    request.proposedName = PTURLDownloader::safeFileName(name) + QLatin1Char('.') + extension();
    request.allowedExtensions = {extension()};
    const QString path = shell->runSavePanel(request);
    // An empty path means the panel was dismissed, so nothing is written.
    if (path.isEmpty())
        return;
    const auto written = exportPresetToPath(set, path);
    if (written)
        shell->showFilesInFileManager({*written});
    else
        shell->presentError(written.error());
}

pt::Result<QString> PTExportPresetController::exportPresetToPath(const PTExportOutputOptionSet& set,
                                                                 const QString& path)
{
    const QFileInfo info(path);
    // The extension is forced: "Icons.txt" becomes "Icons.ptpreset" and "a.b.txt" becomes
    // "a.b.ptpreset", because only the last suffix is dropped. The returned path is the one
    // written, which may differ from the path asked for.
    const QString target = info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + extension());
    PTExportOutputOptionSet copy = set.copy();
    // The stored set keeps its identifier; only the written copy gets a new one.
    copy.refreshIdentifier();
    if (auto written = writeAtomically(copy.data(), target); !written)
        return written.error();
    return target;
}

QMenu* PTExportPresetController::presetMenu(QWidget* parent,
                                            std::function<void(const PTExportOutputOptionSet&)> handler,
                                            const QVariant& representedObject) const
{
    // The menu is owned by the parent widget; the caller shows it and the parent deletes it.
    auto* menu = new QMenu(parent);
    // Each action captures its own copy of the set and of the handler, so a reload after the menu
    // is built does not change what a choice delivers. The helpers capture by reference, which
    // holds because they run only within this call.
    const auto addSetItem = [&](const PTExportOutputOptionSet& set) {
        // Indented under its header, as the section's members.
        QAction* action = menu->addAction(QStringLiteral("    ") + menuAdditions::itemTitle(set.name));
        action->setProperty(OutputSetProperty, QVariant::fromValue(set));
        action->setData(representedObject);
        QObject::connect(action, &QAction::triggered, menu, [handler, set] {
            if (handler)
                handler(set);
        });
    };
    const auto addHeader = [&](const QString& title) {
        QAction* header = menu->addAction(menuAdditions::itemTitle(title));
        // Headers are disabled, so they can never be chosen, even when they carry a set.
        header->setEnabled(false);
        header->setData(representedObject);
        return header;
    };
    QList<PTExportOutputOptionSet> users = presets();
    if (!users.isEmpty()) {
        addHeader(QStringLiteral("Your Presets"));
        // QString's < compares code units, so "Zeta" sorts before "alpha"; a stable sort keeps the
        // folder's order for equal names.
        std::stable_sort(users.begin(), users.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        for (const auto& set : users)
            addSetItem(set);
    }
    // The separator is added even when there are no user presets, so the menu then opens with it.
    menu->addSeparator();
    QList<PTExportOutputOptionSet> builtIns = PTExportBuiltInPresets::all();
    PTExportBuiltInPresets::sortForMenu(builtIns);
    for (const auto& preset : builtIns) {
        addHeader(preset.name)->setProperty(OutputSetProperty, QVariant::fromValue(preset));
        QList<PTExportOutputOptionSet> subsets = preset.subsets();
        PTExportBuiltInPresets::sortForMenu(subsets);
        for (const auto& subset : subsets)
            addSetItem(subset);
    }
    return menu;
}

#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QMimeData;

// What the library asks of the import path when it has to tell whether a file is one the importer would take.
// The import subsystem installs its implementation at start-up; until then nothing is accepted.
class PTImportValidation {
public:
    // Every option bit from 0x2 to 0x10000: what validating drops and opened files uses.
    static constexpr quint64 AllOptions = 0x1FFFE;

    virtual ~PTImportValidation() = default;
    // Those of the paths the importer accepts under the options (accepted files and plain folders).
    virtual QStringList validateURLStrings(const QStringList& paths, quint64 options) const = 0;
    // Why the importer would not take the regular file open as `file`, of `size` bytes, as an icon of the item type
    // (PTItem::Type), in the words it lists a dropped file with; nothing when it would. Read from the file's start
    // whatever its offset, which stays where it was. Called on worker threads, several at once.
    virtual std::optional<QString> invalidIconReason(int file, qint64 size, const QString& path,
                                                     qint64 itemType) const = 0;

    static void install(std::shared_ptr<const PTImportValidation> validation);
    static std::shared_ptr<const PTImportValidation> installed();
    // The installed validation's reason; until one is installed, every file is taken.
    static std::optional<QString> checkIcon(int file, qint64 size, const QString& path, qint64 itemType);

    // Whether any local file of dropped or pasted data is accepted under the options; `hasFiles` (when given)
    // learns whether the data carried file URLs at all.
    static bool validatePasteboard(const QMimeData* data, bool* hasFiles, quint64 options);
    // The local files of the data that are accepted under every option, in their order.
    static QList<QUrl> urlsFromPasteboard(const QMimeData* data);
};

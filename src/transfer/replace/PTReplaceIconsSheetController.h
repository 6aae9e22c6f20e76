#pragma once

#include "library/ImportTyping.h"
#include "platform/store/ObjectID.h"
#include "transfer/import/PTImporter2.h"
#include "ui/theme/PTAppearanceObserver.h"
#include "ui/views/PTSheet.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class PTImportJournal;
class PTItem;
class PTProgressSheet;
class PTStoredFileMove;
class PTReplaceIconTableView;
class PTReplaceIconTableViewCellController;
class PTSheetViewTitleBarController;
class QPushButton;
class QWidget;

// Replaces the files of items while they keep their name, set, description, licence and tags. "Replace Icons"
// pairs each item with a file chosen by browsing or dropping (one item: a file dialog instead of the sheet). The
// chosen files are imported into a temporary set; each new file is then linked (or copied) under its old item, which
// takes the new file's type, date, code point and size and merges in its tags; the temporary objects go, and their
// folder once the store no longer names them. Files that gave no item, or that could not be put in, are listed under
// "File Issues". Until the replacements are stored, a quit waits and the import's journal names the temporary set
// and the files linked in: the launch after a kill removes them, leaving each icon with its old file or its new one,
// as the store says. Rows exist only while in view; what was chosen in
// a row is kept here and given back to the row when it scrolls in again. Main thread only.
class PTReplaceIconsSheetController : public QObject {
    Q_OBJECT
public:
    // Every file type the file dialog offers, one item per file: no expansion, no folders.
    static constexpr PTImportOptions ImportOptions = 0x53F8;
    static inline const QString Title = QStringLiteral("Replace Icons");
    static inline const QString SubTitle = QStringLiteral(
        "Replacing icons will preserve any custom meta data. Any new data will be merged when applicable.");
    static inline const QString ProgressTitle = QStringLiteral("Replacing Icons...");
    static inline const QString CompleteTitle = QStringLiteral("Replacement Complete");
    static inline const QString PanelPrompt = QStringLiteral("Replace");
    // The progress sheet shows its last title this long before it goes, in seconds.
    static constexpr double CompleteLingerSeconds = 1.0;
    // The list shows this many rows at most before it scrolls, at this height.
    static constexpr int MaximumUnscrolledRows = 6;
    static constexpr double ScrolledRows = 5.5;

    using Completion = std::function<void(const QVector<PTItem*>& replaced)>;

    // Presents the replacement for the items on the window; the completion gets the items whose files were
    // replaced (none after a cancel, or at once without items). The controller lives until then.
    static void presentForItems(const QVector<PTItem*>& items, QWidget* window, Completion completion);

    explicit PTReplaceIconsSheetController(const QVector<PTItem*>& items, QObject* parent = nullptr);
    ~PTReplaceIconsSheetController() override;

    void setCompletionHandler(Completion completion) { completion_ = std::move(completion); }
    // Several items: attaches the sheet to the window. One item: asks for its file and replaces it at once.
    void presentSheetFromWindow(QWidget* window);
    // Replaces the files of the enabled rows that have one.
    void performReplace();
    // Closes the sheet; reports no replacement unless one was performed.
    void cancel();

    // Announces replaced items (PTBrowserTransfer::ItemsWereReplacedNotification), as every replacement that
    // replaced any does before its completion runs.
    static void postNotification(const QVector<PTItem*>& items);

    // Links (or copies) the new item's file under the old item, named uniquely in its set's folder (the name recorded
    // in the journal first, when there is one), then hands over the new item's attributes and tags. The old file goes
    // once the save `move` starts has stored that; when that save fails, the old item gets its fields back and keeps
    // its old file. Answers why not when the file could not be put in; the old item and its file are then as they
    // were.
    static std::optional<QString> replaceItem(PTItem* oldItem, PTItem* newItem, PTStoredFileMove& move,
                                              PTImportJournal* journal);

    // "Select Icons", "Replace Icon", "Replace N Icons".
    static QString replaceButtonLabelForCount(int count);
    // The rows' full height, or five and a half rows when more than six would show.
    static int listHeightForRowCount(int count);

    const QVector<PTItem*>& items() const { return items_; }
    // The controller of a row in view (with one item, of its only row); null for any other row.
    PTReplaceIconTableViewCellController* cellForRow(qsizetype row) const;
    PTSheet* window() const { return sheet_; }
    PTReplaceIconTableView* tableView() const { return table_; }
    QPushButton* replaceButton() const { return replaceButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    PTSheetViewTitleBarController* titleBarController() const { return titleBar_; }
    const Completion& completionHandler() const { return completion_; }

private:
    // The file chosen in a row, and whether the row takes part.
    struct Choice {
        QUrl replacementURL;
        bool enabled = false;
    };

    void buildSheet();
    // The row's controller, with what was chosen in the row before it left the view.
    PTReplaceIconTableViewCellController* makeCell(qsizetype row);
    void releaseCell(qsizetype row);
    void recordChoice(qsizetype row, const PTReplaceIconTableViewCellController* cell);
    void updateTableBackground();
    void updateReplaceButton();
    void importFinished(const std::shared_ptr<PTImporter2>& importer, const PTImporter2::Result& result);
    // The save of the replacements ended: a refused one lists their files under "File Issues" and replaces none.
    void replacementsSaved(bool stored, const QVector<std::pair<QString, pt::store::ObjectID>>& replaced);
    void finish(const QVector<pt::store::ObjectID>& replaced);

    QVector<PTItem*> items_;
    // The rows in view, by row.
    std::map<qsizetype, PTReplaceIconTableViewCellController*> cells_;
    // The rows with a file chosen, by row; so many of them take part.
    std::map<qsizetype, Choice> choices_;
    qsizetype enabledRows_ = 0;
    QPointer<QWidget> parentWindow_;
    QPointer<PTSheet> sheet_;
    PTSheetViewTitleBarController* titleBar_ = nullptr;
    PTReplaceIconTableView* table_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    std::shared_ptr<PTProgressSheet> progress_;
    // Per imported file, the items it replaces, in row order.
    QVector<std::pair<QString, pt::store::ObjectID>> pending_;
    QVector<PTImporter2::Rejected> issues_;
    pt::store::ObjectID temporarySet_;
    QString temporaryFolder_;
    bool performed_ = false;
    std::optional<PTQuitHold> hold_;
    Completion completion_;
    PTAppearanceObserver appearanceObserver_;
};

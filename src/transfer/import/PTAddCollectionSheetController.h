#pragma once

#include "library/ImportTyping.h"
#include "library/upkeep/PTQuitHold.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/store/ObjectID.h"
#include "ui/views/PTSheet.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVector>

#include <functional>
#include <optional>

class PTCollection;
class PTGroup;

class PTSheetBrowseView;
class PTSheetSegmentController;
class PTSwitchControl;
class PTSheetTextField;
class PTSheetViewPopupButton;
class PTSheetViewTitleBarController;
class PTStackView;
class PTToolbarSegmentedControl;
class QAction;
class QLabel;
class QMenu;
namespace pt::store {
class ManagedObject;
}

// The "Import Icons" sheet: the user picks the target (an existing set, or a new set whose name is proposed from
// the files), adds files with the browse well, and confirms. From the files and the import options it makes a
// new group, a new set or both, selects the target in the source list and runs the import. A single exchange
// bundle goes to the bundle reader instead. While it is open with files it pushes the import options widened
// by their types, and pops them on every way out.
class PTAddCollectionSheetController : public QObject {
    Q_OBJECT
public:
    enum Type { NoPreselection = 0, PreselectCollection = 1 };
    using FinishedHandler = std::function<void(pt::store::ManagedObject* target, bool cancelled)>;

    static inline const QString Title = QStringLiteral("Import Icons");
    static inline const QString NewSet = QStringLiteral("New Set");
    static inline const QString NewSetPlaceholder = QStringLiteral("New Set Name");
    static inline const QString ImportToExisting = QStringLiteral("Import to an Existing Set");
    static inline const QString ImportToNew = QStringLiteral("Import to a New Set");
    static inline const QString CreateEmpty = QStringLiteral("Create Empty Set");
    static inline const QString ImportBundle = QStringLiteral("Import Pictern");
    static inline const QString BreadCrumbSeparator = QStringLiteral(" \u27E9 ");
    static inline const QString PreferencesPane = QStringLiteral("io");
    static inline const QString AdvancedIdentifier = QStringLiteral("import.advanced");

    explicit PTAddCollectionSheetController(QObject* parent = nullptr);
    ~PTAddCollectionSheetController() override;

    // Call before presenting: the sheet is for an import another application asked for.
    void setRequestedApplication(const QString& name);
    // The application that asked for the import; empty when none did.
    const QString& requestedApplication() const { return requestedApplication_; }
    // Attaches the sheet to the window (shows it alone without one). The handler gets the import target (none
    // when nothing was imported) and whether the sheet was cancelled, once.
    void presentSheetFromWindow(QWidget* window, Type type, const QList<QUrl>& urls, PTCollection* collection,
                                FinishedHandler finishedHandler);
    // Adds the files the sheet does not hold yet, as if they had been presented with it, and brings the sheet
    // forward. False, adding nothing, once the user has confirmed or the sheet has ended.
    bool joinURLs(const QList<QUrl>& urls);

    void add();
    // Ends the sheet as cancelled; a confirmed one ends with its import instead.
    void cancel();
    void showImportPreferences();
    void selectCollectionInDropDown(PTCollection* set);

    // The effective import options (the pushed set while one is pushed).
    static PTImportOptions importOptions();
    // The extensions the browse well offers: every type the import takes, "pictern" last.
    static QStringList allowedFileTypes();
    bool browseViewIsPicternOnly() const;

    PTSheet* window() const { return window_; }
    PTSheetViewPopupButton* collectionDrop() const { return collectionDrop_; }
    QMenu* collectionMenu() const { return menu_; }
    PTSheetTextField* inputField() const { return inputField_; }
    PTSheetBrowseView* browseView() const { return browseView_; }
    QLabel* informativeTextField() const { return informativeTextField_; }
    PTToolbarSegmentedControl* addControl() const { return addControl_; }
    PTToolbarSegmentedControl* cancelControl() const { return cancelControl_; }
    PTSheetViewTitleBarController* titleBarController() const { return titleBarController_; }
    // The sheet's rows, and the rows of the target set.
    PTStackView* stackView() const { return stackView_; }
    PTStackView* setsView() const { return setsView_; }
    PTSheetSegmentController* advancedSegmentController() const { return advancedSegmentController_; }
    // The advanced section's switch of the option bit; null for a bit it does not show.
    PTSwitchControl* switchForOption(PTImportOptions bit) const { return switches_.value(bit); }

private:
    void buildMenu();
    // Lists the group's sets and subgroups in the menu; a subgroup's submenu is filled when it opens.
    void collectionsIntoMenu(QMenu* menu, PTGroup* group);
    // Fills a subgroup's submenu that is still empty.
    void fillGroupMenu(QMenu* submenu);
    // The set's item, its groups' submenus filled on the way; null when the menu does not list it.
    QAction* itemForCollection(PTCollection* set);
    void collectionDropItemWasSelected(QAction* item);
    // Builds the menu again from the sets there are now, keeping the chosen one while it is among them.
    void collectionsDidChange();
    void collectionDidChange();
    void browseViewUrlsDidChange(const QList<QUrl>& urls);
    void setAddLabel(const QString& label);
    QString addLabel() const;
    void popPushedOptions();
    // The user chose to import: the sheet ends with its imports, and holds the quit until then.
    void confirm();
    // Pushes the effective options widened by the types of the files.
    void widenOptionsFor(const QList<QUrl>& urls);
    void showRequestedCount(qsizetype count);
    void buildAdvancedSection();
    // Sets or clears the bit in the sheet's own pushed options (pushing them first when it has none yet).
    void setOption(PTImportOptions bit, bool on);
    void updateSwitches();
    // Selects the target (the set, else the group) in the source list, then runs the imports.
    void showAndRunImports(const QList<QUrl>& files, PTCollection* set, const QList<QUrl>& folders, PTGroup* group,
                           PTImportOptions options);
    // Runs the imports of the confirmed sheet, then ends it.
    void runImports(QList<QUrl> files, PTCollection* set, QList<QUrl> folders, PTGroup* group, PTImportOptions options);
    // Takes away what the sheet made for the import and stayed empty, then ends the sheet.
    void finishImports();
    void endSheet(int code);
    void finished(bool cancelled);

    QPointer<PTSheet> window_;
    PTSheetViewTitleBarController* titleBarController_ = nullptr;
    PTStackView* stackView_ = nullptr;
    PTStackView* setsView_ = nullptr;
    PTSheetViewPopupButton* collectionDrop_ = nullptr;
    QMenu* menu_ = nullptr;
    PTSheetTextField* inputField_ = nullptr;
    PTSheetBrowseView* browseView_ = nullptr;
    QLabel* informativeTextField_ = nullptr;
    PTToolbarSegmentedControl* addControl_ = nullptr;
    PTToolbarSegmentedControl* cancelControl_ = nullptr;
    PTSheetSegmentController* advancedSegmentController_ = nullptr;
    QHash<PTImportOptions, PTSwitchControl*> switches_;
    QAction* placeholderSetItem_ = nullptr;
    QAction* placeholderSeparator_ = nullptr;
    QHash<QString, QAction*> menuItems_;
    QString oldButtonLabel_;
    bool hasOldButtonLabel_ = false;
    QString requestedApplication_;
    bool requiredPushOptions_ = false;
    QPointer<QWidget> attachedWindow_;
    FinishedHandler finishedHandler_;
    pt::store::ManagedObject* selectedManagedObject_ = nullptr;
    // The group and set the sheet made for the import, in that order.
    QVector<pt::store::ObjectID> made_;
    bool ended_ = false;
    bool confirmed_ = false;
    std::optional<PTQuitHold> hold_;
    bool selectingPlaceholder_ = false;
    pt::ObserverToken optionsObserver_;
    pt::ObserverToken collectionsObserver_;
};

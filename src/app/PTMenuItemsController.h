#pragma once

#include "app/PTAboutPanel.h"
#include "app/PTBuildInfo.h"
#include "platform/ui/CommandHandler.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QMenuBar>
#include <QPointer>


// The main menu (File, Edit, View, Help) and the application's own commands: grid display toggles and size
// steps, search grouping, new set and group, find, bundle import, saving the library, the appearance toggle, help,
// support mail and About. Every item is a command of the action router, so items of the grid and inspector reach
// them when they have focus, and this controller answers the rest as the application's handler; the Edit menu's
// copy, delete, rename and select all only the focused grid or source list answers. One instance; it exists
// before the main window's columns. While the main window is under a sheet, the menus offer what the application
// handles itself (Quit, Preferences, About, the appearance, help and support) and hold back every item that acts on
// the window or its contents, those the grid, inspector and search lend it too; their keys typed on the sheet run
// the first (the quit key quits) and ring the bell for the others.
class PTMenuItemsController : public QObject, public pt::CommandHandler {
    Q_OBJECT
public:
    static inline const QString ShowLabelsKey = QStringLiteral("PTGridViewOptionsControllerShowLabels");
    static inline const QString ShowGridKey = QStringLiteral("PTGridViewOptionsControllerShowGrid");
    static inline const QString GroupSearchItemsKey = QStringLiteral("PTGridViewOptionsControllerGroupSearchItems");

    // Empty addresses hide the help and support items.
    explicit PTMenuItemsController(QString helpURL = PTBuildInfo::helpURL(),
                                   QString supportEmail = PTBuildInfo::supportEmail(), QObject* parent = nullptr);
    ~PTMenuItemsController() override;
    static PTMenuItemsController* sharedController();

    // Made once; the window shows it.
    QMenuBar* menuBar() const { return menuBar_; }
    // The open About panel, or null.
    PTAboutPanel* aboutPanel() const { return aboutPanel_; }
    // The View menu's items the grid controller drives itself.
    QAction* darkModeMenuItem() const { return darkModeMenuItem_; }
    QAction* gridViewHoverLabelsMenuItem() const { return hoverLabelsMenuItem_; }
    // The View menu's items that hide and show the side columns; disabled until the inspector takes them over.
    QAction* inspectorMenuItem() const { return inspectorMenuItem_; }
    QAction* collectionsMenuItem() const { return collectionsMenuItem_; }
    // Items whose check or title mirror a grid setting: labels, grid lines, search grouping.
    QAction* gridViewLabelsMenuItem() const { return gridViewLabelsMenuItem_; }
    QAction* gridViewCellsMenuItem() const { return gridViewCellsMenuItem_; }
    QAction* gridViewSearchGroupMenuItem() const { return gridViewSearchGroupMenuItem_; }
    QAction* findMenuItem() const { return findMenuItem_; }
    QAction* newMenuItem() const { return newMenuItem_; }
    QAction* aboutMenuItem() const { return aboutMenuItem_; }
    QAction* preferencesMenuItem() const { return preferencesMenuItem_; }
    // Puts the action in the Edit menu right after "Find".
    void addActionAfterFind(QAction* action);

    bool respondsTo(const QString& command) const override;
    bool validate(const QString& command, pt::CommandState& state) override;
    void perform(const QString& command) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    static void flip(const QString& key);
    void showAboutWindow();
    // Disables the lent items of the menu while it shows under a sheet (hold), and enables them again as it hides.
    void holdLentItems(const QMenu* menu, bool hold);

    // The window owns it once it shows it.
    QPointer<QMenuBar> menuBar_;
    QPointer<PTAboutPanel> aboutPanel_;
    QMenu* editMenu_ = nullptr;
    QAction* findMenuItem_ = nullptr;
    QAction* newMenuItem_ = nullptr;
    QAction* aboutMenuItem_ = nullptr;
    QAction* preferencesMenuItem_ = nullptr;
    QAction* gridViewLabelsMenuItem_ = nullptr;
    QAction* gridViewCellsMenuItem_ = nullptr;
    QAction* gridViewSearchGroupMenuItem_ = nullptr;
    QAction* quitMenuItem_ = nullptr;
    QAction* darkModeMenuItem_ = nullptr;
    QAction* hoverLabelsMenuItem_ = nullptr;
    QAction* inspectorMenuItem_ = nullptr;
    QAction* collectionsMenuItem_ = nullptr;
    // The items whose commands the application handles itself, with those commands.
    QHash<QAction*, QString> applicationItems_;
    // The items others title, check and perform, and those of them held back while their menu shows.
    QList<QPointer<QAction>> lentItems_;
    QList<QPointer<QAction>> heldItems_;
    QString helpURL_;
    QString supportEmail_;
};

#include "ScenarioTest.h"
#include "ScratchMount.h"

#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/entities/PTLicence.h"
#include "library/entities/PTModel.h"
#include "library/store/PTStoreFunctions.h"
#include "sidebar/inspector/PTSideBarTokenField.h"
#include "ui/controls/PTSheetViewPopupButton.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/StoreCoordinator.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <memory>

namespace {

const QString ReadOnlyAlert = QStringLiteral("The Library is read-only");

// The library on a medium that cannot be written: its package, with a set of two icons, an empty group and a
// licence in its store, is bound read-only onto itself before Pictern starts.
class ReadOnlyLibraryScenario : public ScenarioTest {
protected:
    void beforeLaunch() override
    {
        library = QDir(PTLibraryController::defaultBaseDirectory()).filePath(PTLibraryController::defaultName());
        ASSERT_TRUE(QDir().mkpath(library));
        const QString storeFile = QDir(library).filePath(PTLibraryController::StoreFileName);
        {
            // A store copied while its log was open is made elsewhere and copied in before it closes.
            QTemporaryDir elsewhere;
            auto store = pt::store::StoreCoordinator::open(
                copiedWhileOpen ? elsewhere.filePath(PTLibraryController::StoreFileName) : storeFile,
                PTModel::current());
            ASSERT_TRUE(store);
            pt::store::ObjectContext context(pt::store::ObjectContext::Kind::Confinement, *store);
            PTCollection* set = PTCollection::insert(context);
            set->setName(QStringLiteral("Kept"));
            set->setIdentifier(QStringLiteral("kept"));
            const QString folder =
                QDir(library).filePath(PTLibraryController::SetsFolderName + QStringLiteral("/kept"));
            ASSERT_TRUE(QDir().mkpath(folder));
            for (const QString& name : {QStringLiteral("Circle"), QStringLiteral("Square")}) {
                PTItem* item = PTItem::insert(context);
                item->setName(name);
                item->setNewFileName(name + QStringLiteral(".svg"));
                item->setType(PTItem::SVG);
                item->setCollection(set);
                const QString fixture = QStringLiteral("shapes/%1.svg").arg(name.toLower());
                ASSERT_TRUE(QFile::copy(pt::test::fixturePath(fixture),
                                        QDir(folder).filePath(name + QStringLiteral(".svg"))));
            }
            PTLicence* licence = PTLicence::insert(context);
            licence->setName(QStringLiteral("Apache 2.0 License"));
            PTGroup* group = PTGroup::insert(context);
            group->setName(QStringLiteral("Folder"));
            group->setSort(1);
            ASSERT_TRUE(context.save());
            if (copiedWhileOpen) {
                // The store file, and the log that holds what was saved; the log's shared-memory file stays behind.
                ASSERT_TRUE(QFile::copy((*store)->path(), storeFile));
                ASSERT_TRUE(QFile::copy((*store)->path() + QStringLiteral("-wal"), storeFile + QStringLiteral("-wal")));
            }
            ASSERT_TRUE((*store)->close());
        }
        mount = std::make_unique<pt::test::ScratchMount>(pt::test::ScratchMount::readOnly(library));
        if (mount->ok())
            answerNextModal([this](QWidget* window) { answerAlert(window); });
    }
    void answerAlert(QWidget* window)
    {
        auto* alert = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(alert, nullptr) << "no alert";
        alerts << alert->text() + u'\n' + alert->informativeText();
        clickButton(alert, QStringLiteral("OK"));
    }

    // Clicks into the shown field with that accessible name, and types the text over what it holds.
    QWidget* typeInto(const QString& field, const QString& text)
    {
        QWidget* widget = nullptr;
        EXPECT_TRUE(waitFor([&] { return (widget = visibleWidget(field)) != nullptr; }))
            << "no field " << field.toStdString();
        if (!widget)
            return nullptr;
        auto* scrolled = qobject_cast<QAbstractScrollArea*>(widget);
        QWidget* surface = scrolled ? scrolled->viewport() : widget;
        QTest::mouseClick(surface, Qt::LeftButton);
        EXPECT_TRUE(waitFor([widget] { return widget->hasFocus(); }));
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            line->selectAll();
        QTest::keyClicks(widget, text);
        return widget;
    }
    // What the shown field with that accessible name holds: a line's text, a tag field's tokens.
    static QString shownIn(const QString& field)
    {
        QWidget* widget = visibleWidget(field);
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            return line->text();
        if (auto* tags = qobject_cast<PTSideBarTokenField*>(widget))
            return tags->tokens().join(u',');
        return QStringLiteral("(no field)");
    }
    // Chooses the row or the grid's icon, and waits until the inspector shows its name.
    void inspectRow(const QString& title)
    {
        clickSourceListRow(title);
        ASSERT_TRUE(waitFor([&] { return shownIn(QStringLiteral("Name")) == title; })) << title.toStdString();
    }
    void inspectIcon(const QString& name)
    {
        clickGridItem(name);
        ASSERT_TRUE(waitFor([&] { return shownIn(QStringLiteral("Name")) == name; })) << name.toStdString();
    }
    // What the inspector's licence pop-up shows.
    QString shownLicence() const
    {
        for (auto* button : inspector()->findChildren<PTSheetViewPopupButton*>())
            if (button->isVisible())
                return button->selectedItem() ? button->selectedItem()->text() : QString();
        return QStringLiteral("(no licence pop-up)");
    }
    // Opens the source list's field on the row with F2, types a name and confirms it.
    void renameInPlace(const QString& title)
    {
        clickSourceListRow(title);
        ASSERT_TRUE(waitFor([this] { return sourceListView()->hasFocus(); }));
        press(QKeySequence(Qt::Key_F2));
        QLineEdit* field = nullptr;
        ASSERT_TRUE(waitFor([&field] { return (field = qobject_cast<QLineEdit*>(QApplication::focusWidget())); }))
            << "no rename field";
        QTest::keyClicks(field, QStringLiteral("Changed"));
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Whether the library's store was copied onto the medium while it was open, with its log.
    bool copiedWhileOpen = false;
    QString library;
    std::unique_ptr<pt::test::ScratchMount> mount;
    QStringList alerts;
};

// The library opens for viewing with an alert that names it and says what the user can do.
TEST_F(ReadOnlyLibraryScenario, TheLibraryOpensForViewingAndSaysSo)
{
    ASSERT_NE(mount, nullptr) << "the library was not made";
    if (!mount->ok())
        GTEST_SKIP() << mount->error().toStdString();
    ASSERT_EQ(alerts.size(), 1) << "opened without a word: " << modals.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(alerts.first().startsWith(ReadOnlyAlert + u'\n')) << alerts.first().toStdString();
    EXPECT_TRUE(alerts.first().contains(library)) << alerts.first().toStdString();
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("Preferences > Library"))) << alerts.first().toStdString();
    EXPECT_TRUE(waitFor([this] { return sourceListTitles().contains(QStringLiteral("Kept")); }));
    // The built-in licences are not added where they could not be kept: only the library's own one is there.
    const auto licences = PTMainManagedObjectContext()->count({PTLicence::EntityName});
    ASSERT_TRUE(licences);
    EXPECT_EQ(*licences, 1);
    // Nor is a Miscellaneous set shown that the library does not hold.
    EXPECT_FALSE(sourceListTitles().contains(PTCollection::MiscellaneousName))
        << sourceListTitles().join(u',').toStdString();
}

// A library copied from a running Pictern onto a read-only medium brings its store's log without the log's
// shared-memory file: it opens and shows what was saved, as any read-only library does.
class ReadOnlyLibraryCopiedWhileOpenScenario : public ReadOnlyLibraryScenario {
protected:
    ReadOnlyLibraryCopiedWhileOpenScenario() { copiedWhileOpen = true; }
};

TEST_F(ReadOnlyLibraryCopiedWhileOpenScenario, TheLibraryShowsItsIcons)
{
    ASSERT_NE(mount, nullptr) << "the library was not made";
    if (!mount->ok())
        GTEST_SKIP() << mount->error().toStdString();
    ASSERT_TRUE(QFileInfo::exists(QDir(library).filePath(PTLibraryController::StoreFileName + QStringLiteral("-wal"))));
    ASSERT_FALSE(QFileInfo::exists(QDir(library).filePath(PTLibraryController::StoreFileName + QStringLiteral("-shm"))));
    ASSERT_EQ(alerts.size(), 1) << "opened without a word: " << modals.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(alerts.first().startsWith(ReadOnlyAlert + u'\n')) << alerts.first().toStdString();
    ASSERT_TRUE(waitFor([this] { return sourceListTitles().contains(QStringLiteral("Folder")); }))
        << sourceListTitles().join(u',').toStdString();
    clickSourceListRow(QStringLiteral("Kept"));
    EXPECT_TRUE(waitFor([this] { return gridItemNames() == QStringList{"Circle", "Square"}; }))
        << gridItemNames().join(u',').toStdString();
}

// Every change the user can make is refused as it is asked for or confirmed, with the read-only alert and nothing
// else: no question is asked first, the window shows what it showed before, and the store on disk is as it was.
TEST_F(ReadOnlyLibraryScenario, EveryChangeIsRefusedWithTheAlertAndChangesNothing)
{
    ASSERT_NE(mount, nullptr) << "the library was not made";
    if (!mount->ok())
        GTEST_SKIP() << mount->error().toStdString();
    ASSERT_TRUE(waitFor([this] { return alerts.size() == 1; })) << "opened without a word";
    ASSERT_TRUE(waitFor([this] { return sourceListTitles().contains(QStringLiteral("Folder")); }));
    const QStringList titles = sourceListTitles();
    const QStringList setsOnDisk = namesOnDisk(QStringLiteral("PTCollection"));
    const QStringList groupsOnDisk = namesOnDisk(QStringLiteral("PTGroup"));
    const QStringList keptOnDisk = setOnDisk(QStringLiteral("Kept"));

    struct Change {
        const char* what;
        // Makes the change and confirms it as the user does.
        std::function<void()> make;
        // Shows the changed value again and answers it.
        std::function<QString()> shown;
        QString expected;
    };
    const auto showIcon = [this](const QString& field) {
        inspectIcon(QStringLiteral("Circle"));
        return shownIn(field);
    };
    const auto showSet = [this](const QString& title, const QString& field) {
        inspectRow(title);
        return shownIn(field);
    };
    const auto sourceList = [this] { return sourceListTitles().join(u','); };
    // The sets list, and the icons of the set Kept with those chosen.
    const auto window = [this] {
        clickSourceListRow(QStringLiteral("Kept"));
        return sourceListTitles().join(u',') + QStringLiteral(" / ") + gridItemNames().join(u',');
    };
    const QString unchanged = titles.join(u',') + QStringLiteral(" / Circle,Square");
    // Fields the icon pane writes only when the selection moves on.
    const auto typeInCircleThenLeave = [this](const QString& field) {
        return [this, field] {
            inspectIcon(QStringLiteral("Circle"));
            typeInto(field, QStringLiteral("changed"));
            inspectIcon(QStringLiteral("Square"));
        };
    };
    // Delete in the grid, by its key or from the Edit menu.
    const auto deleteIcon = [this](bool byMenu) {
        return [this, byMenu] {
            clickSourceListRow(QStringLiteral("Kept"));
            clickGridItem(QStringLiteral("Circle"));
            ASSERT_TRUE(waitFor([this] { return selectedItemNames() == QStringList{"Circle"}; }));
            if (byMenu)
                choose(QStringLiteral("Edit"), QStringLiteral("Delete"));
            else
                press(QKeySequence::Delete);
        };
    };
    // Delete of a row of the sets list, by its key or from the Edit menu.
    const auto deleteRow = [this](const QString& title, bool byMenu) {
        return [this, title, byMenu] {
            clickSourceListRow(title);
            ASSERT_TRUE(waitFor([this] { return sourceListView()->hasFocus(); }));
            if (byMenu)
                choose(QStringLiteral("Edit"), QStringLiteral("Delete"));
            else
                press(QKeySequence::Delete);
        };
    };
    const Change changes[] = {
        {"a set renamed in place", [this] { renameInPlace(QStringLiteral("Kept")); }, sourceList, titles.join(u',')},
        {"a group renamed in place", [this] { renameInPlace(QStringLiteral("Folder")); }, sourceList,
         titles.join(u',')},
        {"a set's name in the inspector",
         [this] {
             inspectRow(QStringLiteral("Kept"));
             QTest::keyClick(typeInto(QStringLiteral("Name"), QStringLiteral("Changed")), Qt::Key_Return);
         },
         [&] { return showSet(QStringLiteral("Kept"), QStringLiteral("Name")); }, QStringLiteral("Kept")},
        {"a set's description, kept as another row is chosen",
         [this] {
             inspectRow(QStringLiteral("Kept"));
             typeInto(QStringLiteral("Description"), QStringLiteral("Changed"));
             inspectRow(QStringLiteral("Folder"));
         },
         [&] { return showSet(QStringLiteral("Kept"), QStringLiteral("Description")); }, QString()},
        {"a set's licence",
         [this] {
             inspectRow(QStringLiteral("Kept"));
             choosePopUpItem(inspector(), QStringLiteral("Apache 2.0 License"));
         },
         [&] {
             inspectRow(QStringLiteral("Kept"));
             return shownLicence();
         },
         QStringLiteral("None")},
        {"an icon's name",
         [this] {
             clickSourceListRow(QStringLiteral("Kept"));
             inspectIcon(QStringLiteral("Circle"));
             QTest::keyClick(typeInto(QStringLiteral("Name"), QStringLiteral("Changed")), Qt::Key_Return);
         },
         [&] { return showIcon(QStringLiteral("Name")) + u' ' + gridItemNames().join(u','); },
         QStringLiteral("Circle Circle,Square")},
        {"an icon's tags, kept as another icon is chosen", typeInCircleThenLeave(QStringLiteral("Tags")),
         [&] { return showIcon(QStringLiteral("Tags")); }, QString()},
        {"an icon's description, kept as another icon is chosen", typeInCircleThenLeave(QStringLiteral("Description")),
         [&] { return showIcon(QStringLiteral("Description")); }, QString()},
        {"files dropped on the grid",
         [this] { dropOnGrid({pt::test::fixturePath(QStringLiteral("shapes"))}); },
         [&] { return visibleWidget(QStringLiteral("Import Icons")) ? QStringLiteral("an add-icons sheet") : window(); },
         unchanged},
        {"a set dragged into a group in the sets list",
         [this] {
             QAbstractItemView* list = sourceListView();
             std::unique_ptr<QMimeData> data(list->model()->mimeData({sourceListRow(QStringLiteral("Kept"))}));
             ASSERT_NE(data, nullptr);
             const QPoint at = list->visualRect(sourceListRow(QStringLiteral("Folder"))).center();
             QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(list->viewport(), &enter);
             QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(list->viewport(), &move);
             QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(list->viewport(), &drop);
         },
         window, unchanged},
        {"Delete in the grid", deleteIcon(false), window, unchanged},
        {"Edit > Delete in the grid", deleteIcon(true), window, unchanged},
        {"Delete of a set in the sets list", deleteRow(QStringLiteral("Kept"), false), window, unchanged},
        {"Edit > Delete of a group in the sets list", deleteRow(QStringLiteral("Folder"), true), window, unchanged},
        {"a new set", [this] { press(QKeySequence::New); },
         [&] { return visibleWidget(QStringLiteral("Import Icons")) ? QStringLiteral("an add-icons sheet") : window(); },
         unchanged},
        {"a new group", [this] { press(QKeySequence(QStringLiteral("Ctrl+Shift+N"))); }, window, unchanged},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const qsizetype before = alerts.size();
        const qsizetype asked = modals.size();
        answerNextModal([this](QWidget* window) { answerAlert(window); });
        change.make();
        ASSERT_TRUE(waitFor([&] { return alerts.size() == before + 1; })) << modals.join(u',').toStdString();
        EXPECT_EQ(alerts.last(), alerts.first());
        // Nothing was asked before the alert, nor shown after it.
        EXPECT_EQ(modals.mid(asked), QStringList{ReadOnlyAlert}) << modals.join(u',').toStdString();
        QString shown;
        EXPECT_TRUE(waitFor([&] { return (shown = change.shown()) == change.expected; }))
            << "shows " << shown.toStdString() << " in place of " << change.expected.toStdString();
    }
    // Refusals of work handed to the workers have come back by then.
    ASSERT_TRUE(pt::test::settleWorkers());
    EXPECT_EQ(alerts.size(), 1 + qsizetype(std::size(changes))) << "a change was refused twice";
    EXPECT_EQ(modals.size(), qsizetype(std::size(changes))) << modals.join(u',').toStdString();
    EXPECT_EQ(namesOnDisk(QStringLiteral("PTCollection")), setsOnDisk);
    EXPECT_EQ(namesOnDisk(QStringLiteral("PTGroup")), groupsOnDisk);
    EXPECT_EQ(setOnDisk(QStringLiteral("Kept")), keptOnDisk);
}

} // namespace

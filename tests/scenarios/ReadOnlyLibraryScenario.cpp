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
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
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
        {
            auto store = pt::store::StoreCoordinator::open(QDir(library).filePath(PTLibraryController::StoreFileName),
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

    QString library;
    std::unique_ptr<pt::test::ScratchMount> mount;
    QStringList alerts;
};

// The library opens for viewing with an alert that names it and says what the user can do; a folder dropped on it
// is refused at once with the same words, and no set appears that the store does not hold.
TEST_F(ReadOnlyLibraryScenario, TheLibraryOpensForViewingAndRefusesChangesPlainly)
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

    const QStringList shownBefore = sourceListTitles();
    answerNextModal([this](QWidget* window) { answerAlert(window); });
    dropOnGrid({pt::test::fixturePath(QStringLiteral("shapes"))});
    ASSERT_TRUE(waitFor([this] { return alerts.size() == 2; })) << modals.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(alerts.last(), alerts.first());
    QTest::qWait(300);
    EXPECT_EQ(visibleWidget(QStringLiteral("Import Icons")), nullptr) << "an add-icons sheet opened";
    EXPECT_EQ(sourceListTitles(), shownBefore);
}

// Renaming a set or group in the sets list and editing an icon or a set in the inspector are refused as they are
// confirmed, with the read-only alert; the old value shows again and nothing of the edit reaches the library.
TEST_F(ReadOnlyLibraryScenario, EditsOfNamesAndDetailsAreRefusedAsTheyAreConfirmed)
{
    ASSERT_NE(mount, nullptr) << "the library was not made";
    if (!mount->ok())
        GTEST_SKIP() << mount->error().toStdString();
    ASSERT_TRUE(waitFor([this] { return alerts.size() == 1; })) << "opened without a word";
    ASSERT_TRUE(waitFor([this] { return sourceListTitles().contains(QStringLiteral("Folder")); }));
    const QStringList titles = sourceListTitles();

    struct Edit {
        const char* what;
        // Makes the edit and confirms it as the user does.
        std::function<void()> make;
        // Shows the edited value again and answers it.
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
    // Fields the icon pane writes only when the selection moves on.
    const auto typeInCircleThenLeave = [this](const QString& field) {
        return [this, field] {
            inspectIcon(QStringLiteral("Circle"));
            typeInto(field, QStringLiteral("changed"));
            inspectIcon(QStringLiteral("Square"));
        };
    };
    const Edit edits[] = {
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
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const qsizetype before = alerts.size();
        answerNextModal([this](QWidget* window) { answerAlert(window); });
        edit.make();
        ASSERT_TRUE(waitFor([&] { return alerts.size() == before + 1; })) << modals.join(u',').toStdString();
        EXPECT_EQ(alerts.last(), alerts.first());
        QString shown;
        EXPECT_TRUE(waitFor([&] { return (shown = edit.shown()) == edit.expected; }, 3000))
            << "shows " << shown.toStdString() << " in place of " << edit.expected.toStdString();
    }
    QTest::qWait(300);
    EXPECT_EQ(alerts.size(), 1 + qsizetype(std::size(edits))) << "an edit was refused twice";
}

} // namespace

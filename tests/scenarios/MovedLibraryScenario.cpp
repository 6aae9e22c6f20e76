// The launch after Pictern's library went from where the settings name it: moved by a Move that a kill cut short
// before it stored the new place, or moved away by hand. The launch opens the moved library, or says where it looked
// and makes no empty library unless asked.
#include "ScenarioTest.h"

#include "ShapesLibrary.h"
#include "app/PTLibraryOpenFailure.h"
#include "app/PTOpenedItemsCoalescer.h"
#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "platform/runtime/Defaults.h"
#include "ui/controls/PTSheetViewPopupButton.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>

namespace {

class MovedLibraryScenario : public ScenarioTest {
protected:
    static QString defaultLibrary()
    {
        return QDir(PTLibraryController::defaultBaseDirectory()).filePath(PTLibraryController::defaultName());
    }
};

// As a kill right after the move's rename leaves it: the package stands in its new place, and the settings still
// name the old one, beside the move's own record of where it was going.
class MoveCutShortScenario : public MovedLibraryScenario {
protected:
    void beforeLaunch() override
    {
        moved = QDir::home().filePath(QStringLiteral("Elsewhere/Pictern.ptlibrary"));
        ASSERT_TRUE(pt::test::writeShapesLibrary(moved));
        pt::Defaults& defaults = pt::Defaults::standard();
        defaults.set(PTLibraryController::PathKey, defaultLibrary());
        defaults.set(PTLibraryController::MovePathKey, moved);
        // An alert at launch would be dismissed, which quits: the scenario would not start.
        defaults.synchronize();
    }
    QString moved;
};

TEST_F(MoveCutShortScenario, TheLaunchOpensTheMovedLibrary)
{
    EXPECT_EQ(PTLibraryController::currentLibrary()->path(), moved);
    EXPECT_FALSE(QFileInfo::exists(defaultLibrary())) << "an empty library was made where the moved one was";
    clickSourceListRow(QStringLiteral("Shapes"));
    EXPECT_TRUE(waitFor([this] { return gridItemNames().size() == 3; }))
        << gridItemNames().join(u',').toStdString();
    EXPECT_EQ(pt::Defaults::standard().stringForKey(PTLibraryController::PathKey), moved);
}

// The library the settings name is gone (moved away by hand, on a disk not there now): the launch says where it
// looked, and makes a new library there only on the user's word.
class MissingLibraryScenario : public MovedLibraryScenario {
protected:
    void beforeLaunch() override
    {
        gone = QDir::home().filePath(QStringLiteral("Moved Away/Pictern.ptlibrary"));
        pt::Defaults& defaults = pt::Defaults::standard();
        defaults.set(PTLibraryController::PathKey, gone);
        // As the first launch, which seeded the library that went, left the settings.
        defaults.set(QStringLiteral("PTAppDataMITLicence"), true);
        defaults.set(QStringLiteral("PTAppDataInitialLicences"), true);
        defaults.synchronize();
        noteLaunchAlert(alert, QStringLiteral("New Library"), [this] { whileAsked(); });
    }
    // What the user does while the launch asks where the library is.
    virtual void whileAsked() {}
    // The entries of the inspector's licence pop-up for the set.
    QStringList licencesOffered(const QString& set)
    {
        clickSourceListRow(set);
        PTSheetViewPopupButton* shown = nullptr;
        waitFor([this, &shown] {
            for (auto* button : inspector()->findChildren<PTSheetViewPopupButton*>())
                if (button->isVisible() && button->selectedItem())
                    shown = button;
            return shown != nullptr;
        });
        QStringList titles;
        if (auto* menu = shown ? qobject_cast<QMenu*>(shown->selectedItem()->parent()) : nullptr)
            for (QAction* entry : menu->actions())
                if (!entry->isSeparator())
                    titles << entry->text();
        return titles;
    }
    QString gone;
    QString alert;
};

TEST_F(MissingLibraryScenario, TheLaunchSaysWhereItLookedAndMakesANewLibraryOnlyWhenAsked)
{
    EXPECT_EQ(alert, PTLibraryOpenFailure::MissingMessage + QStringLiteral(" | ")
                         + PTLibraryOpenFailure::missingInformativeText(gone));
    EXPECT_TRUE(alert.contains(gone));
    EXPECT_EQ(PTLibraryController::currentLibrary()->path(), gone);
    EXPECT_TRUE(QFileInfo(QDir(gone).filePath(PTLibraryController::StoreFileName)).isFile());
    EXPECT_FALSE(QFileInfo::exists(defaultLibrary()));
    // The new library starts with the licences a first launch's library starts with.
    const QStringList offered = licencesOffered(PTCollection::MiscellaneousName);
    for (const char* licence :
         {"Apache 2.0 License", "GNU General Public License", "MIT", "Creative Commons Attribution",
          "Creative Commons Attribution-ShareAlike", "Creative Commons Attribution-NoDerivs",
          "Creative Commons Attribution-NonCommercial", "Creative Commons Attribution-NonCommercial-ShareAlike",
          "Creative Commons Attribution-NonCommercial-NoDerivs"})
        EXPECT_TRUE(offered.contains(QLatin1String(licence))) << licence << " missing from "
                                                              << offered.join(u',').toStdString();
}

// An icon opened from outside while the launch asks where the library is (a second `pictern FILE`, as a file
// manager's Open With runs it) is offered for adding once the new library is open.
class OpenedWhileTheLibraryIsMissingScenario : public MissingLibraryScenario {
protected:
    void whileAsked() override
    {
        openFromOutside({pt::test::fixturePath(QStringLiteral("kinds/star.svg"))});
        // Until the burst it belongs to has been handed on.
        ASSERT_TRUE(pt::test::runMainQueuePast(PTOpenedItemsCoalescer::DelayMs));
    }
};

TEST_F(OpenedWhileTheLibraryIsMissingScenario, TheIconIsOfferedOnceTheNewLibraryIsOpen)
{
    ASSERT_EQ(PTLibraryController::currentLibrary()->path(), gone);
    confirmAddIconsSheet(QStringLiteral("Opened"));
    EXPECT_TRUE(waitFor([this] { return gridItemNames() == QStringList{"Star"}; }))
        << "the grid shows " << gridItemNames().join(u',').toStdString();
}

// The same icon, and the user chooses where the library went: the launch restarts on it, and the relaunch is handed
// the icon to open there.
class OpenedWhileAnotherLibraryIsChosenScenario : public MovedLibraryScenario {
protected:
    bool launchRestarts() const override { return true; }
    void beforeLaunch() override
    {
        // An empty package: the restart makes a new library there.
        moved = QDir::home().filePath(QStringLiteral("Elsewhere/Pictern.ptlibrary"));
        ASSERT_TRUE(QDir().mkpath(moved));
        pt::Defaults& defaults = pt::Defaults::standard();
        defaults.set(PTLibraryController::PathKey, QDir::home().filePath(QStringLiteral("Moved Away/Pictern.ptlibrary")));
        defaults.synchronize();
        noteLaunchAlert(alert, QStringLiteral("Choose Another Library…"), [this] {
            openFromOutside({star});
            ASSERT_TRUE(pt::test::runMainQueuePast(PTOpenedItemsCoalescer::DelayMs));
        });
        answerNextModal([this](QWidget* window) {
            auto* panel = qobject_cast<QFileDialog*>(window);
            ASSERT_NE(panel, nullptr) << "no panel to choose the library in";
            panel->selectFile(moved);
            QMetaObject::invokeMethod(panel, "accept");
        });
    }
    const QString star = pt::test::fixturePath(QStringLiteral("kinds/star.svg"));
    QString moved;
    QString alert;
};

TEST_F(OpenedWhileAnotherLibraryIsChosenScenario, TheRelaunchIsHandedTheIcon)
{
    EXPECT_TRUE(alert.startsWith(PTLibraryOpenFailure::MissingMessage)) << alert.toStdString();
    // The relaunch settles the switch to it.
    EXPECT_EQ(pt::Defaults::standard().stringForKey(PTLibraryController::SwitchPathKey), moved);
    ASSERT_TRUE(relaunchArguments().has_value()) << "no relaunch";
    EXPECT_EQ(*relaunchArguments(), QStringList{QUrl::fromLocalFile(star).toString(QUrl::FullyEncoded)});
}

} // namespace

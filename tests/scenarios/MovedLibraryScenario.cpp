// The launch after Pictern's library went from where the settings name it: moved by a Move that a kill cut short
// before it stored the new place, or moved away by hand. The launch opens the moved library, or says where it looked
// and makes no empty library unless asked.
#include "ScenarioTest.h"

#include "ShapesLibrary.h"
#include "app/PTLibraryOpenFailure.h"
#include "library/PTLibraryController.h"
#include "platform/runtime/Defaults.h"

#include <QDir>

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
        pt::Defaults::standard().set(PTLibraryController::PathKey, gone);
        pt::Defaults::standard().synchronize();
        noteLaunchAlert(alert, QStringLiteral("New Library"));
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
}

} // namespace

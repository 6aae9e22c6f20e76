// Copy To Set of thousands of icons: the copy shows its progress sheet while the window goes on answering, a quit
// asked during it says it waits and ends once the copy has ended, and the library then holds every copy with its
// file beside the icons it was made from. A copy killed in its save is told at the next launch as a copy, and the
// files it made go.
#include "ScenarioTest.h"

#include "ShapesLibrary.h"
#include "TestSupport.h"
#include "app/PTAppDelegate.h"
#include "app/PTNoticeController.h"
#include "app/PTWindow.h"
#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTModel.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/StoreCoordinator.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

class CopyToSetScenario : public ScenarioTest {
protected:
    static constexpr int Icons = 3000;

    // The copy's progress sheet once it shows and has the keys; null before.
    static QWidget* activeProgressSheet()
    {
        QWidget* sheet = visibleWidget(QStringLiteral("Progress sheet"));
        return sheet && QApplication::activeWindow() == sheet->window() ? sheet->window() : nullptr;
    }

    static QString titleOf(QWidget* sheet)
    {
        for (const QLabel* label : sheet->findChildren<QLabel*>())
            if (label->isVisible() && label->accessibleName() == QLatin1String("Title"))
                return label->text();
        return {};
    }

    static qsizetype quitWaitsSaid()
    {
        const QVector<PTNotice*> notices = PTNoticeController::sharedController().notices();
        return std::count_if(notices.cbegin(), notices.cend(),
                             [](const PTNotice* notice) { return notice->title() == PTAppDelegate::QuitWaitsTitle; });
    }

    // Every line of a set on disk names an icon with its file: none without one, no file without an icon.
    static bool whole(const QStringList& described)
    {
        return std::none_of(described.cbegin(), described.cend(), [](const QString& line) {
            return line.endsWith(QStringLiteral(" (no file)")) || line.startsWith(QStringLiteral("+ "));
        });
    }
};

TEST_F(CopyToSetScenario, ACopyOfThousandsShowsItsSheetAndAQuitWaitsForIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writeIcons(folder.path(), Icons));
    importFolder(folder.path(), QStringLiteral("Many"));
    clickGridItem(gridItemNames().first());
    press(QKeySequence::SelectAll);
    ASSERT_TRUE(waitFor([this] { return selectedItemNames().size() == Icons; }));

    press(QKeySequence(Qt::Key_Menu));
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitFor([&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
    QAction* copyTo = itemShownAs(menu, QStringLiteral("Copy To Set"));
    ASSERT_TRUE(copyTo && copyTo->menu());
    QAction* misc = itemShownAs(copyTo->menu(), QStringLiteral("Miscellaneous"));
    ASSERT_NE(misc, nullptr) << "Copy To Set offers no Miscellaneous set";
    clickMenuItem(misc);

    // The sheet goes as the copy ends: while it shows, a quit waits for the copy.
    QWidget* sheet = nullptr;
    ASSERT_TRUE(waitFor([&sheet] { return (sheet = activeProgressSheet()) != nullptr; })) << "no progress sheet";
    EXPECT_EQ(titleOf(sheet), QStringLiteral("Copying Icons..."));
    EXPECT_FALSE(menu->isVisible());
    const int before = quitsEnded();
    press(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ASSERT_TRUE(waitFor([before] { return quitsEnded() > before; }))
        << "Pictern did not quit; state " << int(PTAppDelegate::shared()->quitState());

    EXPECT_EQ(quitWaitsSaid(), 1) << "the quit did not say it waits for the copy";
    const QStringList copied = setOnDisk(QStringLiteral("Miscellaneous"));
    EXPECT_EQ(copied.size(), Icons);
    EXPECT_TRUE(whole(copied)) << copied.mid(0, 3).join(QStringLiteral(", ")).toStdString();
    const QStringList kept = setOnDisk(QStringLiteral("Many"));
    EXPECT_EQ(kept.size(), Icons);
    EXPECT_TRUE(whole(kept));
}

class InterruptedCopyScenario : public ScenarioTest {
protected:
    // The library as a Copy To Set of the Shapes into an empty set, killed as it stores its copies, leaves it: the
    // copies' files in the set's folder, none of them stored.
    void beforeLaunch() override
    {
        const QString library = QDir(PTLibraryController::defaultBaseDirectory()).filePath(PTLibraryController::defaultName());
        ASSERT_TRUE(pt::test::writeShapesLibrary(library));
        ASSERT_TRUE(QDir(library).mkpath(PTLibraryController::SetsFolderName + QStringLiteral("/copies")));
        {
            auto store = pt::store::StoreCoordinator::open(QDir(library).filePath(PTLibraryController::StoreFileName),
                                                           PTModel::current());
            ASSERT_TRUE(store);
            pt::store::ObjectContext context(pt::store::ObjectContext::Kind::Confinement, *store);
            PTCollection* set = PTCollection::insert(context);
            set->setName(QStringLiteral("Copies"));
            set->setIdentifier(QStringLiteral("copies"));
            ASSERT_TRUE(context.save());
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral(PICTERN_COPY_CHILD),
                    {library, QStringLiteral("Shapes"), QStringLiteral("Copies"), QStringLiteral("storing:1")});
        ASSERT_TRUE(child.waitForFinished(pt::test::HangMs));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
        ASSERT_EQ(QDir(QDir(library).filePath(QStringLiteral("Sets/copies"))).entryList(QDir::Files).size(), 3);
        noteLaunchAlert(alert);
    }

    QString alert;
};

TEST_F(InterruptedCopyScenario, TheLaunchSaysACopyWasInterruptedAndRemovesItsFiles)
{
    ASSERT_TRUE(waitFor([this] { return !alert.isEmpty(); })) << "no alert at launch";
    EXPECT_EQ(alert, QStringLiteral("A copy of icons was interrupted. | No icons were kept."));
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Copies"), {}));
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Shapes"),
                               {QStringLiteral("Circle"), QStringLiteral("Square"), QStringLiteral("Triangle")}));
}

} // namespace

// Quits asked while icons come in: Pictern says it will quit, lets every import the user confirmed end, makes its
// backup after them, and only then ends; the library and its backup hold every icon with its file.
#include "ScenarioTest.h"

#include "BundleFixture.h"
#include "TestSupport.h"
#include "app/PTAppDelegate.h"
#include "app/PTNoticeController.h"
#include "app/PTWindow.h"
#include "library/ImportTyping.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PTLibraryBackupController.h"
#include "platform/runtime/Defaults.h"
#include "transfer/import/PTPasteBoard.h"
#include "ui/PTPersistedImportOptions.h"
#include "ui/PTPreferenceKeys.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Enough icons that an import is still under way a few events after its sheet shows.
constexpr int Icons = 800;

class QuitDuringImportScenario : public ScenarioTest {
protected:
    // `count` copies of one icon in the folder (made when missing), named PREFIX-0.svg ...
    static void writeIcons(const QString& folder, const QString& prefix, int count)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString star = pt::test::fixturePath(QStringLiteral("kinds/star.svg"));
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(QFile::copy(star, QDir(folder).filePath(QStringLiteral("%1-%2.svg").arg(prefix).arg(i))));
    }

    // How many notices the window lists that say the quit waits for work under way.
    static qsizetype quitWaitsSaid()
    {
        const QVector<PTNotice*> notices = PTNoticeController::sharedController().notices();
        return std::count_if(notices.cbegin(), notices.cend(),
                             [](const PTNotice* notice) { return notice->title() == PTAppDelegate::QuitWaitsTitle; });
    }

    // The import's progress sheet, once it shows; null before.
    static QWidget* progressSheet()
    {
        QWidget* sheet = visibleWidget(QStringLiteral("Progress sheet"));
        return sheet ? sheet->window() : nullptr;
    }

    // The title the progress sheet shows; empty without one.
    static QString progressTitle()
    {
        QWidget* sheet = progressSheet();
        for (const QLabel* label : sheet ? sheet->findChildren<QLabel*>() : QList<QLabel*>()) {
            if (label->isVisible() && label->accessibleName() == QLatin1String("Title"))
                return label->text();
        }
        return {};
    }

    // Ctrl+Q on the import's progress sheet once it has the keys, while the set on disk is still short of its icons.
    void quitDuringImport(const QString& setName, int count)
    {
        ASSERT_TRUE(waitFor([] { return progressSheet() && QApplication::activeWindow() == progressSheet(); }))
            << "no progress sheet for the import";
        ASSERT_LT(setOnDisk(setName).size(), count) << "the import ended before the quit";
        press(QKeySequence(Qt::CTRL | Qt::Key_Q));
    }

    // The set on disk (of the library, or of the package given) holds `count` icons, each with its file, and no
    // other file.
    static ::testing::AssertionResult holdsWhole(const QString& setName, int count, const QString& library = {})
    {
        const QStringList described = setOnDisk(setName, library);
        const qsizetype withoutFile = described.filter(QStringLiteral(" (no file)")).size();
        const qsizetype stray = std::count_if(described.cbegin(), described.cend(),
                                              [](const QString& line) { return line.startsWith(QStringLiteral("+ ")); });
        if (described.size() == count && withoutFile == 0 && stray == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << setName.toStdString() << " holds " << described.size() - stray
                                             << " icons (" << withoutFile << " without a file) and " << stray
                                             << " files no icon names, not " << count << ": "
                                             << described.mid(0, 3).join(QStringLiteral(", ")).toStdString();
    }
};

// Backed up at every quit, quit while a folder's icons come in: the backup is made once the import has ended, and
// holds every icon with its file, as the library does.
TEST_F(QuitDuringImportScenario, TheBackupAtQuitWaitsForTheImportAndHoldsAllOfIt)
{
    pt::Defaults::standard().set(PTLibraryController::BackupFrequencyKey, qint64(PTLibraryController::EveryQuit));
    QTemporaryDir source;
    writeIcons(source.path(), QStringLiteral("star"), Icons);
    dropOnGrid({source.path()});
    confirmAddIconsSheet(QStringLiteral("Arriving"));
    // The backup's window runs its course and closes itself.
    answerNextModal([](QWidget*) {});
    const int before = quitsEnded();
    quitDuringImport(QStringLiteral("Arriving"), Icons);
    ASSERT_TRUE(waitFor([before] { return quitsEnded() > before; }))
        << "Pictern did not quit; state " << int(PTAppDelegate::shared()->quitState());

    EXPECT_EQ(quitWaitsSaid(), 1);
    EXPECT_TRUE(holdsWhole(QStringLiteral("Arriving"), Icons));
    const QDir backups(PTLibraryBackupController::defaultBackupLocation());
    const QStringList made = backups.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1) << made.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(holdsWhole(QStringLiteral("Arriving"), Icons, backups.filePath(made.first())));
}

// A bundle opened from outside, and a quit while its icons come in: the quit says it waits, and ends once the
// import has stored them all.
TEST_F(QuitDuringImportScenario, AQuitDuringABundleImportWaitsForIt)
{
    QTemporaryDir source;
    const QString bundle = pt::test::writeIconBundle(source.path(), QStringLiteral("many"), QStringLiteral("Many"), Icons);
    ASSERT_FALSE(bundle.isEmpty());
    openFromOutside({bundle});
    const int before = quitsEnded();
    quitDuringImport(QStringLiteral("Many"), Icons);
    ASSERT_TRUE(waitFor([before] { return quitsEnded() > before; }))
        << "Pictern did not quit; state " << int(PTAppDelegate::shared()->quitState());

    EXPECT_EQ(quitWaitsSaid(), 1) << "the quit did not wait for the import";
    EXPECT_TRUE(holdsWhole(QStringLiteral("Many"), Icons));
}

// A folder of icons and sub-folders made into a group: its loose icons come into a new set, then, a moment later,
// the sub-folders into the group. A quit asked during the first import, or in the moment between the two, waits
// for both and for the sheet's end.
TEST_F(QuitDuringImportScenario, AQuitWaitsForBothImportsOfAFolderMadeIntoAGroup)
{
    pt::Defaults::standard().set(PTPreferenceKeys::ImportOptions,
                                 PTPersistedImportOptions::persistedImportOptions(false) |
                                     qint64(PTImportOption::FoldersBecomeGroupsAndSets));
    constexpr int SubFolderIcons = 40;
    const struct {
        const char* moment;
        std::function<bool()> reached;
    } moments[] = {
        {"during the loose icons' import",
         [] { return progressSheet() && QApplication::activeWindow() == progressSheet(); }},
        {"between the two imports", [] { return progressTitle() == PTPasteBoard::ImportCompleteTitle; }},
    };
    int round = 0;
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.moment);
        ++round;
        const QString group = QStringLiteral("Mixed %1").arg(round);
        const QString alpha = QStringLiteral("Alpha %1").arg(round);
        const QString beta = QStringLiteral("Beta %1").arg(round);
        QTemporaryDir source;
        const QString folder = QDir(source.path()).filePath(group);
        writeIcons(folder, QStringLiteral("loose"), Icons);
        writeIcons(QDir(folder).filePath(alpha), QStringLiteral("alpha"), SubFolderIcons);
        writeIcons(QDir(folder).filePath(beta), QStringLiteral("beta"), SubFolderIcons);
        dropOnGrid({folder});
        confirmAddIconsSheet(group);
        ASSERT_TRUE(waitFor(moment.reached)) << "the moment never came";
        ASSERT_EQ(setOnDisk(alpha), QStringList{QStringLiteral("no set ") + alpha}) << "the sub-folders came in already";
        const qsizetype saidBefore = quitWaitsSaid();
        const int before = quitsEnded();
        press(QKeySequence(Qt::CTRL | Qt::Key_Q));
        ASSERT_TRUE(waitFor([before] { return quitsEnded() > before; }))
            << "Pictern did not quit; state " << int(PTAppDelegate::shared()->quitState());

        EXPECT_EQ(quitWaitsSaid(), saidBefore + 1) << "the quit did not say it waits";
        EXPECT_TRUE(holdsWhole(group, Icons));
        EXPECT_TRUE(holdsWhole(alpha, SubFolderIcons));
        EXPECT_TRUE(holdsWhole(beta, SubFolderIcons));
        ASSERT_TRUE(waitFor([] { return !progressSheet() && QGuiApplication::modalWindow() == nullptr; }))
            << "the import's sheets stay";
        window()->activateWindow();
        ASSERT_TRUE(waitFor([this] { return window()->isActiveWindow(); }));
    }
}

} // namespace

/*
 * Tests autostart support in two parts. DesktopEntry's Exec quoting and parsing must round-trip.
 * LaunchAtLoginController writes, reads, hides and removes the user entry under
 * XDG_CONFIG_HOME/autostart. The fixture points both XDG config variables into a temporary
 * directory, keeping user and system autostart folders apart from the real ones, and restores them
 * afterwards. Further checks cover the change signal, an entry deleted from outside being noticed
 * on the main queue, validation with desktop-file-validate, and the General pane's switch
 * following the entry.
 */
#include "app/autostart/DesktopEntry.h"
#include "app/autostart/LaunchAtLoginController.h"
#include "app/preferences/PTPreferencesGeneralViewController.h"
#include "ui/controls/PTSwitchControl.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Parent folders are made first. The ASSERT returns only from this helper, so a failed open skips
// the write without stopping the calling test.
void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// A fresh user and system configuration, and an executable whose path needs quoting.
class LaunchAtLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous values are kept so TearDown can put them back.
        savedHome = qgetenv("XDG_CONFIG_HOME");
        savedDirs = qgetenv("XDG_CONFIG_DIRS");
        qputenv("XDG_CONFIG_HOME", root.filePath("home").toUtf8());
        // The first config dir is one nothing creates, so a system entry is found only by going
        // past it to "system".
        qputenv("XDG_CONFIG_DIRS", (root.filePath("none") + ":" + root.filePath("system")).toUtf8());
        // The name holds quotes, a dollar sign, spaces and a percent sign, all of which Exec
        // quoting must escape. writeFile creates the directory named in the path.
        executable = root.filePath(R"(my "apps" $HOME/pic tern%1)");
        writeFile(executable, "#!/bin/sh\n");
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", savedHome);
        qputenv("XDG_CONFIG_DIRS", savedDirs);
    }
    QString userDir() const { return root.filePath("home/autostart"); }
    // Where a system-wide entry for this application sits, under the second XDG_CONFIG_DIRS entry.
    QString systemEntry() const { return root.filePath("system/autostart/") + LaunchAtLoginController::EntryName; }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir root;
    QByteArray savedHome;
    QByteArray savedDirs;
    QString executable;
};

} // namespace

TEST(DesktopEntryTest, ExecArgumentsRoundTripThroughQuotingAndStringEscapes)
{
    const QStringList arguments{"/usr/bin/pictern", "with space", R"(a "quote")", "$HOME", R"(back\slash)",
                                "100%", "`tick`", "plain"};
    QTemporaryDir dir;
    const QString path = dir.filePath("x.desktop");
    // An earlier [Other] group with its own Exec makes readFile prove that it takes the value from
    // [Desktop Entry] only.
    writeFile(path, "[Other]\nExec=wrong\n[Desktop Entry]\nExec=" + DesktopEntry::execValue(arguments).toUtf8() + "\n");
    EXPECT_EQ(DesktopEntry::splitExec(DesktopEntry::readFile(path).value("Exec")), arguments);
    EXPECT_EQ(DesktopEntry::quoteArgument("plain"), "plain");
    // Field codes such as %U are dropped when splitting.
    EXPECT_EQ(DesktopEntry::splitExec("pictern %U --flag"), QStringList({"pictern", "--flag"}));
}

// Turning on twice must leave a single file, and only the first call counts as a change.
TEST_F(LaunchAtLoginTest, TurningOnTwiceWritesOneEntryThatStartsThisExecutable)
{
    LaunchAtLoginController controller(nullptr, executable);
    EXPECT_FALSE(controller.launchAtLogin());
    QSignalSpy changed(&controller, &LaunchAtLoginController::launchAtLoginChanged);
    ASSERT_TRUE(controller.setLaunchAtLogin(true));
    ASSERT_TRUE(controller.setLaunchAtLogin(true));
    EXPECT_TRUE(controller.launchAtLogin());
    EXPECT_EQ(QDir(userDir()).entryList(QDir::Files), QStringList{LaunchAtLoginController::EntryName});
    // The second setLaunchAtLogin(true) finds the entry already there, so the signal is emitted
    // once.
    EXPECT_EQ(changed.count(), 1);

    ASSERT_TRUE(controller.setLaunchAtLogin(false));
    // With no system entry to hide, turning off deletes the user file outright.
    EXPECT_FALSE(QFile::exists(LaunchAtLoginController::userEntryPath()));
    EXPECT_FALSE(controller.launchAtLogin());
}

// Whatever the executable's path holds, the entry written for it reads back as ours and is a valid desktop entry.
TEST_F(LaunchAtLoginTest, EntriesForAnyExecutablePathReadBackAsOnAndValidate)
{
    // The validator must be on PATH; without it the test fails rather than skips.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    ASSERT_FALSE(validator.isEmpty());
    const struct {
        const char* name;
        QString file;
    } cases[] = {
        {"plain", "pictern"},
        {"spaces", "pic tern app"},
        {"newline", "pic\ntern"},
        {"tab and carriage return", "pic\tter\rn"},
        {"quote and backslash", R"(pic"ter\n)"},
        {"dollar and backtick", "$HOME`pictern`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = root.filePath("bin/" + c.file);
        writeFile(path, "#!/bin/sh\n");
        ASSERT_TRUE(QFile::exists(path));
        // A fresh controller is used for each path. Turning off at the end of each case removes
        // the entry, so the next case starts clean.
        LaunchAtLoginController controller(nullptr, path);
        ASSERT_TRUE(controller.setLaunchAtLogin(true));
        EXPECT_TRUE(controller.launchAtLogin());
        QProcess validate;
        validate.start(validator, {LaunchAtLoginController::userEntryPath()});
        // HangMs bounds the wait. On failure the validator's output is printed with the exit code.
        ASSERT_TRUE(validate.waitForFinished(pt::test::HangMs));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
        ASSERT_TRUE(controller.setLaunchAtLogin(false));
    }
}

// The entry is made for whichever executable is named; turning off for one leaves another's entry in place.
TEST_F(LaunchAtLoginTest, AnyExecutableIsTurnedOnAndOffByItsURL)
{
    LaunchAtLoginController controller(nullptr, executable);
    // appURL is the file URL of the executable given to the constructor.
    EXPECT_EQ(controller.appURL(), QUrl::fromLocalFile(executable));
    const QString other = root.filePath("bin/other");
    writeFile(other, "#!/bin/sh\n");
    const QUrl otherURL = QUrl::fromLocalFile(other);

    // The entry now starts the other executable, so it does not count as on for this controller's
    // own executable.
    ASSERT_TRUE(controller.setLaunchAtLogin(true, otherURL));
    EXPECT_TRUE(controller.willLaunchAtLogin(otherURL));
    EXPECT_FALSE(controller.launchAtLogin());

    // Turning off for this executable leaves the entry, because its Exec names the other one.
    ASSERT_TRUE(controller.setLaunchAtLogin(false));
    EXPECT_TRUE(controller.willLaunchAtLogin(otherURL)) << "turning this executable off leaves the other's entry";

    ASSERT_TRUE(controller.setLaunchAtLogin(false, otherURL));
    EXPECT_FALSE(controller.willLaunchAtLogin(otherURL));
    // Both executables share the one user entry path, so turning off for the other deletes the
    // file.
    EXPECT_FALSE(QFile::exists(LaunchAtLoginController::userEntryPath()));
}

TEST_F(LaunchAtLoginTest, TurningOffWhenAbsentWritesNothing)
{
    LaunchAtLoginController controller(nullptr, executable);
    // Turning off with nothing present must not even create the autostart folder.
    ASSERT_TRUE(controller.setLaunchAtLogin(false));
    EXPECT_FALSE(QFileInfo::exists(userDir()));
    EXPECT_FALSE(controller.launchAtLogin());
}

TEST_F(LaunchAtLoginTest, EntriesThatAreOffOrForeignNeverReadAsOurs)
{
    LaunchAtLoginController controller(nullptr, executable);
    const QByteArray ours = "Exec=" + DesktopEntry::execValue({executable}).toUtf8() + "\n";
    // An entry counts as ours only if the [Desktop Entry] group has an Exec naming this executable
    // and carries neither Hidden=true nor X-GNOME-Autostart-enabled=false.
    const struct {
        const char* name;
        QByteArray body;
        bool on;
    } cases[] = {
        {"ours", ours, true},
        {"hidden", ours + "Hidden=true\n", false},
        {"disabled", ours + "X-GNOME-Autostart-enabled=false\n", false},
        {"another program", "Exec=/bin/sh\n", false},
        {"no exec", "Name=Pictern\n", false},
        {"other group", "[Desktop Action x]\n" + ours, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so nothing is left over from the previous one.
        writeFile(LaunchAtLoginController::userEntryPath(), "[Desktop Entry]\nType=Application\n" + c.body);
        EXPECT_EQ(controller.launchAtLogin(), c.on);
    }
}

// A system entry for this executable reads as on. Turning off masks it with a user entry set to
// Hidden=true and leaves the system file untouched. Turning on again makes it read as on.
TEST_F(LaunchAtLoginTest, ASystemEntryIsHiddenByOneOfOursAndLeftInPlace)
{
    const QByteArray system = "[Desktop Entry]\nExec=" + DesktopEntry::execValue({executable}).toUtf8() + "\n";
    writeFile(systemEntry(), system);
    LaunchAtLoginController controller(nullptr, executable);
    EXPECT_TRUE(controller.launchAtLogin());

    ASSERT_TRUE(controller.setLaunchAtLogin(false));
    EXPECT_FALSE(controller.launchAtLogin());
    EXPECT_EQ(DesktopEntry::readFile(LaunchAtLoginController::userEntryPath()).value("Hidden"), "true");
    QFile file(systemEntry());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The system file must be unchanged byte for byte.
    EXPECT_EQ(file.readAll(), system);

    ASSERT_TRUE(controller.setLaunchAtLogin(true));
    EXPECT_TRUE(controller.launchAtLogin());
}

TEST_F(LaunchAtLoginTest, ADeletionFromOutsideIsAnnounced)
{
    LaunchAtLoginController controller(nullptr, executable);
    ASSERT_TRUE(controller.setLaunchAtLogin(true));
    QSignalSpy changed(&controller, &LaunchAtLoginController::launchAtLoginChanged);
    ASSERT_TRUE(QFile::remove(LaunchAtLoginController::userEntryPath()));
    // The controller notices the removal on its own, and its signal arrives while the main queue
    // runs.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return changed.count() == 1; }));
    // The signal's first argument is the new state, false.
    EXPECT_FALSE(changed.first().first().toBool());
}

TEST_F(LaunchAtLoginTest, TheGeneralPaneSwitchFollowsTheEntry)
{
    // The pane makes its own controller. Space toggles the switch, which writes the entry.
    // Removing the file from outside then clears the switch.
    PTPreferencesGeneralViewController pane;
    PTSwitchControl* control = pane.launchAtLoginSwitch();
    EXPECT_FALSE(control->isChecked());
    QTest::keyClick(control, Qt::Key_Space);
    EXPECT_TRUE(pane.launchAtLoginController()->launchAtLogin());
    EXPECT_TRUE(QFile::exists(LaunchAtLoginController::userEntryPath()));

    ASSERT_TRUE(QFile::remove(LaunchAtLoginController::userEntryPath()));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !control->isChecked(); }));
}

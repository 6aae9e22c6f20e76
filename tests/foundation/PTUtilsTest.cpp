/*
 * Tests application lookup and launching against a private desktop built once for the suite. The
 * desktop has four entries whose Exec line runs a shell script that writes its arguments to a file
 * named after the entry, a MIME cache built by update-desktop-database, and a mimeapps.list that
 * makes the editor the SVG default. The XDG variables point into that tree before any test runs,
 * so lookups see only these entries. Launch tests poll for an entry's argument file through argsOf
 * to learn what the launched program received. The terminal test changes PATH and TERMINAL itself
 * and restores them afterwards.
 */
#include "foundation/PTUtils.h"

#include "TestSupport.h"
#include "FileFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using fixtures::run;
using fixtures::writeFile;

namespace {

const QString Viewer = QStringLiteral("pictern-test-viewer.desktop");
const QString Editor = QStringLiteral("pictern-test-editor.desktop");
const QString Texter = QStringLiteral("pictern-test-texter.desktop");
const QString Console = QStringLiteral("pictern-test-console.desktop");

// A desktop of our own: applications, their MIME registrations (mimeinfo.cache by update-desktop-database) and a
// default in mimeapps.list, with nothing of the machine's own applications visible.
class Applications : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The directory lives for the whole suite, and TearDownTestSuite deletes it together with
        // everything written beneath it.
        root = new QTemporaryDir;
        const QString data = root->filePath("data");
        const QString script = root->filePath("record.sh");
        // The recorder takes an output path and then writes each remaining argument on its own
        // line. It writes to a .tmp file and renames it, so argsOf, which waits only for the file
        // to exist, never reads a partial list.
        writeFile(script, "#!/bin/sh\nout=\"$1\"; shift\nprintf '%s\\n' \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Each Exec line is the recorder, the entry's own .args path, then %U for the URLs. The
        // icon name is the id up to its first dot, so Viewer gets "pictern-test-viewer". The
        // optional more argument appends extra keys to the entry.
        auto desktopFile = [&](const QString& id, const QString& name, const QString& types, const QString& more = {}) {
            writeFile(data + "/applications/" + id,
                      QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %3 %U\nIcon=%4\nMimeType=%5\n%6")
                          .arg(name, script, root->filePath(id + ".args"), id.section('.', 0, 0), types, more)
                          .toUtf8());
        };
        // The viewer also claims the pictern scheme handler, which the first test looks up by URL.
        desktopFile(Viewer, "Test Viewer", "image/svg+xml;image/png;x-scheme-handler/pictern;");
        desktopFile(Editor, "Test Editor", "image/svg+xml;");
        desktopFile(Texter, "Test Texter", "application/pdf;");
        // Terminal=true marks the only image/gif entry as one that must run inside a terminal.
        desktopFile(Console, "Test Console", "image/gif;", "Terminal=true\n");
        // A terminal that records how it was asked to run the command, then runs it.
        const QString terminal = root->filePath("terminal.sh");
        // The fake terminal records its arguments, drops a leading -e and execs the rest, so the
        // wrapped application still writes its own .args file.
        writeFile(terminal, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > %1.tmp && mv %1.tmp %1\n"
                                           "[ \"$1\" = -e ] && shift\nexec \"$@\"\n")
                                .arg(root->filePath("terminal.args"))
                                .toUtf8());
        QFile::setPermissions(terminal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // An empty directory that is later used as the whole PATH, so that no terminal program can
        // be found.
        QDir(root->path()).mkpath("no-terminals");
        writeFile(root->filePath("files/icon.gif"), QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
        // Builds mimeinfo.cache from the MimeType keys; the assert that follows confirms the tool
        // produced it.
        run(root->path(), {"update-desktop-database", data + "/applications"});
        ASSERT_TRUE(QFile::exists(data + "/applications/mimeinfo.cache"));
        ASSERT_TRUE(QFile::link("/usr/share/mime", data + "/mime")); // the MIME database, without its applications
        // Makes the editor the SVG default, so it sorts ahead of the viewer in the lists below.
        writeFile(root->filePath("config/mimeapps.list"), "[Default Applications]\nimage/svg+xml=pictern-test-editor.desktop\n");
        writeFile(root->filePath("files/icon.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        writeFile(root->filePath("files/second.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        // A name and content that match no MIME type, so no application is offered for this file.
        writeFile(root->filePath("files/blob.unknownext"), QByteArray("\x01\x02\x03\x00\xff", 5));

        // GLib reads these once, on first use; nothing in this process has used it before.
        qputenv("XDG_DATA_HOME", root->filePath("home-data").toUtf8());
        // Only the private data directory is searched, so no system desktop entries can appear.
        qputenv("XDG_DATA_DIRS", data.toUtf8());
        // The config/mimeapps.list written above is found through this setting.
        qputenv("XDG_CONFIG_HOME", root->filePath("config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", root->filePath("config-sys").toUtf8());
    }
    static void TearDownTestSuite()
    {
        delete root;
        root = nullptr;
    }

    // Builds a file URL under files/ whether or not that file exists.
    static QUrl file(const QString& name) { return QUrl::fromLocalFile(root->filePath("files/" + name)); }
    static QStringList ids(const QList<PTApplicationInfo>& applications)
    {
        QStringList result;
        for (const auto& application : applications)
            result.append(application.identifier);
        return result;
    }
    // Waits on the main queue until the recorder's file appears, and returns an empty list on
    // timeout so the comparison fails instead of hanging. Empty lines are dropped when the file is
    // split.
    static QStringList argsOf(const QString& id)
    {
        const QString path = root->filePath(id + ".args");
        if (!pt::test::runMainQueueUntil([&] { return QFile::exists(path); }))
            return {};
        QFile args(path);
        EXPECT_TRUE(args.open(QIODevice::ReadOnly));
        return QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    static inline QTemporaryDir* root = nullptr;
};

} // namespace

TEST_F(Applications, ListsAndDefaultFollowTheRegistrations)
{
    const QList<PTApplicationInfo> forSvg = PTApplicationURLsForURL(file("icon.svg"));
    EXPECT_EQ(ids(forSvg), (QStringList{Editor, Viewer})) << "the default first, nothing for other types";
    EXPECT_EQ(forSvg.value(1).name, QStringLiteral("Test Viewer"));
    EXPECT_EQ(forSvg.value(1).iconName, QStringLiteral("pictern-test-viewer"));
    EXPECT_TRUE(forSvg.value(1).desktopFilePath.endsWith("applications/" + Viewer));

    const auto byDefault = PTDefaultApplicationURLForURL(file("icon.svg"));
    ASSERT_TRUE(byDefault);
    EXPECT_EQ(byDefault->identifier, Editor);

    // The scheme lookup can only match the viewer, the one entry registering
    // x-scheme-handler/pictern.
    EXPECT_EQ(ids(PTApplicationURLsForURL(QUrl("pictern://download?url=x"))), QStringList{Viewer});
    // This file does not exist, so its type can only come from the .svg in its name.
    EXPECT_EQ(ids(PTApplicationURLsForURL(file("not-there.svg"))), (QStringList{Editor, Viewer})) << "typed by its name";

    EXPECT_TRUE(PTApplicationURLsForURL(file("blob.unknownext")).isEmpty());
    EXPECT_FALSE(PTDefaultApplicationURLForURL(file("blob.unknownext")));
}

TEST_F(Applications, OpensFilesTogetherInTheChosenApplication)
{
    // A minimal item exposing fileURL() for openItems.
    struct Item {
        QUrl url;
        QUrl fileURL() const { return url; }
    };
    const Item first{file("icon.svg")};
    const Item second{file("second.svg")};
    // Both files go to one launch, so the viewer's .args file holds both paths in the order given.
    ASSERT_TRUE(PTUtils::openItems(QList<const Item*>{&first, &second}, Viewer));
    EXPECT_EQ(argsOf(Viewer), (QStringList{file("icon.svg").toLocalFile(), file("second.svg").toLocalFile()}))
        << "local files arrive as paths";

    // An unknown identifier makes the launch fail.
    EXPECT_FALSE(PTUtils::openURLs({file("icon.svg")}, "no-such-application.desktop"));
}

// An application that runs in a terminal is offered only while the desktop has a terminal, and runs inside it.
TEST_F(Applications, TerminalApplicationsNeedAndUseTheDesktopsTerminal)
{
    // PATH is saved so it can be restored once the no-terminal half is done.
    const QByteArray path = qgetenv("PATH");
    qunsetenv("TERMINAL");
    // With TERMINAL unset and PATH holding only an empty directory, no terminal can be found.
    qputenv("PATH", root->filePath("no-terminals").toUtf8());
    EXPECT_TRUE(PTUtils::terminalCommand().isEmpty());
    // The console is the only image/gif entry, and without a terminal it is hidden, so the list is
    // empty.
    EXPECT_TRUE(PTApplicationURLsForURL(file("icon.gif")).isEmpty()) << "nothing here could run it";
    EXPECT_FALSE(PTUtils::applicationForIdentifier(Console));
    EXPECT_FALSE(ids(PTUtils::allApplications()).contains(Console));
    QString reason;
    // A refused launch must leave some text in reason.
    EXPECT_FALSE(PTUtils::openURLs({file("icon.gif")}, Console, &reason));
    EXPECT_FALSE(reason.isEmpty());
    qputenv("PATH", path);

    // Pointing TERMINAL at the fake terminal makes it the desktop's terminal, and terminalCommand
    // appends -e after it.
    qputenv("TERMINAL", root->filePath("terminal.sh").toUtf8());
    EXPECT_EQ(PTUtils::terminalCommand(), (QStringList{root->filePath("terminal.sh"), "-e"}));
    EXPECT_EQ(ids(PTApplicationURLsForURL(file("icon.gif"))), QStringList{Console});
    ASSERT_TRUE(PTUtils::openURLs({file("icon.gif")}, Console, &reason)) << reason.toStdString();
    EXPECT_EQ(argsOf(Console), QStringList{file("icon.gif").toLocalFile()}) << "the files reach the application";
    // The fake terminal's recorded arguments are -e, then the console's Exec command starting with
    // the recorder script.
    const QStringList terminalArgs = argsOf("terminal");
    EXPECT_EQ(terminalArgs.value(0), "-e");
    EXPECT_EQ(terminalArgs.value(1), root->filePath("record.sh")) << "the application's command follows";
    qunsetenv("TERMINAL");
}

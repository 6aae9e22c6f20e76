/*
 * Exercises the relaunch helper built as PICTERN_RELAUNCH_BINARY, which takes an application path,
 * a process id and then the application's own arguments. Each test writes a shell script into a
 * temporary folder. The script leaves a "started" file saying whether an "ended" marker already
 * existed, and an "arguments" file with one argument per line, so reading those files afterwards
 * shows when and how the helper started it. The tests also pin the helper's exit codes for bad
 * input.
 */
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A program that records, when it starts, whether the process it replaces had finished: that process leaves the
// file "ended" beside it just before it exits.
QString writeMarkerScript(const QTemporaryDir& folder)
{
    const QString script = folder.filePath(QStringLiteral("app.sh"));
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    // "started" gets "after" or "before" depending on whether "ended" existed at launch.
    // "arguments" gets each argument on its own line, so one holding spaces stays one line.
    file.write("#!/bin/sh\ncd \"$(dirname \"$0\")\"\nif [ -e ended ]; then echo after; else echo before; fi > started\n"
               "for argument in \"$@\"; do echo \"$argument\"; done > arguments\n");
    file.close();
    // Owner-executable, so the helper can start the script directly through its shebang line.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

TEST(RelaunchTest, StartsTheApplicationOnlyAfterTheProcessEnded)
{
    QTemporaryDir folder;
    const QString app = writeMarkerScript(folder);
    QProcess running;
    // With sh -c the word after the command string becomes $0, so the folder path is $0 here: the
    // process waits half a second, then creates "ended" in that folder as its last act.
    running.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.5; : > \"$0/ended\""), folder.path()});
    ASSERT_TRUE(running.waitForStarted());

    QProcess relaunch;
    // The helper is given the script and the live process's id, so it must wait out the half
    // second before starting the script.
    relaunch.start(QStringLiteral(PICTERN_RELAUNCH_BINARY), {app, QString::number(running.processId())});
    ASSERT_TRUE(relaunch.waitForStarted());
    ASSERT_TRUE(running.waitForFinished(pt::test::HangMs));
    ASSERT_TRUE(relaunch.waitForFinished(pt::test::HangMs));
    EXPECT_EQ(relaunch.exitCode(), 0);

    QFile started(folder.filePath(QStringLiteral("started")));
    ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "the application was not started";
    EXPECT_EQ(started.readAll().trimmed(), "after") << "started before the old process had ended";
}

// The arguments after the process id are the application's, each as it was given.
TEST(RelaunchTest, StartsTheApplicationWithTheArgumentsAfterTheProcessId)
{
    QTemporaryDir folder;
    const QString app = writeMarkerScript(folder);
    QProcess relaunch;
    relaunch.start(QStringLiteral(PICTERN_RELAUNCH_BINARY),
                   {app, QStringLiteral("999999999"), QStringLiteral("file:///icons/a%20b.svg"), QStringLiteral("x y")});
    ASSERT_TRUE(relaunch.waitForFinished(pt::test::HangMs));
    EXPECT_EQ(relaunch.exitCode(), 0);
    QFile arguments(folder.filePath(QStringLiteral("arguments")));
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly)) << "the application was not started";
    // "x y" arrives as one argument and the URL is passed on unchanged, percent escape included.
    EXPECT_EQ(arguments.readAll(), "file:///icons/a%20b.svg\nx y\n");
}

TEST(RelaunchTest, RefusesBadArgumentsAndStartsAtOnceForAGoneProcess)
{
    QTemporaryDir folder;
    const QString app = writeMarkerScript(folder);
    struct Case {
        QStringList arguments;
        int code;
    };
    // Two is expected for a missing, non-numeric or negative process id, one when the application
    // does not exist, and zero when the process id names no running process and the script is
    // started at once.
    const Case cases[] = {
        {{app}, 2},
        {{app, QStringLiteral("12x")}, 2},
        {{app, QStringLiteral("-5")}, 2},
        {{folder.filePath(QStringLiteral("missing")), QStringLiteral("999999999")}, 1},
        {{app, QStringLiteral("999999999")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QProcess relaunch;
        relaunch.start(QStringLiteral(PICTERN_RELAUNCH_BINARY), c.arguments);
        ASSERT_TRUE(relaunch.waitForFinished(pt::test::HangMs));
        EXPECT_EQ(relaunch.exitCode(), c.code);
    }
    // Only the last case can have created "started".
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("started"))));
}

} // namespace

/*
 * Checks that pt::wholeFile::replace, aimed at "config/entry" under a fresh temporary folder, puts
 * the new contents in the file that the chain of links from that name ends at, with the mode that
 * file had, or with the mode the umask leaves for a new one. Each case builds its files and links
 * with makeFile and makeLink, takes every entry under the root with entriesUnder, calls replace,
 * then checks the holder's contents and mode. It also checks that the entries after are those from
 * before plus the holder. A loop of links must fail and leave the entries as they were.
 */
#include "platform/runtime/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Old is what makeFile writes before the call; New is what replace must leave in the holder.
const QByteArray Old = "old contents";
const QByteArray New = "new contents";

// A failed ASSERT here returns from this helper only; the failure is still recorded against the
// test.
void makeFile(const QString& path, mode_t mode)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Old);
    file.close();
    // The mode is set after the file is written, so it is exactly the one asked for, such as 0640,
    // whatever the umask took off when the file was made.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

void makeLink(const QString& target, const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    // The target is stored as given, so a relative one such as "../dotfiles/entry" is resolved
    // from the folder the link is in.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
}

mode_t modeOf(const QString& path)
{
    struct stat status {};
    // lstat reports the entry itself, not what a link leads to; the 07777 mask drops the file type
    // bits, so a plain file made 0600 gives 0600, and a missing entry gives 0.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Every entry under the folder, links not followed, with what a link names, sorted: the attempt must leave nothing
// else.
QStringList entriesUnder(const QString& folder)
{
    QStringList found;
    // Hidden and System make dot-named files and dangling links show up too, so a staging file or
    // a broken link left behind is listed.
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QFileInfo entry(QDir(folder).filePath(name));
        // The link test comes first because isDir follows links: a link to a folder is listed with
        // its target and is not walked into.
        if (entry.isSymLink())
            found << name + " -> " + entry.symLinkTarget();
        else if (entry.isDir())
            for (const QString& inner : entriesUnder(entry.filePath()))
                found << name + '/' + inner;
        else
            found << name;
    }
    // Sorted so that two listings of the same entries compare equal, whatever order the folder
    // gives them in.
    found.sort();
    return found;
}

struct Case {
    const char* name;
    // Makes what is there before; the name written to is "config/entry".
    std::function<void(const QString& root)> setUp;
    // The file that holds the new contents after, and its mode; empty when the write must fail.
    QString holder;
    // Only checked when holder is set; the failing case leaves it 0.
    mode_t mode;
};

} // namespace

// Every whole-file write keeps the permissions of the file it replaces and writes where a link leads, the links
// staying links; a new file is made as the umask says.
TEST(WholeFile, KeepsTheModeAndWritesThroughLinks)
{
    // With a umask of 022 a new file comes out 0644 (0666 with 022 taken off); the old umask is
    // put back after the loop.
    const mode_t umask = ::umask(022);
    const Case cases[] = {
        {"a private file stays private", [](const QString& root) { makeFile(root + "/config/entry", 0600); },
         "config/entry", 0600},
        {"a file for the group stays so", [](const QString& root) { makeFile(root + "/config/entry", 0640); },
         "config/entry", 0640},
        {"a new file follows the umask", [](const QString&) {}, "config/entry", 0644},
        {"a link into another folder",
         [](const QString& root) {
             makeFile(root + "/dotfiles/entry", 0600);
             // An absolute link into a sibling folder: the write lands in dotfiles/entry and
             // config/entry stays a link.
             makeLink(root + "/dotfiles/entry", root + "/config/entry");
         },
         "dotfiles/entry", 0600},
        {"a relative link",
         [](const QString& root) {
             makeFile(root + "/dotfiles/entry", 0640);
             // Relative to config, so "../dotfiles/entry" names root/dotfiles/entry.
             makeLink("../dotfiles/entry", root + "/config/entry");
         },
         "dotfiles/entry", 0640},
        {"a dangling link makes its target",
         [](const QString& root) {
             QDir().mkpath(root + "/dotfiles");
             // The folder exists but the entry does not, so replace must make dotfiles/entry, with
             // the umask's 0644.
             makeLink("../dotfiles/entry", root + "/config/entry");
         },
         "dotfiles/entry", 0644},
        {"a chain of links, relative to each link's folder",
         [](const QString& root) {
             makeFile(root + "/deep/store/entry", 0600);
             makeLink("store/entry", root + "/deep/entry");
             makeLink("../deep/entry", root + "/dotfiles/entry");
             // Followed from config/entry: root/dotfiles/entry, which names ../deep/entry from
             // dotfiles, that is root/deep/entry, which names store/entry from deep, ending at
             // root/deep/store/entry.
             makeLink(root + "/dotfiles/entry", root + "/config/entry");
         },
         "deep/store/entry", 0600},
        {"a loop of links fails",
         [](const QString& root) {
             makeLink("../dotfiles/entry", root + "/config/entry");
             // Each link names the other, so following them never reaches a file.
             makeLink("../config/entry", root + "/dotfiles/entry");
         },
         {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new temporary folder for each case, removed when the iteration ends, so no case sees
        // another's files.
        QTemporaryDir temporary;
        const QString root = temporary.path();
        QDir().mkpath(root + "/config");
        c.setUp(root);
        // Taken after setUp, so it holds the links as made, each with the target it names.
        const QStringList before = entriesUnder(root);

        const auto written = pt::wholeFile::replace(root + "/config/entry", New);

        if (c.holder.isEmpty()) {
            EXPECT_FALSE(written);
            EXPECT_EQ(entriesUnder(root).join('\n').toStdString(), before.join('\n').toStdString())
                << "nothing is left of the attempt";
            continue;
        }
        ASSERT_TRUE(written) << written.error().toString().toStdString();
        QFile holder(QDir(root).filePath(c.holder));
        ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
        EXPECT_EQ(holder.readAll(), New);
        EXPECT_EQ(modeOf(holder.fileName()), c.mode) << std::oct << modeOf(holder.fileName());
        // The holder is added only when the write made it, as in the new-file and dangling-link
        // cases; an existing holder is already in the listing.
        QStringList after = before;
        if (!after.contains(c.holder))
            after << c.holder;
        after.sort();
        EXPECT_EQ(entriesUnder(root).join('\n').toStdString(), after.join('\n').toStdString())
            << "the links stay links, naming what they named, and no staging file is left";
    }
    ::umask(umask);
}

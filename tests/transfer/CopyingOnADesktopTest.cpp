// Icons copied in one program and pasted in another, on a real X server: the probe (a Qt client on the xcb platform)
// opens the test's library and copies its icons as the grid's Copy does; a peer of raw xcb pastes them as a file
// manager does.
#include "LibraryTestSupport.h"
#include "ProbeProcess.h"
#include "SelectionPeer.h"
#include "TestSupport.h"
#include "XvfbDisplay.h"

#include "browser/PTBrowserTransfer.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace pt::test;

namespace {

class CopyingOnADesktopTest : public LibraryTest {
protected:
    // That many icons in a few sets, saved, each with its file (empty: what matters is that it is there); answers
    // their files' URLs, encoded.
    QByteArrayList makeIcons(int count)
    {
        constexpr int Sets = 20;
        QVector<PTCollection*> sets;
        for (int s = 0; s < Sets; ++s)
            sets << makeSet(QStringLiteral("Icons %1").arg(s));
        QByteArrayList files;
        for (PTItem* made : makeSavedItems(sets, count)) {
            QFile(made->fileURL().toLocalFile()).open(QIODevice::WriteOnly);
            files << made->fileURL().toEncoded();
        }
        return files;
    }

    // Starts the probe on the library and has it copy every icon.
    ::testing::AssertionResult copy()
    {
        if (server.display().isEmpty())
            return ::testing::AssertionFailure() << "no Xvfb came up (scripts/install-deps installs it)";
        probe = std::make_unique<ProbeProcess>(QStringLiteral(PICTERN_CLIPBOARD_COPY_PROBE), server.display(),
                                               QStringList{libraryPath()});
        if (probe->answer() != "ready")
            return ::testing::AssertionFailure() << "the probe did not come up";
        if (const std::string copied = probe->answer("copy"); copied != "copied")
            return ::testing::AssertionFailure() << "the copy: " << copied;
        peer = std::make_unique<SelectionPeer>(server.display());
        if (!peer->connected())
            return ::testing::AssertionFailure() << "the peer did not connect";
        return ::testing::AssertionSuccess();
    }

    // Asks for the clipboard's data in the type as a paste does, as of the server's time now.
    void ask(const char* type)
    {
        const std::optional<uint32_t> now = peer->serverTime();
        ASSERT_TRUE(now);
        peer->ask(peer->clipboard(), peer->atom(type), *now);
    }

    XvfbDisplay server;
    std::unique_ptr<ProbeProcess> probe;
    std::unique_ptr<SelectionPeer> peer;
};

// The list's files, in order of their URLs: the list's own order is the store's.
QByteArrayList sortedLines(const QByteArray& list)
{
    QByteArrayList lines;
    for (const QByteArray& line : list.split('\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

// Ctrl+C of a hundred thousand icons, then a paste in a file manager: its ask for the files waits while the list is
// built, the window turning meanwhile (it used to build the list inside its answer, holding the window for as long as
// that took while the paste gave up), and then gets every file, in parts; the file manager's own type is then
// answered from the same list.
TEST_F(CopyingOnADesktopTest, APasteOfAHundredThousandCopiedIconsWaitsForTheListWhileTheWindowTurns)
{
    constexpr int Count = 100000;
    QByteArrayList files = makeIcons(Count);
    std::sort(files.begin(), files.end());
    ASSERT_TRUE(copy());
    ASSERT_EQ(probe->answer("hold"), "holding");

    ask("text/uri-list");
    ASSERT_EQ(probe->answer(), "turned");
    EXPECT_FALSE(peer->isAnswered()) << "the paste was answered before the window turned once";
    ASSERT_EQ(probe->answer("go"), "going");
    const std::optional<QByteArray> list = peer->answer();
    ASSERT_TRUE(list) << "the paste was refused, or never answered";
    EXPECT_TRUE(sortedLines(*list) == files) << sortedLines(*list).size() << " files pasted";
    EXPECT_TRUE(list->endsWith("\r\n"));

    ask("x-special/gnome-copied-files");
    const std::optional<QByteArray> copied = peer->answer();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->startsWith("copy\n"));
    EXPECT_TRUE(sortedLines(copied->mid(5)) == files) << sortedLines(copied->mid(5)).size() << " files";
}

// Copied icons whose files have all gone by the paste: the paste is refused rather than given an empty list, in
// either type, and the clipboard's other data is still had.
TEST_F(CopyingOnADesktopTest, APasteOfIconsWhoseFilesAreGoneIsRefused)
{
    for (const QByteArray& file : makeIcons(3))
        ASSERT_TRUE(QFile::remove(QUrl::fromEncoded(file).toLocalFile()));
    ASSERT_TRUE(copy());
    for (const char* type : {"text/uri-list", "x-special/gnome-copied-files"}) {
        SCOPED_TRACE(type);
        ask(type);
        EXPECT_EQ(peer->answer(), std::nullopt);
    }
    ask(PTBrowserTransfer::ItemType.toLatin1().constData());
    const std::optional<QByteArray> uris = peer->answer();
    ASSERT_TRUE(uris);
    EXPECT_EQ(PTBrowserTransfer::itemURIs(*uris).size(), 3) << uris->constData();
}

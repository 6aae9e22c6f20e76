/*
 * Checks how PTWorkspaceController::showFileURLsInFinderWithoutWarning reveals files. When a fake
 * file manager is present, it receives the file URLs themselves, in order and percent-encoded.
 * When there is none, each distinct parent folder is opened once through the desktop URL handler.
 * Results arrive on the main queue, so each test runs that queue until the expected effect
 * appears.
 */
#include "FakeDesktopServices.h"
#include "TestSupport.h"

#include "app/PTWorkspaceController.h"

#include <QDesktopServices>

#include <gtest/gtest.h>

namespace {

// Three files in two folders, one with a space in its name, so both URL encoding and the merging
// of shared folders are exercised.
const QList<QUrl> files = {QUrl::fromLocalFile(QStringLiteral("/lib/Sets/a/one.svg")),
                           QUrl::fromLocalFile(QStringLiteral("/lib/Sets/a/two b.svg")),
                           QUrl::fromLocalFile(QStringLiteral("/lib/Sets/c/three.svg"))};

TEST(WorkspaceTest, TheFileManagerSelectsTheFiles)
{
    FakeFileManager manager(QStringLiteral("filemanager"));
    PTWorkspaceController::showFileURLsInFinderWithoutWarning(files);
    // The request is delivered later, so the main queue runs until the fake has recorded something
    // in shown.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !manager.shown.isEmpty(); }));
    // The space in "two b.svg" must arrive as %20.
    EXPECT_EQ(manager.shown.first(), (QStringList{QStringLiteral("file:///lib/Sets/a/one.svg"),
                                                  QStringLiteral("file:///lib/Sets/a/two%20b.svg"),
                                                  QStringLiteral("file:///lib/Sets/c/three.svg")}));
}

TEST(WorkspaceTest, WithoutAFileManagerEachFolderOpensOnce)
{
    UrlCatcher catcher;
    // Sends file: URLs to the catcher's open slot, so each folder opening is recorded instead of
    // launching anything.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    PTWorkspaceController::showFileURLsInFinderWithoutWarning(files);
    // Reaching two URLs and then draining the queue shows that no third opening follows. Folders a
    // and c give exactly two.
    const bool opened = pt::test::runMainQueueUntil([&] { return catcher.urls.size() == 2; }) &&
                        pt::test::drainMainQueue();
    // Unset before the assertion, so a failure cannot leave the handler installed for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/lib/Sets/a")),
                                         QUrl::fromLocalFile(QStringLiteral("/lib/Sets/c"))}));
}

} // namespace

#include "TestSupport.h"
#include "app/PTFilePanel.h"
#include "platform/runtime/Defaults.h"
#include "platform/ui/ModalRunner.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A folder of the kinds a panel meets: a plain folder with an icon in it, a bundle and a library.
struct PanelFolder {
    QTemporaryDir dir;
    PanelFolder()
    {
        for (const char* path : {"icons/a.svg", "set.pictern/META", "lib.ptlibrary/META"}) {
            const QString file = dir.filePath(QString::fromLatin1(path));
            QDir().mkpath(QFileInfo(file).path());
            QFile(file).open(QIODevice::WriteOnly);
        }
    }
    QString path(const char* name) const { return QDir::cleanPath(dir.filePath(QString::fromLatin1(name))); }
};

} // namespace

// What an open or save panel answers for a typed path, by what the request lets it choose.
TEST(FilePanelTest, TypedFoldersAreChosenOrEnteredAsTheRequestSays)
{
    const PanelFolder folder;
    PTLibraryShell::PanelRequest plain;
    PTLibraryShell::PanelRequest folders;
    folders.canChooseDirectories = true;
    PTLibraryShell::PanelRequest bundles;
    bundles.packageExtensions = {QStringLiteral("pictern")};
    struct Case {
        const char* name;
        const PTLibraryShell::PanelRequest& request;
        const char* typed;
        QStringList chosen;
    };
    const Case cases[] = {
        {"a file", plain, "icons/a.svg", {folder.path("icons/a.svg")}},
        {"a folder where folders may be chosen", folders, "icons", {folder.path("icons")}},
        {"a bundle where bundles are packages", bundles, "set.pictern", {folder.path("set.pictern")}},
        {"a folder where only files are chosen", plain, "icons", {}},
        {"a library where bundles are the packages", bundles, "lib.ptlibrary", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString entered;
        pt::ModalRunner::setHook([&](QWidget* window) {
            auto* panel = qobject_cast<QFileDialog*>(window);
            ASSERT_NE(panel, nullptr);
            auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            field->setText(folder.path(c.typed));
            QTest::keyClick(field, Qt::Key_Return);
            if (panel->isVisible()) {
                entered = QDir::cleanPath(panel->directory().absolutePath());
                panel->reject();
            }
        });
        EXPECT_EQ(PTFilePanel::runOpen(c.request, true), c.chosen);
        // What was not chosen was entered, as a folder is.
        EXPECT_EQ(entered, c.chosen.isEmpty() ? folder.path(c.typed) : QString());
    }

    // Saving over an existing bundle picks the bundle rather than entering it.
    pt::ModalRunner::setHook([&](QWidget* window) {
        auto* field = window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(folder.path("set.pictern"));
        QTest::keyClick(field, Qt::Key_Return);
        if (window->isVisible())
            window->close();
    });
    EXPECT_EQ(PTFilePanel::runSave(bundles), folder.path("set.pictern"));
    pt::ModalRunner::setHook({});
}

// A proposed name is saved as proposed when the user just presses Return, whatever it holds; the panel reads double
// quotes in its field as a list of quoted names and would keep only what stands between them.
TEST(FilePanelTest, AProposedNameIsTheNameSaved)
{
    const PanelFolder folder;
    for (const QString& proposed : {QStringLiteral("Web & Print.ptpreset"), QStringLiteral("Say \"q.ptpreset"),
                                   QStringLiteral("\"Big\" Icons.ptpreset")}) {
        SCOPED_TRACE(proposed.toStdString());
        PTLibraryShell::PanelRequest request;
        request.proposedName = proposed;
        request.allowedExtensions = {QStringLiteral("ptpreset")};
        pt::Defaults::standard().set(PTFilePanel::LastFolderKey, folder.dir.path());
        QString shown;
        pt::ModalRunner::setHook([&](QWidget* window) {
            auto* field = window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            shown = field->text();
            QTest::keyClick(field, Qt::Key_Return);
            if (window->isVisible())
                window->close();
        });
        const QString chosen = PTFilePanel::runSave(request);
        EXPECT_EQ(QFileInfo(chosen).fileName(), shown);
        // The name changes no more than its double quotes.
        EXPECT_EQ(QString(shown).remove(u'\''), QString(proposed).remove(u'"'));
    }
    pt::ModalRunner::setHook({});
}

// The panel's button says what it will do with the typed path: a package is chosen under the request's word, a
// plain folder is opened.
TEST(FilePanelTest, TheButtonNamesAPackageChoiceWithTheRequestsWord)
{
    const PanelFolder folder;
    PTLibraryShell::PanelRequest libraries;
    libraries.prompt = QStringLiteral("Switch");
    libraries.packageExtensions = {QStringLiteral("ptlibrary")};
    for (const char* typed : {"lib.ptlibrary", "icons"}) {
        SCOPED_TRACE(typed);
        QString label;
        pt::ModalRunner::setHook([&](QWidget* window) {
            auto* field = window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            field->setText(folder.path(typed));
            label = window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->text();
            window->close();
        });
        PTFilePanel::runOpen(libraries, false);
        EXPECT_EQ(label == QStringLiteral("Switch"), QFileInfo(typed).suffix() == QStringLiteral("ptlibrary"))
            << label.toStdString();
    }
    pt::ModalRunner::setHook({});
}

// A panel starts in the folder last used with it (the folder that held the choice, or the folder a folder panel
// chose), else in the home folder, never in the process's working folder; a panel with a folder key of its own keeps
// its folder apart from the others.
TEST(FilePanelTest, PanelsStartInTheFolderLastUsedWithThem)
{
    const PanelFolder folder;
    pt::Defaults::standard().remove(PTFilePanel::LastFolderKey);
    const QString key = QStringLiteral("FilePanelTestFolder");
    pt::Defaults::standard().remove(key);
    PTLibraryShell::PanelRequest files;
    PTLibraryShell::PanelRequest folders;
    folders.canChooseFiles = false;
    folders.canChooseDirectories = true;
    folders.folderKey = key;
    // Opens the panel, notes where it started, and chooses the path (relative to the folder), or cancels.
    const auto run = [&](const PTLibraryShell::PanelRequest& request, const char* typed) {
        QString started;
        pt::ModalRunner::setHook([&](QWidget* window) {
            auto* panel = qobject_cast<QFileDialog*>(window);
            ASSERT_NE(panel, nullptr);
            started = QDir::cleanPath(panel->directory().absolutePath());
            if (!typed) {
                panel->reject();
                return;
            }
            auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            field->setText(folder.path(typed));
            QTest::keyClick(field, Qt::Key_Return);
        });
        PTFilePanel::runOpen(request, false);
        pt::ModalRunner::setHook({});
        return started;
    };
    const QString home = QDir::cleanPath(QDir::homePath());
    ASSERT_NE(QDir::cleanPath(QDir::currentPath()), home) << "the test cannot tell the two apart";

    EXPECT_EQ(run(files, "icons/a.svg"), home);
    EXPECT_EQ(run(files, nullptr), folder.path("icons")) << "the folder that held the file";
    EXPECT_EQ(run(folders, "icons"), home) << "a folder key of its own";
    EXPECT_EQ(run(folders, nullptr), folder.path("icons")) << "the folder chosen";
    // A cancelled panel changes nothing.
    EXPECT_EQ(run(files, nullptr), folder.path("icons"));

    // A remembered folder that has gone leaves the home folder.
    pt::Defaults::standard().set(PTFilePanel::LastFolderKey, folder.path("gone"));
    EXPECT_EQ(run(files, nullptr), home);
    pt::Defaults::standard().remove(PTFilePanel::LastFolderKey);
    pt::Defaults::standard().remove(key);
}

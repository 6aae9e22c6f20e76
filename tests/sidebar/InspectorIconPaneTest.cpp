#include "InspectorTestSupport.h"
#include "StoreTestSupport.h"
#include "TestSupport.h"

#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "library/store/PTStoreFunctions.h"
#include "sidebar/inspector/PTIconSideBarController.h"
#include "sidebar/inspector/PTLicenceSideBarSegmentController.h"
#include "sidebar/inspector/PTSideBarController.h"
#include "sidebar/inspector/PTTagTokenField.h"
#include "ui/controls/PTSheetTextField.h"
#include "ui/controls/PTSheetViewPopupButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

class InspectorIconPaneTest : public InspectorTest {
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        frame = std::make_unique<PTSideBarController>();
        pane = qobject_cast<PTIconSideBarController*>(frame->viewControllers().at(1));
        set = makeSet("Set");
    }
    void TearDown() override
    {
        frame.reset();
        InspectorTest::TearDown();
    }
    void show(const QVector<PTItem*>& items) { frame->setItems(items, false); }
    void typeName(const QString& name)
    {
        pane->nameControl()->setText(name);
        pane->nameControl()->setModified(true);
        pane->requestStateSave();
    }
    void pickLicence(const QString& title)
    {
        for (QAction* entry : pane->licenceSegmentController()->menu()->actions())
            if (entry->text() == title)
                entry->trigger();
    }
    QString fileOf(PTItem* item) { return item->fileURL().toLocalFile(); }

    std::unique_ptr<PTSideBarController> frame;
    PTIconSideBarController* pane = nullptr;
    PTCollection* set = nullptr;
};

TEST_F(InspectorIconPaneTest, ShowsNoOneOrSeveralItems)
{
    EXPECT_EQ(pane->view(), pane->noSelectionView());
    EXPECT_EQ(pane->nameControl()->placeholderText(), "No Item Selected");

    PTItem* one = makeItem(set, "Go Next", "go-next.svg");
    PTItem* glyph = makeItem(set, "Glyph", "glyph.svg", pt::test::themeIcon("go-previous"));
    glyph->setUnicode("e001");
    PTItem* third = makeItem(set, "Third", "third.svg");
    const QDateTime when(QDate(2024, 3, 5), QTime(10, 0));
    for (PTItem* item : {one, glyph, third})
        item->setDate(when);

    show({one});
    EXPECT_EQ(frame->currentControllerIndex(), 1) << "an item selection brings the pane forward";
    EXPECT_EQ(pane->view(), pane->mainStackView());
    EXPECT_EQ(pane->nameControl()->text(), "Go Next");
    EXPECT_EQ(pane->nameControl()->placeholderText(), "Name");
    EXPECT_EQ(pane->typeControl()->text(), "SVG");
    EXPECT_EQ(pane->dimensionsControl()->text(), "Scalable");
    EXPECT_EQ(pane->dateControl()->text(), one->humanDate());
    EXPECT_FALSE(pane->unicodeView()->isVisibleTo(pane->mainStackView()));
    EXPECT_FALSE(pane->numberItemsSelectedView()->isVisibleTo(pane->mainStackView()));

    show({glyph});
    EXPECT_EQ(pane->unicodeControl()->text(), "\\e001");
    EXPECT_TRUE(pane->unicodeView()->isVisibleTo(pane->mainStackView()));

    show({one, glyph, third});
    EXPECT_EQ(pane->nameControl()->text(), "");
    EXPECT_EQ(pane->nameControl()->placeholderText(), "Multiple Names");
    EXPECT_EQ(pane->selectedControl()->text(), "3 Items");
    EXPECT_TRUE(pane->numberItemsSelectedView()->isVisibleTo(pane->mainStackView()));
    EXPECT_EQ(pane->unicodeControl()->text(), "\\e001") << "items without a code point are skipped";
    EXPECT_EQ(pane->dateControl()->text(), one->humanDate());
    EXPECT_EQ(pane->bytesControl()->text(), "Multiple") << "two different files";
    EXPECT_EQ(pane->typeControl()->text(), "SVG");

    // Saving without typing changes no name.
    pane->requestStateSave();
    EXPECT_EQ(one->name(), "Go Next");
    EXPECT_EQ(third->name(), "Third");
    EXPECT_TRUE(pane->messageLabel()->text().isEmpty());
}

TEST_F(InspectorIconPaneTest, TagEditsTouchOnlyTheCommonTags)
{
    PTItem* first = makeItem(set, "First", "first.svg");
    PTItem* second = makeItem(set, "Second", "second.svg");
    first->setTagsString("alpha,beta,Éclair");
    second->setTagsString("beta,gamma,eclair");
    show({first, second});
    EXPECT_EQ(pane->shownTags(), QStringList({"beta", "eclair"})) << "accents and case make no new tag";
    EXPECT_EQ(pane->tagsControl()->tokens(), pane->shownTags());

    pane->tagsDidChange({"eclair", "delta"});
    pane->requestStateSave();
    EXPECT_EQ(first->tagComponents(), QSet<QString>({"alpha", "Éclair", "delta"}));
    EXPECT_EQ(second->tagComponents(), QSet<QString>({"gamma", "eclair", "delta"}));

    show({first});
    EXPECT_EQ(pane->tagsPlaceholder(), "No Tags");
    show({makeItem(set, "Bare", "bare.svg"), first});
    EXPECT_TRUE(pane->shownTags().isEmpty());
    EXPECT_EQ(pane->tagsPlaceholder(), "Multiple Tags");
}

// Moving into the tags field starts after the tags shown, so what is typed there adds a tag to them.
TEST_F(InspectorIconPaneTest, TypingInTheTagsFieldAddsAfterTheShownTags)
{
    PTItem* item = makeItem(set, "Item", "item.svg");
    item->setTagsString("alpha,beta");
    show({item});
    auto* field = qobject_cast<PTTagTokenField*>(pane->tagsControl());
    ASSERT_NE(field, nullptr);
    QWidget* window = frame->containerView();
    window->show();
    QApplication::setActiveWindow(window);
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, "gamma,");
    EXPECT_EQ(field->tokens(), QStringList({"alpha", "beta", "gamma"}));
    pane->requestStateSave();
    EXPECT_EQ(item->tagComponents(), QSet<QString>({"alpha", "beta", "gamma"}));
}

TEST_F(InspectorIconPaneTest, LicenceChoicesFollowTheSetLicence)
{
    PTLicence* l = makeLicence("L");
    PTLicence* m = makeLicence("M");
    set->setLicence(l);
    PTItem* inherits = makeItem(set, "Inherits", "inherits.svg");
    PTItem* own = makeItem(set, "Own", "own.svg");
    own->setLicence(m);
    PTCollection* plain = makeSet("Plain");
    PTItem* none = makeItem(plain, "None", "none.svg");

    show({inherits});
    EXPECT_EQ(pane->licenceSegmentController()->licence(), l) << "the set's licence shows through";
    pickLicence("L");
    pickLicence("None");
    EXPECT_EQ(inherits->licence(), nullptr) << "neither choice gives it a licence of its own";

    show({own});
    EXPECT_EQ(pane->licenceSegmentController()->licence(), m);
    pickLicence("L");
    EXPECT_EQ(own->licence(), nullptr) << "the set's licence replaces its own";

    show({none});
    pickLicence("M");
    EXPECT_EQ(none->licence(), m);

    show({none, inherits});
    EXPECT_TRUE(pane->licenceSegmentController()->multiple());
    pane->requestStateSave();
    EXPECT_EQ(none->licence(), m) << "showing \"Multiple\" saves nothing";
    EXPECT_EQ(inherits->licence(), nullptr);

    // A licence given to the set elsewhere shows after the main queue runs.
    show({inherits});
    set->setLicence(m);
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return pane->licenceSegmentController()->licence() == m; }));
}

TEST_F(InspectorIconPaneTest, RenamedItemsGetUniqueFilesAndAFailedMoveKeepsTheNames)
{
    PTItem* first = makeItem(set, "First", "first.svg");
    PTItem* second = makeItem(set, "Second", "second.svg");
    const QString oldFirst = fileOf(first);
    pt::test::NotificationRecorder reloads(QStringList{"PTGridViewControllerReload"});
    pt::test::NotificationRecorder updates(QStringList{"PTCollectionControllerCollectionsDidUpdate"});
    show({first, second});
    typeName("  Shared Name ");
    // The grid hears at once which items were renamed, to sort them to their new places.
    ASSERT_EQ(updates.posted.size(), 1);
    QVector<pt::store::ManagedObject*> renamed;
    for (const QVariant& object : updates.posted[0].userInfo.value("items").toList())
        renamed << object.value<pt::store::ManagedObject*>();
    EXPECT_EQ(renamed, (QVector<pt::store::ManagedObject*>{first, second}));
    EXPECT_EQ(first->name(), "Shared Name");
    EXPECT_EQ(second->name(), "Shared Name");
    EXPECT_NE(first->newFileName(), second->newFileName());
    EXPECT_TRUE(QFile::exists(fileOf(first)));
    EXPECT_TRUE(QFile::exists(fileOf(second)));
    // The old name goes with the save that stores the new one.
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return !QFile::exists(oldFirst); }));
    ASSERT_TRUE(pt::test::settleWorkers());
    EXPECT_EQ(reloads.posted.size(), 1);

    // The file goes away after the selection was shown: the move fails and the item keeps its names.
    PTItem* third = makeItem(set, "Third", "third.svg");
    show({third});
    ASSERT_TRUE(QFile::remove(fileOf(third)));
    typeName("Moved");
    EXPECT_EQ(third->name(), "Third");
    EXPECT_EQ(third->newFileName(), "third.svg");
    EXPECT_EQ(shell->alerts.size(), 1);
}

// A rename links the file under its new name and lets the old name go only once the store holds the new one.
// A kill before that finds the old file; a store that refuses the rename gets the item's names back, and the
// file the store names is there in every case, also after a later save.
TEST_F(InspectorIconPaneTest, ARenameKeepsTheFileTheStoreNames)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the store refuses the rename" : "the rename is stored");
        PTItem* item = makeItem(set, "Old", refused ? "old-refused.svg" : "old-stored.svg");
        saveAndWait();
        const QString oldFile = fileOf(item);
        const QString oldFileName = item->newFileName();
        const QString store = PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath();
        const auto storedFileName = [&] {
            return pt::test::queryStore(store, "SELECT newFileName FROM PTItem WHERE pk = "
                                                   + QString::number(item->objectID().primaryKey()));
        };
        if (refused) {
            pt::test::queryStore(store, "CREATE TRIGGER refuse BEFORE UPDATE ON PTItem BEGIN SELECT RAISE(ABORT, "
                                        "'refused'); END");
            saveFailuresExpected = true;
        }
        const QString newName = refused ? "Refused Name" : "Stored Name";
        show({item});
        typeName(newName);
        // A kill now finds the store naming the old file.
        EXPECT_EQ(storedFileName(), oldFileName);
        EXPECT_TRUE(QFile::exists(oldFile));
        bool saved = false;
        PTSaveManagedObjectContextWithCompletion([&](const pt::Error&) { saved = true; });
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return saved; }));

        const QString newFileName = refused ? "refused-name.svg" : "stored-name.svg";
        const QString newFile = QDir(set->formattedDirectory()).filePath(newFileName);
        if (refused) {
            EXPECT_FALSE(saveErrors.isEmpty());
            EXPECT_EQ(storedFileName(), oldFileName);
            EXPECT_TRUE(QFile::exists(oldFile));
            EXPECT_EQ(item->name(), "Old");
            EXPECT_EQ(item->newFileName(), oldFileName);
            EXPECT_EQ(pane->nameControl()->text(), "Old");
            // A later save may yet store the kept change: the file stays, journaled for the next launch to remove
            // unless the store names it.
            EXPECT_TRUE(QFile::exists(newFile));
            EXPECT_TRUE(pt::test::journaledForRemoval(newFile));
            pt::test::queryStore(store, "DROP TRIGGER refuse");
            saveFailuresExpected = false;
            saveAndWait();
        } else {
            EXPECT_EQ(item->newFileName(), newFileName);
            EXPECT_TRUE(pt::test::runMainQueueUntilGone(oldFile));
        }
        EXPECT_EQ(storedFileName(), item->newFileName());
        EXPECT_TRUE(QFile::exists(fileOf(item)));
        EXPECT_EQ(pane->view(), pane->mainStackView());
    }
}

TEST_F(InspectorIconPaneTest, BadInputIsRefusedWhereTyped)
{
    PTItem* item = makeItem(set, "Kept", "kept.svg");
    show({item});
    const QString cases[] = {"", "   ", "a/b", QStringLiteral("a") + QChar(0) + "b", "a\x01b", "line\nbreak"};
    for (const QString& name : cases) {
        typeName(name);
        EXPECT_EQ(item->name(), "Kept") << name.toStdString();
        EXPECT_EQ(item->newFileName(), "kept.svg");
        EXPECT_FALSE(pane->messageLabel()->text().isEmpty()) << name.toStdString();
        EXPECT_EQ(pane->nameControl()->text(), name) << "the text stays for correcting";
    }
    EXPECT_TRUE(shell->alerts.isEmpty());

    item->setTagsString("old");
    show({item});
    for (const QStringList& tags : {QStringList{QString(256, 'x')}, QStringList(300, QString(250, 'y'))}) {
        pane->tagsDidChange(tags);
        pane->requestStateSave();
        EXPECT_EQ(item->tagsString(), "old");
        EXPECT_FALSE(pane->messageLabel()->text().isEmpty());
    }
    pane->tagsDidChange({QString(255, 'z')});
    pane->requestStateSave();
    EXPECT_EQ(item->tagsString(), QString(255, 'z')) << "the longest allowed tag";
    EXPECT_TRUE(pane->messageLabel()->text().isEmpty());
}

TEST_F(InspectorIconPaneTest, AMissingFileShowsTheErrorViewAndSavesNothing)
{
    PTItem* good = makeItem(set, "Good", "good.svg");
    PTItem* gone = makeItem(set, "Gone", "gone.svg");
    ASSERT_TRUE(QFile::remove(fileOf(gone)));
    show({good, gone});
    EXPECT_EQ(pane->view(), pane->errorView());
    EXPECT_EQ(pane->invalidItems(), QVector<PTItem*>{gone});
    EXPECT_FALSE(pane->replaceButton()->isEnabled()) << "no replace sheet installed";
    EXPECT_FALSE(pane->beginEditingName());
    bool reload = false;
    EXPECT_FALSE(pane->saveState(reload));
    pane->tagsDidChange({"fresh"});
    typeName("Other");
    EXPECT_EQ(good->name(), "Good");
    EXPECT_TRUE(good->tagsString().isEmpty());
}

// A selection of more icons than are checked at once shows at once; its files are checked and sized on workers,
// and only the newest selection's answers show.
TEST_F(InspectorIconPaneTest, ALargeSelectionShowsAtOnceAndTurnsToTheErrorViewWhenAFileIsDamaged)
{
    QVector<PTItem*> many;
    for (int i = 0; i <= PTIconSideBarController::SelectionCheckedAtOnce; ++i)
        many << makeItem(set, QStringLiteral("Icon %1").arg(i), QStringLiteral("icon-%1.svg").arg(i));
    ASSERT_TRUE(QFile::remove(fileOf(many[7])));

    show(many);
    EXPECT_EQ(pane->view(), pane->mainStackView()) << "shown before the files are read";
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return pane->view() == pane->errorView(); }));
    EXPECT_EQ(pane->invalidItems(), QVector<PTItem*>{many[7]});

    // The damaged selection's answer comes after a newer one's choice: it is dropped.
    QVector<PTItem*> fine = many;
    fine.remove(7);
    show(many);
    show(fine);
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return !pane->bytesControl()->text().isEmpty(); }));
    ASSERT_TRUE(pt::test::settleWorkers()); // the damaged selection's check has answered
    EXPECT_EQ(pane->view(), pane->mainStackView());
    EXPECT_EQ(pane->bytesControl()->text(), PTItem::fileSizeString(QFileInfo(fileOf(fine.first())).size()));
}

// A large selection's summary is not worked out within the selection call: the pane shows the count with blank
// fields at once, and they fill on later turns of the main queue. A newer selection drops an older one's pending
// summary, so the older one's values never show.
TEST_F(InspectorIconPaneTest, ALargeSelectionsSummaryFillsInLaterAndOnlyTheNewestShows)
{
    const auto makeMany = [&](const QString& prefix) {
        QVector<PTItem*> many;
        for (int i = 0; i <= PTIconSideBarController::SelectionCheckedAtOnce; ++i) {
            many << makeItem(set, QStringLiteral("%1 %2").arg(prefix).arg(i), QStringLiteral("%1-%2.svg").arg(prefix).arg(i));
            many.last()->setInformativeText(prefix);
        }
        return many;
    };
    const QVector<PTItem*> older = makeMany(QStringLiteral("Older"));
    const QVector<PTItem*> newer = makeMany(QStringLiteral("Newer"));
    show({older.first()});
    ASSERT_EQ(pane->informativeTextControl()->text(), "Older");
    QStringList shown;
    QObject::connect(pane->informativeTextControl(), &QLineEdit::textChanged,
                     [&shown](const QString& text) { shown << text; });

    show(older);
    EXPECT_EQ(pane->selectedControl()->text(), QStringLiteral("%1 Items").arg(older.size()));
    EXPECT_TRUE(pane->informativeTextControl()->text().isEmpty()) << "the single icon's description stays";
    EXPECT_TRUE(pane->typeControl()->text().isEmpty());
    EXPECT_FALSE(pane->messageLabel()->text().isEmpty());
    show(newer);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return pane->informativeTextControl()->isEnabled(); }));
    EXPECT_EQ(pane->informativeTextControl()->text(), "Newer");
    EXPECT_EQ(pane->typeControl()->text(), newer.first()->typeString());
    EXPECT_EQ(pane->dimensionsControl()->text(), newer.first()->dimensionsString());
    EXPECT_EQ(shown, QStringList({QString(), QStringLiteral("Newer")})) << "the older summary showed";
}

// A large selection is read a slice of its icons per turn of the main queue, so that no turn reads tens of
// thousands: its summary takes at least a turn per slice, and is what the icons share across all the slices.
TEST_F(InspectorIconPaneTest, ALargeSelectionIsSummedUpASliceOfIconsPerTurn)
{
    constexpr int Slices = 4;
    QVector<PTItem*> many;
    for (int i = 0; i < Slices * PTIconSideBarController::ItemsSummedUpPerTurn; ++i) {
        many << makeItem(set, QStringLiteral("Icon %1").arg(i), QStringLiteral("icon-%1.svg").arg(i));
        many.last()->setInformativeText(QStringLiteral(" Shared "));
        many.last()->setTagsString(QStringLiteral("alpha,beta"));
    }
    many.last()->setTagsString(QStringLiteral("Beta"));
    many.last()->setUnicode(QStringLiteral("e001"));

    show(many);
    int turns = 0;
    while (pane->informativeTextControl()->text().isEmpty() && turns <= many.size()) {
        QCoreApplication::sendPostedEvents();
        ++turns;
    }
    EXPECT_GT(turns, Slices) << "a turn read more than a slice";
    EXPECT_EQ(pane->informativeTextControl()->text(), "Shared");
    EXPECT_EQ(pane->shownTags(), QStringList{"Beta"}) << "the last slice's icon lacks alpha, and writes beta";
    EXPECT_EQ(pane->unicodeControl()->text(), "\\e001");
    EXPECT_EQ(pane->typeControl()->text(), "SVG");
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return pane->informativeTextControl()->isEnabled(); }));
}

// While a large selection's files are still being checked it takes no edit: its fields take no keys, and an edit
// reaching the pane anyway (a licence picked, tags handed over, a save for a search or a new selection) writes
// nothing. A selection the check finds damaged never takes one; one found whole takes them once it is.
TEST_F(InspectorIconPaneTest, NoEditOfALargeSelectionIsSavedBeforeItsFilesAreChecked)
{
    PTLicence* licence = makeLicence("L");
    QVector<PTItem*> many;
    for (int i = 0; i <= PTIconSideBarController::SelectionCheckedAtOnce; ++i)
        many << makeItem(set, QStringLiteral("Icon %1").arg(i), QStringLiteral("icon-%1.svg").arg(i));
    ASSERT_TRUE(QFile::remove(fileOf(many[7])));
    const auto untouched = [&] {
        return std::none_of(many.begin(), many.end(), [&](const PTItem* item) {
            return !item->informativeText().isEmpty() || !item->tagsString().isEmpty() || item->licence();
        });
    };
    const auto fields = [this] {
        return QVector<QWidget*>{pane->nameControl(), pane->tagsControl(), pane->informativeTextControl(),
                                 pane->licenceSegmentController()->licenceControl()};
    };

    show(many);
    ASSERT_EQ(pane->view(), pane->mainStackView()) << "shown before the files are read";
    for (QWidget* field : fields())
        EXPECT_FALSE(field->isEnabled()) << field->accessibleName().toStdString();
    EXPECT_FALSE(pane->messageLabel()->text().isEmpty()) << "the pane says why";
    EXPECT_FALSE(pane->beginEditingName());
    QTest::keyClicks(pane->informativeTextControl(), "Leaked");
    QTest::keyClick(pane->informativeTextControl(), Qt::Key_Return);
    pane->tagsDidChange({"leaked"});
    pickLicence("L");
    EXPECT_FALSE(pane->hasEdits());
    bool went = false;
    frame->saveItemEdits([&went] { went = true; });
    EXPECT_TRUE(went);
    typeName("Leaked");
    show({makeItem(set, "Other", "other.svg")});
    EXPECT_TRUE(untouched());

    show(many);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return pane->view() == pane->errorView(); }));
    pane->requestStateSave();
    EXPECT_TRUE(untouched());

    // Whole again: the fields take edits once the check has said so.
    ASSERT_TRUE(QFile::copy(fileOf(many[8]), fileOf(many[7])));
    show(many);
    EXPECT_FALSE(pane->informativeTextControl()->isEnabled());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return pane->informativeTextControl()->isEnabled(); }));
    for (QWidget* field : fields())
        EXPECT_TRUE(field->isEnabled()) << field->accessibleName().toStdString();
    EXPECT_TRUE(pane->messageLabel()->text().isEmpty());
    EXPECT_EQ(pane->view(), pane->mainStackView());
    pickLicence("L");
    EXPECT_TRUE(std::all_of(many.begin(), many.end(), [&](const PTItem* item) { return item->licence() == licence; }));
}

// An edit confirmed in its field, with Return or by leaving the field, is in the store on disk moments later, as
// other changes are, without waiting for the selection to change.
TEST_F(InspectorIconPaneTest, AConfirmedEditReachesTheStoreOnDisk)
{
    QWidget* window = frame->containerView();
    window->show();
    QApplication::setActiveWindow(window);
    const QString store = PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath();
    struct Case {
        const char* what;
        QWidget* field;
        Qt::Key confirm;
        const char* column;
    };
    const Case cases[] = {
        {"a tag and Return", pane->tagsControl(), Qt::Key_Return, "tagsString"},
        {"a tag and Tab", pane->tagsControl(), Qt::Key_Tab, "tagsString"},
        {"a description and Return", pane->informativeTextControl(), Qt::Key_Return, "informativeText"},
        {"a description and Tab", pane->informativeTextControl(), Qt::Key_Tab, "informativeText"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PTItem* item = makeItem(set, "Item", QStringLiteral("item-%1.svg").arg(++number));
        saveAndWait();
        show({item});
        c.field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return c.field->hasFocus(); }));
        const QString typed = QStringLiteral("confirmed%1").arg(number);
        QTest::keyClicks(c.field, typed);
        QTest::keyClick(c.field, c.confirm);
        const QString stored = QStringLiteral("SELECT %1 FROM PTItem WHERE pk = %2")
                                   .arg(QLatin1String(c.column))
                                   .arg(item->objectID().primaryKey());
        EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return pt::test::queryStore(store, stored) == typed; }))
            << "the store holds \"" << pt::test::queryStore(store, stored).toStdString() << "\"";
    }
}

TEST_F(InspectorIconPaneTest, APendingDescriptionIsSavedOnQuit)
{
    PTItem* item = makeItem(set, "Item", "item.svg");
    saveAndWait();
    show({item});
    pane->informativeTextControl()->clear();
    QTest::keyClicks(pane->informativeTextControl(), "  Arrow pointing on ");
    pane->tagsControl()->setFocus();
    QTest::keyClicks(pane->tagsControl(), "arrow,");
    EXPECT_TRUE(item->informativeText().isEmpty()) << "a description waits for the next save";
    EXPECT_TRUE(item->tagsString().isEmpty()) << "so do tags";
    pt::NotificationCenter::defaultCenter().post(PTLibraryController::WillTerminateNotification);
    EXPECT_EQ(item->informativeText(), "Arrow pointing on");
    EXPECT_EQ(item->tagsString(), "arrow");
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return !context().hasChanges(); }));
}

// A search reads the store: the edits still waiting are written and saved first, and the search goes on once the
// store holds them; with nothing inspected it goes on at once.
TEST_F(InspectorIconPaneTest, PendingEditsAreSavedForASearch)
{
    bool went = false;
    frame->saveItemEdits([&went] { went = true; });
    EXPECT_TRUE(went);

    PTItem* item = makeItem(set, "Item", "item.svg");
    saveAndWait();
    show({item});
    pane->tagsControl()->setFocus();
    QTest::keyClicks(pane->tagsControl(), "arrow");
    went = false;
    bool savedFirst = false;
    frame->saveItemEdits([&] {
        went = true;
        savedFirst = !context().hasChanges();
    });
    EXPECT_EQ(item->tagsString(), "arrow");
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return went; }));
    EXPECT_TRUE(savedFirst) << "the search went on before the store held the tag";
}

// What the pane reports as an edit is what a read-only library must refuse: a field that would change an icon,
// never one only touched or typed back to what the icons hold.
TEST_F(InspectorIconPaneTest, OnlyAFieldThatWouldChangeAnIconIsAnEdit)
{
    PTItem* item = makeItem(set, "Item", "item.svg");
    item->setTagsString("alpha");
    item->setInformativeText("Told");
    const auto typeName = [this](const QString& name) {
        pane->nameControl()->setText(name);
        pane->nameControl()->setModified(true);
    };
    struct Case {
        const char* what;
        std::function<void()> edit;
        bool edits;
    };
    const Case cases[] = {
        {"nothing typed", [] {}, false},
        {"the same name typed", [&] { typeName("Item"); }, false},
        {"a new name", [&] { typeName("Other"); }, true},
        {"the same tag in another case", [this] { pane->tagsDidChange({"Alpha"}); }, false},
        {"a new tag", [this] { pane->tagsDidChange({"alpha", "beta"}); }, true},
        {"the description typed back", [this] { QTest::keyClicks(pane->informativeTextControl(), " "); }, false},
        {"a new description", [this] { QTest::keyClicks(pane->informativeTextControl(), "!"); }, true},
    };
    show({item});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        EXPECT_EQ(pane->hasEdits(), c.edits);
        pane->discardEdits();
        EXPECT_FALSE(pane->hasEdits()) << "the stored values show again";
        EXPECT_EQ(pane->nameControl()->text(), "Item");
        EXPECT_EQ(pane->informativeTextControl()->text(), "Told");
        EXPECT_EQ(pane->tagsControl()->tokens(), QStringList{"alpha"});
    }
    EXPECT_EQ(item->name(), "Item");
    EXPECT_EQ(item->tagsString(), "alpha");
    EXPECT_EQ(item->informativeText(), "Told");
}

} // namespace

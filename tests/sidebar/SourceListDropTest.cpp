/*
 * Checks drag and drop on the source list model: which rows may be dragged, where row payloads may
 * land, reordering and regrouping, icons moved or copied onto a set, the cost of validating a huge
 * icon drag, and files dropped onto a set. The fixture installs a FakeBrowserTransfer that records
 * add-icons sheet requests and an SVG-only import validation, and removes both at teardown. Row
 * payloads come from the model's own `mimeData`. Icon payloads are built by hand as persistent
 * URIs under the browser item type. `drop` drains the main queue, so work a drop defers has
 * happened before the checks.
 */
#include "FakeBrowserSeams.h"
#include "SourceListTestSupport.h"
#include "TestSupport.h"

#include "library/controllers/PTGroupController.h"
#include "library/store/PTCDAdditions.h"
#include "platform/plist/PropertyList.h"
#include "sidebar/PTSourceListDrops.h"
#include "sidebar/PTSourceListModel.h"

#include <QMimeData>
#include <QUrl>

#include <memory>

namespace {

class SourceListDropTest : public SourceListTest {
protected:
    void SetUp() override
    {
        SourceListTest::SetUp();
        PTBrowserTransfer::install(transfer);
        PTImportValidation::install(std::make_shared<SvgOnlyValidation>());
    }
    void TearDown() override
    {
        PTBrowserTransfer::install(nullptr);
        PTImportValidation::install(nullptr);
        SourceListTest::TearDown();
    }
    std::unique_ptr<QMimeData> rowsPayload(const QVector<pt::store::ManagedObject*>& objects)
    {
        QModelIndexList rows;
        for (auto* object : objects)
            rows << indexOf(object);
        // The model's `mimeData` returns a caller-owned pointer, here taken into a unique_ptr; it
        // may be null.
        return std::unique_ptr<QMimeData>(list().model()->mimeData(rows));
    }
    std::unique_ptr<QMimeData> iconsPayload(const QStringList& uris)
    {
        auto data = std::make_unique<QMimeData>();
        // One persistent URI per line, as UTF-8.
        data->setData(PTBrowserTransfer::ItemType, uris.join('\n').toUtf8());
        return data;
    }
    bool canDrop(const QMimeData* data, int row, const QModelIndex& parent, Qt::DropAction action = Qt::MoveAction)
    {
        return list().model()->canDropMimeData(data, action, row, 0, parent);
    }
    bool drop(const QMimeData* data, int row, const QModelIndex& parent, Qt::DropAction action = Qt::MoveAction)
    {
        const bool done = list().model()->dropMimeData(data, action, row, 0, parent);
        // The queue is drained even when the drop was refused; the result is true only if the drop
        // was accepted and the queue drained.
        return pt::test::drainMainQueue() && done;
    }
    QStringList topLevelNames()
    {
        QStringList names;
        // The parentless objects, in list order.
        for (auto* object : PTGroupController::sharedController().objectsForGroup(nullptr))
            names << PTGroupController::nameOf(object);
        return names;
    }

    // Shared, so the test still reads what the fake recorded after installing it.
    std::shared_ptr<FakeBrowserTransfer> transfer = std::make_shared<FakeBrowserTransfer>();
};

} // namespace

TEST_F(SourceListDropTest, DraggingRowsLeavesOutTheFixedOnes)
{
    PTCollection* a = makeSet("A");
    saveAndWait();
    // Rows 1 to 3 are fixed rows and cannot be dragged: a selection of only them gives no payload.
    EXPECT_EQ(list().model()->mimeData({topRow(1), topRow(2), topRow(3)}), nullptr);
    const auto payload = rowsPayload({a, list().model()->itemForIndex(topRow(2))->underlyingObject()});
    // Row payloads are a property list of URI strings, and the fixed row in the selection is left
    // out of it.
    const auto uris = pt::PropertyList::fromData(payload->data(PTSourceListDrops::ListItemType));
    ASSERT_TRUE(uris.ok());
    EXPECT_EQ(uris->toList(), QVariantList{PTCDAdditions::persistentURLString(a)});
}

// Where rows may land: top-level indices, onto sets, groups and the fixed rows.
TEST_F(SourceListDropTest, RowPositions)
{
    PTCollection* a = makeSet("A");
    PTCollection* b = makeSet("B");
    PTGroup* g = makeGroup("G");
    saveAndWait();
    const auto payload = rowsPayload({a});
    // Accepted top-level indices run from 4, the first place after the fixed rows, to `count - 1`.
    // Row 3 and `count` are refused.
    const int count = list().model()->topLevelCount();
    struct Case {
        const char* name;
        int row;
        QModelIndex parent;
        bool accepted;
    } cases[] = {
        {"index 3", 3, {}, false},
        {"index 4", 4, {}, true},
        {"count - 1", count - 1, {}, true},
        {"count", count, {}, false},
        {"onto a set", -1, indexOf(b), false},
        {"onto a group", -1, indexOf(g), true},
        {"onto All", -1, topRow(1), false},
        {"onto the header", -1, topRow(3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canDrop(payload.get(), c.row, c.parent), c.accepted);
    }
    // A hand-made URI not taken from any object in this library must be refused.
    const auto foreign = std::make_unique<QMimeData>();
    const auto plist = pt::PropertyList::toData(
        QVariantList{QStringLiteral("x-ptstore://00000000-0000-0000-0000-000000000000/PTCollection/p1")});
    foreign->setData(PTSourceListDrops::ListItemType, *plist);
    EXPECT_FALSE(canDrop(foreign.get(), 4, {}));
}

TEST_F(SourceListDropTest, RowsKeepTheirOrderAndGroupsNeverGoIntoThemselves)
{
    PTCollection* a = makeSet("A");
    PTCollection* b = makeSet("B");
    PTCollection* c = makeSet("C");
    PTCollection* d = makeSet("D");
    saveAndWait();
    // Sort indices 0 to 3 put the sets in the order A, B, C, D.
    for (int i = 0; auto* set : {a, b, c, d})
        PTGroupController::setSortOf(set, i++);
    PTGroupController::sharedController().objectsForGroup(nullptr, true);
    // D and B dropped together before A: they arrive in their dragged order.
    ASSERT_TRUE(drop(rowsPayload({d, b}).get(), 4, {}));
    EXPECT_EQ(topLevelNames(), (QStringList{"D", "B", "A", "C"}));
    // At the end.
    ASSERT_TRUE(drop(rowsPayload({d, a}).get(), list().model()->topLevelCount() - 1, {}));
    EXPECT_EQ(topLevelNames(), (QStringList{"B", "C", "D", "A"}));

    PTGroup* outer = makeGroup("Outer");
    PTGroup* inner = makeGroup("Inner", outer);
    saveAndWait();
    list().reloadData();
    // Expanded, so Inner has a row to drop onto.
    view().expand(indexOf(outer));
    // Outer is dropped onto its own child: Outer stays at top level while C, dragged with it,
    // still moves into Inner.
    ASSERT_TRUE(drop(rowsPayload({outer, c}).get(), -1, indexOf(inner)));
    EXPECT_EQ(PTGroupController::parentOf(outer), nullptr);
    EXPECT_EQ(PTGroupController::parentOf(c), inner);
}

TEST_F(SourceListDropTest, IconsMoveOrCopyOntoAnotherSet)
{
    PTCollection* from = makeSet("From");
    PTCollection* to = makeSet("To");
    PTItem* icon = makeItem(from, "icon", "icon.svg");
    PTItem* other = makeItem(from, "other", "other.svg");
    saveAndWait();
    const QString uri = PTCDAdditions::persistentURLString(icon);
    // Icons cannot go onto the set they are in, between rows, or, when the URI resolves to no
    // icon, anywhere.
    EXPECT_FALSE(canDrop(iconsPayload({uri}).get(), -1, indexOf(from)));
    EXPECT_FALSE(canDrop(iconsPayload({uri}).get(), 4, {}));
    EXPECT_FALSE(canDrop(iconsPayload({"x-ptstore://00000000-0000-0000-0000-000000000000/PTItem/p1"}).get(), -1,
                         indexOf(to)));

    // A copy adds a new item to To and leaves the original in From.
    ASSERT_TRUE(drop(iconsPayload({uri}).get(), -1, indexOf(to), Qt::CopyAction));
    ASSERT_TRUE(pt::test::runMainQueueUntil([to] { return to->items().size() == 1; }));
    // Background work is let finish before checking that the original stayed put.
    ASSERT_TRUE(pt::test::settleWorkers());
    EXPECT_EQ(icon->collection(), from);

    // The default move action changes the icon's set; From keeps only the icon copied earlier.
    ASSERT_TRUE(drop(iconsPayload({PTCDAdditions::persistentURLString(other)}).get(), -1, indexOf(to)));
    ASSERT_TRUE(pt::test::runMainQueueUntil([other, to] { return other->collection() == to; }));
    EXPECT_EQ(from->items().size(), 1);
}

// A drag of tens of thousands of icons over a set is validated at each move without going through all of them:
// twenty moves are held to a few seconds of processor time, in a child.
TEST_F(SourceListDropTest, ValidatingALargeIconDragStopsAtTheFirstIcon)
{
    constexpr int Count = 50000;
    PTCollection* from = makeSet("From");
    PTCollection* to = makeSet("To");
    QVector<PTItem*> icons;
    icons.reserve(Count);
    for (int i = 0; i < Count; ++i) {
        PTItem* icon = PTItem::insert(context());
        icon->setName(QStringLiteral("icon %1").arg(i));
        icon->setCollection(from);
        icons << icon;
    }
    saveAndWait();
    QStringList uris;
    for (PTItem* icon : icons)
        uris << PTCDAdditions::persistentURLString(icon);
    const auto payload = iconsPayload(uris);
    const QModelIndex target = indexOf(to);
    // The twenty validations run in a bounded child process. It returns 0 if every one accepted, 1
    // on a refusal, and `OutOfCpuTime` if it hit its processor limit.
    const int result = pt::test::runInBoundedChild(qint64(1) << 30, 5, [&] {
        for (int move = 0; move < 20; ++move) {
            if (!canDrop(payload.get(), -1, target))
                return 1;
        }
        return 0;
    });
    EXPECT_EQ(result, 0) << "1: refused, " << pt::test::OutOfCpuTime << ": ran out of processor time";
}

TEST_F(SourceListDropTest, FilesOpenTheAddIconsSheetForASet)
{
    PTCollection* set = makeSet("Set");
    PTGroup* group = makeGroup("G");
    saveAndWait();
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(pt::test::themeIcon()), QUrl::fromLocalFile("/tmp/notes.txt")});
    // A group does not accept files.
    EXPECT_FALSE(canDrop(data.get(), -1, indexOf(group)));
    ASSERT_TRUE(drop(data.get(), -1, indexOf(set)));
    // Dropping files on a set opens one add-icons sheet for that set, carrying only the first URL;
    // `notes.txt` is not passed on.
    EXPECT_EQ(transfer->sheets, 1);
    EXPECT_EQ(transfer->sheetTarget, set);
    EXPECT_EQ(transfer->sheetURLs, QList<QUrl>{QUrl::fromLocalFile(pt::test::themeIcon())});
}

// The store file: identity, URIs, keys, metadata, journal modes and files that are not stores.
#include "StoreTestSupport.h"

#include "ScratchMount.h"
#include "platform/store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using namespace pt::store;
using pt::test::makeObject;
using pt::test::TestStore;

// Two items are saved and one is deleted before a reopen. Afterwards the survivor's URI must
// resolve to the same row under the same store UUID, and the deleted one's URI must neither load
// an object nor be handed out again.
TEST(StoreFileTest, UrisStayStableAcrossReopenAndKeysAreNeverReused)
{
    TestStore store;
    QString uri;
    QString deletedUri;
    {
        auto context = store.worker();
        auto* kept = makeObject(*context, "PTItem", "kept");
        auto* dropped = makeObject(*context, "PTItem", "dropped");
        ASSERT_TRUE(context->save());
        uri = kept->objectID().uriString();
        deletedUri = dropped->objectID().uriString();
        // A permanent URI is made of the scheme, the store UUID, the entity name and "p" followed
        // by the key; only the part up to that "p" is checked.
        EXPECT_TRUE(uri.startsWith("x-ptstore://" + store.coordinator()->storeUuid() + "/PTItem/p"));
        context->deleteObject(dropped);
        // The deletion is saved before the reopen, so the key handed out next has to allow for a
        // row that is no longer there.
        ASSERT_TRUE(context->save());
    }
    const QString storeUuid = store.coordinator()->storeUuid();
    // The reopened coordinator is a new one, so the UUID and the IDs must come from what the file
    // holds.
    store.reopen();
    EXPECT_EQ(store.coordinator()->storeUuid(), storeUuid);
    auto context = store.worker();
    const auto id = store.coordinator()->objectIDForUri(uri);
    ASSERT_TRUE(id);
    ASSERT_TRUE(context->existingObjectWithID(*id));
    EXPECT_EQ(context->existingObjectWithID(*id)->value("name").toString(), "kept");
    // Two lookups of one ID give the same pointer: the context keeps a single object per ID.
    EXPECT_EQ(context->objectWithID(*id), context->objectWithID(*id));

    // The deleted object's key was the highest; a new object must not take it.
    const auto deletedId = store.coordinator()->objectIDForUri(deletedUri);
    ASSERT_TRUE(deletedId);
    // The deleted row's URI still parses into an ID; only loading that ID through the context
    // gives nullptr.
    EXPECT_EQ(context->existingObjectWithID(*deletedId), nullptr);
    auto* fresh = makeObject(*context, "PTItem", "fresh");
    ASSERT_TRUE(context->save());
    // If kept had key 1 and dropped had key 2, fresh must get 3 or more, even though 2 is free
    // again.
    EXPECT_GT(fresh->objectID().primaryKey(), deletedId->primaryKey());
    EXPECT_NE(fresh->objectID().uriString(), deletedUri);
}

// Each URI on the list must fail to resolve: another store's UUID, empty text, text that is no
// URI, a missing UUID, an unknown entity, key zero, a negative key, characters after the digits, a
// key too large for 64 bits, an extra path segment and the wrong scheme.
TEST(StoreFileTest, UrisOfOtherStoresAndMalformedUrisDoNotResolve)
{
    TestStore store;
    TestStore other;
    auto context = other.worker();
    auto* foreign = makeObject(*context, "PTItem", "foreign");
    ASSERT_TRUE(context->save());
    const QString uuid = store.coordinator()->storeUuid();
    const QStringList bad{
        foreign->objectID().uriString(),
        "",
        "not a uri",
        "x-ptstore:///PTItem/tA1B2",
        "x-ptstore://" + uuid + "/PTNothing/p1",
        "x-ptstore://" + uuid + "/PTItem/p0",
        "x-ptstore://" + uuid + "/PTItem/p-4",
        "x-ptstore://" + uuid + "/PTItem/p1x",
        "x-ptstore://" + uuid + "/PTItem/p99999999999999999999999",
        "x-ptstore://" + uuid + "/PTItem/p1/extra",
        "http://" + uuid + "/PTItem/p1",
    };
    for (const QString& uri : bad)
        EXPECT_FALSE(store.coordinator()->objectIDForUri(uri)) << uri.toStdString();
    // The store UUID compares without regard to case.
    const auto good = store.coordinator()->objectIDForUri("x-ptstore://" + uuid.toLower() + "/PTItem/p7");
    // Key 7 resolves although no row was made with it, so resolving checks only the URI and never
    // looks for the row.
    ASSERT_TRUE(good);
    EXPECT_EQ(good->primaryKey(), 7);
    // uriPath is the URI without its scheme and UUID.
    EXPECT_EQ(good->uriPath(), "/PTItem/p7");
    // A foreign ID is never resolved into an object, even when a row with its key exists here.
    auto local = store.worker();
    EXPECT_EQ(local->objectWithID(foreign->objectID()), nullptr);
}

// compareUriPath must order every pair as a comparison of their uriPath texts does, so keys order
// as text: "/PTItem/p10" comes before "/PTItem/p9" because '1' sorts before '9'.
TEST(StoreFileTest, UriPathsCompareAsTheirTextsDo)
{
    TestStore store;
    const ObjectModel& model = store.coordinator()->model();
    const QString uuid = store.coordinator()->storeUuid();
    // A default ObjectID is included, so the empty case is compared with every other ID as well.
    QVector<ObjectID> ids{ObjectID()};
    // These keys cross digit counts (9 to 10, 99 to 100) and pass 32 bits (123456789012), where a
    // numeric order would differ from the text order.
    for (qint64 key : std::initializer_list<qint64>{1, 2, 9, 10, 11, 99, 100, 1000, 123456789012})
        for (const char* entity : {"PTItem", "PTCollection", "PTGroup"})
            ids << ObjectID::permanent(model.entity(entity), key, uuid);
    // Past 255 the counter of temporary IDs fills a second byte.
    for (int n = 0; n < 300; ++n)
        ids << ObjectID::temporary(model.entity(n % 2 ? "PTItem" : "PTCollection"));
    // Only the sign is compared, since a comparison need only return a negative, zero or positive
    // value.
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    // With 1 + 27 + 300 = 328 IDs, this checks 328 × 328 = 107,584 ordered pairs, each ID against
    // itself included.
    for (const ObjectID& a : ids)
        for (const ObjectID& b : ids)
            ASSERT_EQ(sign(a.compareUriPath(b)), sign(a.uriPath().compare(b.uriPath())))
                << a.uriPath().toStdString() << " " << b.uriPath().toStdString();
}

TEST(StoreFileTest, MetadataReadsWithoutOpeningAndDecidesCompatibility)
{
    TestStore store;
    auto metadata = StoreCoordinator::metadataForStore(store.path());
    ASSERT_TRUE(metadata) << metadata.error().toString().toStdString();
    EXPECT_EQ(metadata->storeUuid, store.coordinator()->storeUuid());
    EXPECT_EQ(metadata->modelName, "Pictern8");
    EXPECT_EQ(metadata->version, 8);
    EXPECT_TRUE(StoreCoordinator::isCompatible(*metadata, *PTModel::current()));
    EXPECT_FALSE(StoreCoordinator::isCompatible(*metadata, *PTModel::version6()));
    // The store runs in write-ahead log mode, which makes the -wal and -shm side files that the
    // read-only medium case copies.
    EXPECT_EQ(store.coordinator()->journalMode(), "wal");

    QTemporaryDir dir;
    const QString oldPath = dir.filePath("old.db");
    {
        // The block closes the version 6 store before the current model opens the same file.
        auto old = StoreCoordinator::open(oldPath, PTModel::version6());
        ASSERT_TRUE(old);
    }
    // Opening with the current model fails with StoreIncompatible, and the file still reports its
    // old model name afterwards.
    auto refused = StoreCoordinator::open(oldPath, PTModel::current());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, StoreIncompatible);
    EXPECT_EQ(StoreCoordinator::metadataForStore(oldPath)->modelName, "Pictern6");
    EXPECT_FALSE(StoreCoordinator::metadataForStore(dir.filePath("missing.db")));
}

TEST(StoreFileTest, FilesThatAreNotStoresAreRefusedUntouched)
{
    QTemporaryDir dir;
    // Short files too: SQLite would take one shorter than its header for a new database and write over it.
    for (const QByteArray& content : {QByteArray(4096, 'x'), QByteArray("x"), QByteArray(99, '\0')}) {
        const QString garbage = dir.filePath(QStringLiteral("garbage-%1.db").arg(content.size()));
        {
            QFile file(garbage);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // Besides the refusal, the bytes are read back and the -wal file must be absent, so a
        // refused open may neither rewrite the file nor start a log beside it.
        EXPECT_FALSE(StoreCoordinator::open(garbage, PTModel::current())) << content.size();
        EXPECT_FALSE(StoreCoordinator::metadataForStore(garbage));
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
        EXPECT_FALSE(QFileInfo::exists(garbage + "-wal"));
    }

    // A real SQLite database without the store's tables is refused with its own code,
    // StoreNotAStore, while the garbage files only need to fail.
    const QString foreign = dir.filePath("foreign.db");
    pt::test::queryStore(foreign, "CREATE TABLE t(x INTEGER)");
    auto refused = StoreCoordinator::open(foreign, PTModel::current());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, StoreNotAStore);
}

// Four forked children create and open the same 100 new store files in the same order. Every child
// must exit with 0, and the parent must then open every file.
TEST(StoreFileTest, ProcessesCreatingOneStoreAtOnceAllOpenTheSameStore)
{
    QTemporaryDir dir;
    const int stores = 100;
    const auto pathOf = [&](int n) { return dir.filePath(QStringLiteral("Rorev-%1.db").arg(n)); };
    // The children wait on the pipe, so that they all start when it closes; then each creates the same stores
    // in the same order, racing the others at every one.
    int gate[2];
    // Each child blocks reading the gate until the parent has closed both ends; read then returns
    // at end of file, which releases all the children at once.
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child closes its own copy of the write end; otherwise that open end would keep
            // its read from ever reaching end of file.
            close(gate[1]);
            char byte;
            (void)!read(gate[0], &byte, 1);
            for (int n = 0; n < stores; ++n) {
                auto coordinator = StoreCoordinator::open(pathOf(n), PTModel::current());
                if (!coordinator) {
                    fprintf(stderr, "%s\n", qPrintable(coordinator.error().toString()));
                    // _exit ends the child without running exit handlers it inherited from the
                    // parent through fork.
                    _exit(1);
                }
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    for (const pid_t pid : children) {
        int status = 0;
        // waitpid reaps each child; a crash or a nonzero exit fails the expectation.
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Every file must open afterwards, so no race may leave behind a store that cannot be opened.
    for (int n = 0; n < stores; ++n) {
        auto opened = StoreCoordinator::open(pathOf(n), PTModel::current());
        ASSERT_TRUE(opened) << opened.error().toString().toStdString();
    }
}

// A store copied onto a read-only medium while its log was open (a library copied from a running Pictern) opens
// there and reads all that was saved, whichever of the log's side files came with it; a copy without the log reads
// what the store file itself holds.
TEST(StoreFileTest, AStoreOnAReadOnlyMediumReadsWhateverSideFilesCameWithIt)
{
    // One item is saved before the reopen and one after, so each case shows which copied side
    // files make the second one readable.
    TestStore store;
    {
        auto context = store.worker();
        makeObject(*context, "PTItem", "in the file");
        ASSERT_TRUE(context->save());
    }
    // Closing writes the log into the store file; what is saved after stays in the log.
    store.reopen();
    {
        auto context = store.worker();
        makeObject(*context, "PTItem", "in the log");
        ASSERT_TRUE(context->save());
    }
    // Both side files must exist before copying, or the cases would not copy what they claim to.
    ASSERT_TRUE(QFileInfo::exists(store.path() + "-wal") && QFileInfo::exists(store.path() + "-shm"));

    struct Case {
        const char* name;
        QStringList sideFiles;
        QStringList read;
    };
    // Without the -wal file only the first item is read, whatever -shm holds; the -wal file alone
    // is enough to read both.
    const Case cases[] = {
        {"log and shared memory", {"-wal", "-shm"}, {"in the file", "in the log"}},
        {"log without shared memory", {"-wal"}, {"in the file", "in the log"}},
        {"shared memory without log", {"-shm"}, {"in the file"}},
        {"the store file alone", {}, {"in the file"}},
    };
    QTemporaryDir media;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case copies into a folder of its own, because the whole folder is mounted read-only
        // once the copies are in place.
        const QString folder = media.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString copy = QDir(folder).filePath("Rorev.db");
        ASSERT_TRUE(QFile::copy(store.path(), copy));
        for (const QString& side : c.sideFiles)
            ASSERT_TRUE(QFile::copy(store.path() + side, copy + side));
        const pt::test::ScratchMount mount = pt::test::ScratchMount::readOnly(folder);
        // Where the mount cannot be made, the case is skipped rather than failed.
        if (!mount.ok())
            GTEST_SKIP() << mount.error().toStdString();
        auto opened = StoreCoordinator::open(copy, PTModel::current());
        ASSERT_TRUE(opened) << opened.error().toString().toStdString();
        // The store turns read-only by itself: open is given only the path and the model.
        EXPECT_TRUE((*opened)->isReadOnly());
        ObjectContext context(ObjectContext::Kind::Confinement, *opened);
        EXPECT_EQ(pt::test::fetchNames(context, "PTItem", "TRUEPREDICATE"), c.read);
    }
}

/*
 * Exercises the archive reader and writer end to end against the system zip, unzip and diff tools:
 * extraction matches the unzip tool, odd names and encodings come out as plain UTF-8 paths, nested
 * archives unpack in place, failures carry their codes, zip64 and encrypted entries are read
 * whole, and delegates can skip or stop work. Each test builds archives in its own temporary
 * folder, either by running zip on files it writes or with the fixture's craftZip helpers. It then
 * unpacks with SSZipArchive and compares the output tree, file contents, callback order or error
 * code. Writing is checked the other way round, by reading SSZipArchive's own archives back with
 * the unzip tool.
 */
#include "foundation/SSZipArchive.h"
#include "foundation/SSZipArchiveDelegate.h"
#include "foundation/ZipEntryReader.h"
#include "foundation/ZipExtractor.h"

#include "TestSupport.h"
#include "FileFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <minizip/unzip.h>

#include <sys/stat.h>

using namespace fixtures;

namespace {

// Fixture giving each test a fresh temporary folder and a builder for a zipped sample tree.
struct ZipArchiveTest : ::testing::Test {
    QTemporaryDir temp;
    QString at(const QString& relative) const { return temp.filePath(relative); }

    // A source tree with nested folders, an empty folder, a hidden file and a binary file, zipped by `zip`.
    QString makeTreeZip()
    {
        writeFile(at("src/icons/a.svg"), "<svg/>");
        writeFile(at("src/icons/sub/deeper/b.svg"), "<svg><g/></svg>");
        writeFile(at("src/.hidden"), "h");
        writeFile(at("src/README"), QByteArray(100000, 'r'));
        QByteArray binary;
        // Varied bytes, so that this entry is not a single repeated value.
        for (int i = 0; i < 70000; ++i)
            binary.append(char(i * 7919 % 251));
        writeFile(at("src/icons/big.bin"), binary);
        QDir().mkpath(at("src/empty"));
        // Zipping . from inside src keeps the entry names relative, so the extracted tree has no
        // src prefix.
        run(at("src"), {"zip", "-q", "-r", at("tree.zip"), "."});
        return at("tree.zip");
    }
};

} // namespace

TEST_F(ZipArchiveTest, BenignArchiveExtractsLikeTheUnzipTool)
{
    const QString archive = makeTreeZip();
    // The unzip tool's output serves as the reference tree.
    run(temp.path(), {"unzip", "-q", archive, "-d", at("reference")});

    std::vector<qint64> numbers;
    qint64 reportedTotal = 0;
    QString completedPath;
    bool completedOk = false;
    // The progress callback gets each entry's number and the total; the completion callback gets
    // the archive path, the outcome and the error, which is null on success.
    const bool ok = SSZipArchive::unzipFileAtPath(
        archive, at("ours"),
        [&](const QString&, const SSZipEntryInfo&, qint64 number, qint64 total) {
            numbers.push_back(number);
            reportedTotal = total;
        },
        [&](const QString& path, bool succeeded, const pt::Error& error) {
            completedPath = path;
            completedOk = succeeded;
            EXPECT_TRUE(error.isNull());
        });
    ASSERT_TRUE(ok);
    EXPECT_TRUE(completedOk);
    EXPECT_EQ(completedPath, archive);
    EXPECT_EQ(treeOf(at("ours")), treeOf(at("reference")));
    // --no-dereference compares links as links rather than the files they point to.
    run(temp.path(), {"diff", "-r", "--no-dereference", at("reference"), at("ours")});
    ASSERT_FALSE(numbers.empty());
    // Numbers start at 1 and rise by one per entry, and the last equals the reported total.
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], qint64(i + 1));
    EXPECT_EQ(numbers.back(), reportedTotal);

    // Entry dates come along, to the two seconds that MS-DOS dates resolve.
    EXPECT_LE(std::abs(QFileInfo(at("ours/icons/a.svg")).lastModified().secsTo(QFileInfo(at("src/icons/a.svg")).lastModified())),
              2);
}

TEST_F(ZipArchiveTest, NamesSeparatorsAndEncodings)
{
    // "图标" in GB 18030, as old archivers on Chinese-language systems store it.
    const QByteArray gbName = QByteArray("\xcd\xbc\xb1\xea") + ".svg";
    // The expected tree shows that a backslash is taken as a folder separator and a leading ./ is
    // dropped, while the GB 18030 and UTF-8 names both end up as UTF-8 file names.
    craftZip(at("names.zip"), {{"a\\b.txt", "backslash"},
                               {"c/d.txt", "slash"},
                               {gbName, "gb"},
                               {"\xe5\x9b\xbe.svg", "utf8"},
                               {"./e.txt", "dot"}});
    ASSERT_TRUE(SSZipArchive::unzipFileAtPath(at("names.zip"), at("out")));
    EXPECT_EQ(treeOf(at("out")),
              (QStringList{"a", "a/b.txt", "c", "c/d.txt", "e.txt", u"图.svg"_qs, u"图标.svg"_qs}));

    // The `zip` tool stores a GB 18030 name from disk as its raw bytes.
    QDir().mkpath(at("gbsrc"));
    // The name is joined to the encoded folder path as raw bytes, with no QString conversion, and
    // made a folder so that zip stores it as it stands.
    ASSERT_EQ(::mkdir((QFile::encodeName(at("gbsrc/")) + gbName).constData(), 0755), 0);
    run(at("gbsrc"), {"zip", "-q", "-r", at("gb.zip"), "."});
    ASSERT_TRUE(SSZipArchive::unzipFileAtPath(at("gb.zip"), at("gbout")));
    EXPECT_EQ(treeOf(at("gbout")), QStringList{u"图标.svg"_qs});
}

TEST_F(ZipArchiveTest, NestedArchivesUnpackTwoLevelsDeep)
{
    // Four levels built from the inside out: l1 holds inner/l2.zip, which holds l3.zip, which
    // holds l4.zip.
    craftZip(at("l4.zip"), {{"deepest.txt", "4"}});
    QFile l4(at("l4.zip"));
    ASSERT_TRUE(l4.open(QIODevice::ReadOnly));
    craftZip(at("l3.zip"), {{"three.txt", "3"}, {"l4.zip", l4.readAll()}});
    QFile l3(at("l3.zip"));
    ASSERT_TRUE(l3.open(QIODevice::ReadOnly));
    craftZip(at("l2.zip"), {{"two.txt", "2"}, {"l3.zip", l3.readAll()}});
    QFile l2(at("l2.zip"));
    ASSERT_TRUE(l2.open(QIODevice::ReadOnly));
    craftZip(at("l1.zip"), {{"one.txt", "1"}, {"inner/l2.zip", l2.readAll()}});

    ASSERT_TRUE(SSZipArchive::unzipFileAtPath(at("l1.zip"), at("out")));
    // l2 and l3 both unpack into inner, where l2 was, and their archive files are removed; l4, one
    // level further down, stays packed.
    EXPECT_EQ(treeOf(at("out")), (QStringList{"inner", "inner/l4.zip", "inner/three.txt", "inner/two.txt", "one.txt"}))
        << "two levels unpack into the folder that held them and are removed; the third stays packed";
}

// A nested archive may hold an entry under its own name; that entry must not be taken for the archive and
// deleted with it.
TEST_F(ZipArchiveTest, NestedArchiveEntryNamedLikeItsArchiveSurvives)
{
    // The inner entry named same.zip is plain text, so after its archive is unpacked and removed
    // it has to remain as a file in the archive's place.
    craftZip(at("same.zip"), {{"same.zip", "not an archive, but an entry of its own"}, {"beside.txt", "b"}});
    QFile same(at("same.zip"));
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    craftZip(at("leaf.zip"), {{"leaf.txt", "l"}});
    QFile leaf(at("leaf.zip"));
    ASSERT_TRUE(leaf.open(QIODevice::ReadOnly));
    // twice.zip holds a real archive of the same name, which unpacks in its turn and leaves
    // leaf.txt with no twice.zip beside it.
    craftZip(at("twice.zip"), {{"twice.zip", leaf.readAll()}});
    QFile twice(at("twice.zip"));
    ASSERT_TRUE(twice.open(QIODevice::ReadOnly));
    craftZip(at("outer.zip"), {{"icons/same.zip", same.readAll()}, {"icons/twice.zip", twice.readAll()}});

    pt::Error error;
    ASSERT_TRUE(SSZipArchive::unzipFileAtPath(at("outer.zip"), at("out"), SSZipArchive::UnzipOptions(), &error))
        << error.toString().toStdString();
    EXPECT_EQ(treeOf(at("out")), (QStringList{"icons", "icons/beside.txt", "icons/leaf.txt", "icons/same.zip"}))
        << "an inner archive of the same name unpacks in turn; nothing else is left beside the entries";
    QFile kept(at("out/icons/same.zip"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "not an archive, but an entry of its own");

    // Contents that cannot join the folder (a folder where a file is) leave the archive packed and nothing of it.
    craftZip(at("clash.zip"), {{"ok.txt", "o"}, {"taken/inner.svg", "<svg/>"}});
    QFile clash(at("clash.zip"));
    ASSERT_TRUE(clash.open(QIODevice::ReadOnly));
    // The outer file named taken blocks the folder that clash.zip would need, so clash.zip stays
    // packed and not even its ok.txt is written.
    craftZip(at("outer2.zip"), {{"taken", "a file"}, {"clash.zip", clash.readAll()}});
    ASSERT_TRUE(SSZipArchive::unzipFileAtPath(at("outer2.zip"), at("out2")));
    EXPECT_EQ(treeOf(at("out2")), (QStringList{"clash.zip", "taken"}));
}

TEST_F(ZipArchiveTest, FailuresCarryTheirCodes)
{
    // Each case pairs bytes that cannot be unpacked with the code and the English message they
    // must produce.
    const struct {
        const char* name;
        QByteArray bytes;
        int code;
        const char* text;
    } cases[] = {
        {"not-a-zip", "this is plain text, not an archive", SSZipArchive::ErrorFailedOpenZipFile, "failed to open zip file"},
        {"empty-archive", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'), SSZipArchive::ErrorFailedOpenFileInZip,
         "failed to open first file in zip file"},
    };
    for (const auto& c : cases) {
        writeFile(at(c.name), c.bytes);
        pt::Error error;
        // Seeded with a non-empty value, so the check below proves that the completion callback
        // ran and passed an empty path on failure.
        QString completedPath = "unset";
        const bool ok = SSZipArchive::unzipFileAtPath(at(c.name), at("out"), SSZipArchive::UnzipOptions(), &error, {},
                                                      [&](const QString& path, bool succeeded, const pt::Error&) {
                                                          completedPath = path;
                                                          EXPECT_FALSE(succeeded);
                                                      });
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(error.domain, SSZipArchive::ErrorDomain);
        EXPECT_EQ(error.code, c.code) << c.name;
        EXPECT_EQ(error.localizedDescription(), QString::fromLatin1(c.text));
        EXPECT_TRUE(completedPath.isEmpty()) << c.name;
    }

    // A flipped byte inside the compressed data of the only entry.
    QByteArray content;
    for (int i = 0; i < 20000; ++i)
        content.append(char('a' + i % 26 + (i % 7)));
    craftZip(at("good.zip"), {{"data.txt", content}});
    QFile good(at("good.zip"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray flipped = good.readAll();
    // Flipping one low bit may break the deflate stream or only fail the CRC, so both codes are
    // accepted below.
    flipped[100] = char(flipped.at(100) ^ 0x01);
    writeFile(at("flipped.zip"), flipped);
    pt::Error error;
    EXPECT_FALSE(SSZipArchive::unzipFileAtPath(at("flipped.zip"), at("flip-out"), SSZipArchive::UnzipOptions(), &error));
    EXPECT_EQ(error.domain, SSZipArchive::ErrorDomain);
    EXPECT_TRUE(error.code == SSZipArchive::ErrorFileInfoNotLoadable || error.code == SSZipArchive::ErrorFileContentNotReadable)
        << error.toString().toStdString();
    EXPECT_FALSE(QFile::exists(at("flip-out/data.txt"))) << "no partial file is left behind";
}

// Archives that keep sizes and offsets in zip64 fields: tools write them for entries of 4 GiB and more, and some
// for any entry. A small one takes the reading path of an entry of several GiB, which must neither stop short nor
// read past its data.
TEST_F(ZipArchiveTest, Zip64EntriesUnpackWhole)
{
    QByteArray binary;
    for (int i = 0; i < 150000; ++i)
        binary.append(char(i * 7919 % 251));
    const std::vector<Entry> entries = {{"icons/a.svg", "<svg/>"}, {"big.bin", binary}, {"empty.txt", ""}};
    // Each fixture is made once stored and once deflated, since the two take different reading
    // paths.
    for (const bool deflated : {false, true}) {
        SCOPED_TRACE(deflated ? "deflated" : "stored");
        const QString archive = at(deflated ? "deflated64.zip" : "stored64.zip");
        craftZip64(archive, entries, deflated);
        run(temp.path(), {"unzip", "-tq", archive}); // the fixture is an archive as the unzip tool knows them
        const QString out = at(deflated ? "deflated-out" : "stored-out");
        pt::Error error;
        ASSERT_TRUE(SSZipArchive::unzipFileAtPath(archive, out, SSZipArchive::UnzipOptions(), &error))
            << error.toString().toStdString();
        // Every entry, the empty one included, must come back byte for byte.
        for (const Entry& entry : entries) {
            QFile file(out + '/' + QString::fromUtf8(entry.name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.name.constData();
            EXPECT_EQ(file.readAll(), entry.data) << entry.name.constData();
        }
    }

    // The unzip tool forced to zip64 records: every entry's size counts as it is, not as 4 GiB.
    const QString tree = makeTreeZip();
    // -fz forces zip64 records for every entry; the result is compared with the unzip tool's
    // extraction of the ordinary tree.zip built from the same source.
    run(at("src"), {"zip", "-q", "-r", "-fz", at("tree64.zip"), "."});
    run(temp.path(), {"unzip", "-q", tree, "-d", at("reference")});
    pt::Error error;
    ASSERT_TRUE(SSZipArchive::unzipFileAtPath(at("tree64.zip"), at("tree64"), SSZipArchive::UnzipOptions(), &error))
        << error.toString().toStdString();
    run(temp.path(), {"diff", "-r", "--no-dereference", at("reference"), at("tree64")});

    // A zip64 entry's damage is found as any other's, and leaves no file.
    craftZip64(at("damaged64.zip"), {{"data.bin", binary}}, false);
    QFile damaged(at("damaged64.zip"));
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // Offset 5000 falls inside the stored data of the only entry, so the overwritten byte changes
    // its content, and the CRC check reports it.
    ASSERT_TRUE(damaged.seek(5000));
    damaged.write("x");
    damaged.close();
    EXPECT_FALSE(SSZipArchive::unzipFileAtPath(at("damaged64.zip"), at("damaged-out"), SSZipArchive::UnzipOptions(), &error));
    EXPECT_EQ(error.code, SSZipArchive::ErrorFileInfoNotLoadable) << error.toString().toStdString();
    EXPECT_FALSE(QFile::exists(at("damaged-out/data.bin")));
}

TEST_F(ZipArchiveTest, OverwriteOffSkipsExistingFilesAndTheirNumbers)
{
    craftZip(at("three.zip"), {{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}});
    writeFile(at("out/b.txt"), "old b");
    SSZipArchive::UnzipOptions options;
    // With overwrite off, an entry whose file already exists is skipped.
    options.overwrite = false;
    std::vector<QString> names;
    std::vector<qint64> numbers;
    ASSERT_TRUE(SSZipArchive::unzipFileAtPath(at("three.zip"), at("out"), options, nullptr,
                                              [&](const QString& name, const SSZipEntryInfo&, qint64 number, qint64 total) {
                                                  names.push_back(name);
                                                  numbers.push_back(number);
                                                  EXPECT_EQ(total, 3);
                                              }));
    EXPECT_EQ(names, (std::vector<QString>{"a.txt", "c.txt"}));
    // Skipped entries take no number, so a and c are numbered 1 and 2 while the total stays 3.
    EXPECT_EQ(numbers, (std::vector<qint64>{1, 2}));
    QFile b(at("out/b.txt"));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), QByteArray("old b"));

    // Default options overwrite the existing b.txt.
    ASSERT_TRUE(SSZipArchive::unzipFileAtPath(at("three.zip"), at("out")));
    QFile replaced(at("out/b.txt"));
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), QByteArray("new b"));
}

TEST_F(ZipArchiveTest, DelegateCanStopTheUnzip)
{
    struct Stopper : SSZipArchiveDelegate {
        std::vector<qint64> asked;
        int finalEvents = 0;
        bool zipArchiveShouldUnzipFileAtIndex(qint64 index, qint64, const QString&, const SSZipEntryInfo&) override
        {
            asked.push_back(index);
            // Allows index 0 only, so the stop comes at the second entry.
            return index < 1;
        }
        void zipArchiveProgressEvent(quint64 loaded, quint64 total) override
        {
            if (loaded == total)
                ++finalEvents;
        }
    } delegate;
    craftZip(at("three.zip"), {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
    SSZipArchive::UnzipOptions options;
    options.delegate = &delegate;
    pt::Error error;
    EXPECT_FALSE(SSZipArchive::unzipFileAtPath(at("three.zip"), at("out"), options, &error));
    // A stop is not an error: the call returns false but leaves the error null.
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(delegate.asked, (std::vector<qint64>{0, 1}));
    // No progress event reports completion when the unzip was stopped.
    EXPECT_EQ(delegate.finalEvents, 0);
    EXPECT_EQ(treeOf(at("out")), QStringList{"a.txt"});
}

// A stop asked for inside a nested archive ends the nested unzip and the outer one: nothing after it is written.
TEST_F(ZipArchiveTest, DelegateCanStopInsideANestedArchive)
{
    struct StopInside : SSZipArchiveDelegate {
        QStringList asked;
        bool stopped = false;
        bool zipArchiveShouldUnzipFileAtIndex(qint64 index, qint64, const QString& archive,
                                              const SSZipEntryInfo&) override
        {
            asked << QFileInfo(archive).fileName() + QLatin1Char(':') + QString::number(index);
            // Once set, stopped stays true, so every later question is answered no as well.
            stopped = stopped || (archive.endsWith(QLatin1String("inner.zip")) && index == 1);
            return !stopped;
        }
    } delegate;
    craftZip(at("inner.zip"), {{"x.txt", "x"}, {"y.txt", "y"}, {"z.txt", "z"}});
    QFile inner(at("inner.zip"));
    ASSERT_TRUE(inner.open(QIODevice::ReadOnly));
    craftZip(at("outer.zip"), {{"a.txt", "a"}, {"inner.zip", inner.readAll()}, {"b.txt", "b"}});
    SSZipArchive::UnzipOptions options;
    options.delegate = &delegate;
    pt::Error error;
    EXPECT_FALSE(SSZipArchive::unzipFileAtPath(at("outer.zip"), at("out"), options, &error));
    EXPECT_TRUE(error.isNull());
    // The outer archive's third entry is never asked about, so the stop inside the nested archive
    // ends the outer unzip too.
    EXPECT_EQ(delegate.asked, (QStringList{"outer.zip:0", "outer.zip:1", "inner.zip:0", "inner.zip:1"}));
    // inner.zip stays packed, and none of its entries appear in the tree, not even x.txt, which
    // the delegate had allowed.
    EXPECT_EQ(treeOf(at("out")), (QStringList{"a.txt", "inner.zip"}));
}

TEST_F(ZipArchiveTest, BackgroundUnzipReportsOnTheMainQueue)
{
    const QString archive = makeTreeZip();
    bool done = false;
    bool succeeded = false;
    qint64 lastNumber = 0;
    qint64 lastTotal = -1;
    QThread* const mainThread = QThread::currentThread();
    // The work runs on another thread, but both callbacks must arrive on the thread that made this
    // call.
    SSZipArchive::unzipFileAtPathInBackground(
        archive, at("bg"), SSZipArchive::UnzipOptions(),
        [&](const QString&, const SSZipEntryInfo&, qint64 number, qint64 total) {
            EXPECT_EQ(QThread::currentThread(), mainThread);
            lastNumber = number;
            lastTotal = total;
        },
        [&](const QString&, bool ok, const pt::Error&) {
            EXPECT_EQ(QThread::currentThread(), mainThread);
            succeeded = ok;
            done = true;
        });
    // Spins the main queue until the completion callback sets done, which lets the queued
    // callbacks run.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(lastNumber, lastTotal) << "the last entry is always reported";
}

TEST_F(ZipArchiveTest, EncryptedEntriesOpenOnlyWithTheirPassword)
{
    QByteArray secret;
    for (int i = 0; i < 50000; ++i)
        secret.append(char('a' + i * 31 % 26));
    writeFile(at("src/secret.txt"), secret);
    writeFile(at("src/plain.txt"), "plain");
    // Deflated and stored, with the sizes before the data and (written to a pipe) after it, where the password
    // check byte comes from the time instead of the CRC.
    run(at("src"), {"zip", "-q", "-P", "pw", at("locked.zip"), "plain.txt", "secret.txt"});
    run(at("src"), {"zip", "-q", "-0", "-P", "pw", at("stored.zip"), "secret.txt"});
    // Writing to - sends the archive to standard output, which the shell redirects into the file.
    run(at("src"), {"sh", "-c", "zip -q -P pw - secret.txt > " + at("piped.zip")});

    for (const char* name : {"locked.zip", "stored.zip", "piped.zip"}) {
        const QString archive = at(name);
        // Each variant reports protection, accepts pw, and rejects another password without
        // setting an error.
        EXPECT_TRUE(SSZipArchive::isFilePasswordProtectedAtPath(archive)) << name;
        EXPECT_TRUE(SSZipArchive::isPasswordValidForArchiveAtPath(archive, "pw")) << name;
        pt::Error error;
        EXPECT_FALSE(SSZipArchive::isPasswordValidForArchiveAtPath(archive, "wrong", &error)) << name;
        EXPECT_TRUE(error.isNull()) << "a wrong password is an answer, not an error";

        SSZipArchive::UnzipOptions options;
        options.password = "pw";
        const QString out = at(QStringLiteral("open-%1").arg(name));
        ASSERT_TRUE(SSZipArchive::unzipFileAtPath(archive, out, options, &error)) << name << error.toString().toStdString();
        QFile file(out + "/secret.txt");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), secret) << name;

        // With no password the entry cannot be opened at all, and the error says so.
        options.password.clear();
        EXPECT_FALSE(SSZipArchive::unzipFileAtPath(archive, at("refused"), options, &error)) << name;
        EXPECT_EQ(error.code, SSZipArchive::ErrorFailedOpenFileInZip);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("failed to open file in zip file"));
        // A wrong password is refused by the header check, or (one time in 256, the header being random) by
        // the content failing to inflate or its CRC; either way nothing of it stays.
        options.password = "wrong";
        EXPECT_FALSE(SSZipArchive::unzipFileAtPath(archive, at("refused"), options, &error)) << name;
        EXPECT_TRUE(error.code == SSZipArchive::ErrorFailedOpenFileInZip || error.code == SSZipArchive::ErrorFileInfoNotLoadable
                    || error.code == SSZipArchive::ErrorFileContentNotReadable);
        EXPECT_FALSE(QFile::exists(at("refused/secret.txt")));
    }
    // An archive without encryption is not protected and accepts any password; a missing file is
    // not protected but fails the password check with an open error.
    EXPECT_FALSE(SSZipArchive::isFilePasswordProtectedAtPath(makeTreeZip()));
    EXPECT_TRUE(SSZipArchive::isPasswordValidForArchiveAtPath(at("tree.zip"), "anything"));
    EXPECT_FALSE(SSZipArchive::isFilePasswordProtectedAtPath(at("missing.zip")));
    pt::Error error;
    EXPECT_FALSE(SSZipArchive::isPasswordValidForArchiveAtPath(at("missing.zip"), "pw", &error));
    EXPECT_EQ(error.code, SSZipArchive::ErrorFailedOpenZipFile);
}

// One wrong password in 256 passes the header check; the CRC must then catch it, for stored content too.
TEST_F(ZipArchiveTest, WrongPasswordPastTheHeaderCheckIsStillRefused)
{
    writeFile(at("src/secret.txt"), QByteArray(3000, 's'));
    run(at("src"), {"zip", "-q", "-0", "-P", "pw", at("stored.zip"), "secret.txt"});
    QByteArray lucky;
    // The archive is opened directly with minizip so that ZipEntryReader can try passwords against
    // the first entry one at a time.
    unzFile zip = unzOpen64(QFile::encodeName(at("stored.zip")).constData());
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(unzGoToFirstFile(zip), UNZ_OK);
    SSZipEntryInfo info;
    QByteArray name;
    std::optional<Zip64Record> record;
    ASSERT_TRUE(ZipEntryReader::currentEntry(zip, at("stored.zip"), &info, &name, &record));
    // Each candidate passes the header check with odds of 1 in 256, so 5000 tries almost surely
    // find one.
    for (int i = 0; i < 5000 && lucky.isEmpty(); ++i) {
        const QByteArray candidate = "wrong" + QByteArray::number(i);
        // A fresh reader for each candidate, all sharing the handle positioned on the first entry.
        ZipEntryReader reader(zip, at("stored.zip"), info, record, candidate);
        if (reader.open() == ZipEntryReader::OpenResult::Opened)
            lucky = candidate;
    }
    unzClose(zip);
    ASSERT_FALSE(lucky.isEmpty());

    // The lucky password gets past the header, but the content's CRC fails, so it is still
    // reported as invalid.
    EXPECT_FALSE(SSZipArchive::isPasswordValidForArchiveAtPath(at("stored.zip"), lucky));
    SSZipArchive::UnzipOptions options;
    options.password = lucky;
    pt::Error error;
    EXPECT_FALSE(SSZipArchive::unzipFileAtPath(at("stored.zip"), at("out"), options, &error));
    EXPECT_EQ(error.code, SSZipArchive::ErrorFileInfoNotLoadable);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("crc check failed for file"));
    EXPECT_FALSE(QFile::exists(at("out/secret.txt"))) << "the garbage is not left behind";
}

TEST_F(ZipArchiveTest, WrittenArchivesReadBackWithTheUnzipTool)
{
    makeTreeZip();
    std::vector<quint64> done;
    // true keeps the source folder's name as a prefix, so the unzip tool's output lands in
    // roundtrip/src, and no progress count exceeds its total.
    ASSERT_TRUE(SSZipArchive::createZipFileAtPath(at("ours.zip"), at("src"), true, {},
                                                  [&](quint64 count, quint64 all) {
                                                      done.push_back(count);
                                                      EXPECT_LE(count, all);
                                                  }));
    EXPECT_FALSE(done.empty());
    run(temp.path(), {"unzip", "-q", at("ours.zip"), "-d", at("roundtrip")});
    run(temp.path(), {"diff", "-r", at("src"), at("roundtrip/src")});
    EXPECT_TRUE(QFileInfo(at("roundtrip/src/empty")).isDir()) << "an empty folder keeps its entry";

    // An archive written entry by entry: open, add data and a file under new names, then close to
    // finish it.
    SSZipArchive archive(at("data.zip"));
    ASSERT_TRUE(archive.open());
    ASSERT_TRUE(archive.writeData("payload", "folder/data.txt"));
    ASSERT_TRUE(archive.writeFileAtPath(at("src/README"), "renamed"));
    ASSERT_TRUE(archive.close());
    EXPECT_EQ(run(temp.path(), {"unzip", "-p", at("data.zip"), "folder/data.txt"}), QByteArray("payload"));
    // README's 100000 bytes come back under the entry name renamed.
    EXPECT_EQ(run(temp.path(), {"unzip", "-p", at("data.zip"), "renamed"}).size(), 100000);

    // Modes carry over to the unzip tool, which honours them only for entries made on UNIX.
    QFile::setPermissions(at("src/icons/a.svg"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup);
    ASSERT_TRUE(SSZipArchive::createZipFileAtPath(at("modes.zip"), QStringList{at("src/icons/a.svg")}));
    run(temp.path(), {"unzip", "-q", at("modes.zip"), "-d", at("modes")});
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(at("modes/a.svg")).constData(), &status), 0);
    // Owner read, write and execute plus group read make 0740, which the unzip tool restores from
    // our entry.
    EXPECT_EQ(status.st_mode & 0777, 0740u);

    // Encrypted entries open with the password, in the unzip tool and here.
    ASSERT_TRUE(SSZipArchive::createZipFileAtPath(at("locked.zip"), at("src"), false, "pw2"));
    EXPECT_TRUE(SSZipArchive::isFilePasswordProtectedAtPath(at("locked.zip")));
    EXPECT_EQ(run(temp.path(), {"unzip", "-p", "-P", "pw2", at("locked.zip"), "README"}), QByteArray(100000, 'r'));
    EXPECT_TRUE(SSZipArchive::isPasswordValidForArchiveAtPath(at("locked.zip"), "pw2"));
    EXPECT_FALSE(SSZipArchive::isPasswordValidForArchiveAtPath(at("locked.zip"), "pw3"));
    SSZipArchive::UnzipOptions options;
    options.password = "pw2";
    ASSERT_TRUE(SSZipArchive::unzipFileAtPath(at("locked.zip"), at("unlocked"), options));
    run(temp.path(), {"diff", "-r", at("src"), at("unlocked")});
}

TEST(ZipDates, MSDOSDateIsLocalWallClock)
{
    // The packed MS-DOS value is read as local wall-clock time, not as UTC.
    const QDateTime date = ZipExtractor::dateWithMSDOSFormat(0x4A6B8C21);
    EXPECT_EQ(date.date(), QDate(2017, 3, 11));
    EXPECT_EQ(date.time(), QTime(17, 33, 2));
    EXPECT_EQ(date.timeSpec(), Qt::LocalTime);
}

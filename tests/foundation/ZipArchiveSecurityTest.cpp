/*
 * Checks that the archive unpacker refuses content that would write outside its destination or
 * beyond set limits: entry names that climb out or are absolute, symbolic links stored in the
 * archive or already present at the destination, mode bits beyond permissions, and archives whose
 * entries, entry count or expansion exceed the caps in UnzipOptions. Archives are built with the
 * fixture helpers or the zip tool inside a per-test temporary folder. Each refusal comes back as a
 * pt::Error whose domain and code are compared, and the output tree is listed to show that nothing
 * was left behind.
 */
#include "foundation/SSZipArchive.h"
#include "foundation/SSZipArchiveDelegate.h"

#include "FileFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace fixtures;

namespace {

// Fixture giving each test its own temporary folder, which QTemporaryDir removes when the fixture
// is destroyed.
struct ZipSecurityTest : ::testing::Test {
    QTemporaryDir temp;
    QString at(const QString& relative) const { return temp.filePath(relative); }

    // Runs an unzip that has to fail and returns its error so that the caller can compare the
    // domain and code.
    pt::Error unzipExpectingFailure(const QString& archive, const QString& destination,
                                    const SSZipArchive::UnzipOptions& options = {})
    {
        pt::Error error;
        EXPECT_FALSE(SSZipArchive::unzipFileAtPath(archive, destination, options, &error));
        return error;
    }
};

} // namespace

TEST_F(ZipSecurityTest, EscapingNamesRefuseTheWholeArchiveBeforeWriting)
{
    // Forward-slash and backslash climbs, a Unix absolute path and a drive-letter path, each
    // placed after a harmless entry.
    const QByteArray names[] = {"../evil.txt", "a/../../evil.txt", "/tmp/evil-absolute.txt", "..\\evil.txt",
                                "C:\\evil.txt", "ok/../../evil.txt"};
    int index = 0;
    for (const QByteArray& name : names) {
        const QString archive = at(QStringLiteral("attack%1.zip").arg(index));
        // The destination sits one level below box%1, so a name that climbs one level would land
        // in box%1, which is then searched for anything named evil.
        const QString destination = at(QStringLiteral("box%1/dest").arg(index));
        craftZip(archive, {{"first-benign.txt", "fine"}, {name, "evil"}});
        const pt::Error error = unzipExpectingFailure(archive, destination);
        EXPECT_EQ(error.domain, SSZipArchive::ErrorDomain) << name.constData();
        EXPECT_EQ(error.code, SSZipArchive::ErrorUnsafeEntry) << name.constData();
        EXPECT_TRUE(treeOf(at(QStringLiteral("box%1").arg(index))).filter("evil").isEmpty()) << name.constData();
        // The harmless entry comes first, so its absence proves that every name is checked before
        // any file is written.
        EXPECT_FALSE(QFile::exists(destination + "/first-benign.txt")) << "names are checked before writing";
        ++index;
    }
    EXPECT_FALSE(QFile::exists("/tmp/evil-absolute.txt"));
    EXPECT_TRUE(treeOf(temp.path()).filter("evil").isEmpty());
}

// A link entry is not made, and the delegate hears where it would have been, so that it can be listed.
TEST_F(ZipSecurityTest, SymbolicLinkEntriesAreNotCreated)
{
    QDir().mkpath(at("src"));
    writeFile(at("src/real.txt"), "real");
    ASSERT_TRUE(QFile::link("/etc/passwd", at("src/link")));
    // The -y flag stores the link itself rather than the file it points to.
    run(at("src"), {"zip", "-q", "-y", at("links.zip"), "real.txt", "link"});
    struct Links : SSZipArchiveDelegate {
        QStringList refused;
        void zipArchiveRefusedSymbolicLink(const QString& path) override { refused << path; }
    } links;
    SSZipArchive::UnzipOptions options;
    options.delegate = &links;
    ASSERT_TRUE(SSZipArchive::unzipFileAtPath(at("links.zip"), at("out"), options));
    EXPECT_EQ(treeOf(at("out")), QStringList{"real.txt"});
    // The delegate receives the full output path where the link would have been made.
    EXPECT_EQ(links.refused, QStringList{at("out/link")});

    // A link entry followed by a file "through" it stays inside: the name becomes a real folder.
    craftZip(at("chain.zip"), {{"dir", at("outside").toUtf8(), 0120777}, {"dir/planted.txt", "planted"}});
    // The chain archive's first entry has mode 0120777, the Unix symbolic-link file type, with the
    // outside folder as its target, and the second entry tries to write through it.
    QDir().mkpath(at("outside"));
    ASSERT_TRUE(SSZipArchive::unzipFileAtPath(at("chain.zip"), at("out2")));
    EXPECT_TRUE(QFileInfo(at("out2/dir")).isDir());
    EXPECT_FALSE(QFileInfo(at("out2/dir")).isSymLink());
    // Because the link is never made, the planted file lands in a real folder and the outside
    // folder stays empty.
    EXPECT_TRUE(treeOf(at("outside")).isEmpty());
}

TEST_F(ZipSecurityTest, NeverWritesThroughLinksAlreadyInTheDestination)
{
    QDir().mkpath(at("outside"));
    writeFile(at("outside/victim.txt"), "untouched");
    QDir().mkpath(at("dest"));
    // Links made before unpacking: a folder and a file at the destination, both pointing outside
    // it.
    ASSERT_TRUE(QFile::link(at("outside"), at("dest/sub")));
    ASSERT_TRUE(QFile::link(at("outside/victim.txt"), at("dest/victim.txt")));

    for (const QByteArray& name : {QByteArray("sub/new.txt"), QByteArray("victim.txt")}) {
        craftZip(at("a.zip"), {{name, "overwritten"}});
        const pt::Error error = unzipExpectingFailure(at("a.zip"), at("dest"));
        // Writing into the linked folder and replacing the linked file are both refused as unsafe.
        EXPECT_EQ(error.code, SSZipArchive::ErrorUnsafeEntry) << name.constData();
        QFile::remove(at("a.zip"));
    }
    EXPECT_EQ(treeOf(at("outside")), QStringList{"victim.txt"});
    QFile victim(at("outside/victim.txt"));
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("untouched"));
}

TEST_F(ZipSecurityTest, ModesAreMaskedToPermissionBits)
{
    // The setuid bit in 0104755 is dropped, leaving 0755; 0640 passes unchanged; an entry whose
    // mode is zero still extracts.
    craftZip(at("modes.zip"), {{"setuid", "x", 0104755}, {"plain", "x", 0100640}, {"dosmade", "x", 0, 0}});
    ASSERT_TRUE(SSZipArchive::unzipFileAtPath(at("modes.zip"), at("out")));
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(at("out/setuid")).constData(), &status), 0);
    // Masking with 07777 keeps the setuid, setgid and sticky bits in view, so the check would
    // catch any that survived.
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat(QFile::encodeName(at("out/plain")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_TRUE(QFile::exists(at("out/dosmade")));
}

TEST_F(ZipSecurityTest, OutputAndEntryLimits)
{
    // Two 3 MiB entries make 6 MiB, above the 4 MiB cap set below.
    craftZip(at("bomb.zip"), {{"zeros.bin", QByteArray(3 << 20, '\0')}, {"more.bin", QByteArray(3 << 20, '\0')}});
    SSZipArchive::UnzipOptions small;
    small.maxTotalBytes = 4 << 20;
    EXPECT_EQ(unzipExpectingFailure(at("bomb.zip"), at("out"), small).code, SSZipArchive::ErrorArchiveTooLarge);
    // The total is checked before writing starts, so the output tree stays empty.
    EXPECT_TRUE(treeOf(at("out")).isEmpty()) << "refused before writing";

    SSZipArchive::UnzipOptions few;
    // The same two-entry archive fails a one-entry cap with the same code.
    few.maxEntries = 1;
    EXPECT_EQ(unzipExpectingFailure(at("bomb.zip"), at("out2"), few).code, SSZipArchive::ErrorArchiveTooLarge);

    // Nested archives share the budget.
    QFile bomb(at("bomb.zip"));
    ASSERT_TRUE(bomb.open(QIODevice::ReadOnly));
    craftZip(at("outer.zip"), {{"inner.zip", bomb.readAll()}});
    SSZipArchive::UnzipOptions budget;
    // The inner archive's two 3 MiB entries count against the outer unzip's 5 MiB budget, so
    // unpacking the nested archive fails the whole call.
    budget.maxTotalBytes = 5 << 20;
    EXPECT_EQ(unzipExpectingFailure(at("outer.zip"), at("out3"), budget).code, SSZipArchive::ErrorArchiveTooLarge);
}

// Archives made to swell: an entry past its cap, refused from its header before anything is inflated and, when the
// header lies about its size, while it inflates; and small entries that together outgrow their archive.
TEST_F(ZipSecurityTest, EntriesAndArchivesThatSwellPastTheirCapsAreRefused)
{
    const QByteArray zeros(3 << 20, '\0');
    craftZip(at("one.zip"), {{"zeros.svg", zeros}});
    std::vector<Entry> many;
    // Twelve entries of 512 KiB each stay under the 1 MiB per-entry cap while totalling 6 MiB, so
    // only the expansion ratio of 100 can refuse them.
    for (int i = 0; i < 12; ++i)
        many.push_back({"zeros-" + QByteArray::number(i) + ".svg", QByteArray(512 << 10, '\0')});
    craftZip(at("many.zip"), many);
    // Zip64 fields, read by our own inflater: the header claims 4 KiB, the stream holds 3 MiB.
    craftZip64(at("lying.zip"), {{"zeros.svg", zeros}}, true);
    QFile lying(at("lying.zip"));
    ASSERT_TRUE(lying.open(QIODevice::ReadWrite));
    QByteArray bytes = lying.readAll();
    const QByteArray claimed("\x00\x00\x30\x00\x00\x00\x00\x00", 8);
    // Exactly two copies of the claimed size are expected, and both are rewritten so that no
    // record keeps the true value.
    ASSERT_EQ(bytes.count(claimed), 2);
    bytes.replace(claimed, QByteArray("\x00\x10\x00\x00\x00\x00\x00\x00", 8));
    ASSERT_TRUE(lying.seek(0) && lying.write(bytes) == bytes.size());
    lying.close();

    SSZipArchive::UnzipOptions caps;
    // At most 1 MiB per entry and at most 100 times the stored size.
    caps.maxEntryBytes = 1 << 20;
    caps.maxExpansionRatio = 100;
    const std::pair<const char*, int> cases[] = {
        {"one.zip", SSZipArchive::ErrorEntryTooLarge},
        {"many.zip", SSZipArchive::ErrorExpansionTooLarge},
        {"lying.zip", SSZipArchive::ErrorEntryTooLarge},
    };
    for (const auto& [archive, code] : cases) {
        const QString out = at(QStringLiteral("out-%1").arg(QLatin1String(archive)));
        const pt::Error error = unzipExpectingFailure(at(QLatin1String(archive)), out, caps);
        EXPECT_EQ(error.domain, SSZipArchive::ErrorDomain) << archive;
        EXPECT_EQ(error.code, code) << archive << ": " << error.toString().toStdString();
        // The error names the offending entry through FilePathKey, whose file name begins with
        // zeros in every case.
        EXPECT_TRUE(QFileInfo(error.userInfo.value(pt::Error::FilePathKey).toString()).fileName().startsWith("zeros"))
            << archive << ": the entry is named";
        // No .svg output remains, so a refused entry is removed even when the refusal comes during
        // inflation.
        EXPECT_TRUE(treeOf(out).filter(".svg").isEmpty()) << archive << ": nothing swollen stays";
    }
    // Without caps the same archives unpack.
    EXPECT_TRUE(SSZipArchive::unzipFileAtPath(at("many.zip"), at("uncapped")));
}

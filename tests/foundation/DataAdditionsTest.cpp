/*
 * Checks the dataAdditions gzip helpers. Compression must round-trip at sizes around a 16 KiB
 * boundary and at several levels. Empty, already compressed and plain input must pass through
 * unchanged, and data must be exchangeable with the system gzip tool. Corrupt, truncated and
 * oversized streams must give their error codes. Each helper answers a value-or-error result read
 * through ok(), value() and error().code.
 */
#include "foundation/DataAdditions.h"

#include "TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dataAdditions;

namespace {

// The fixed seed 42 gives the same bytes on every run, and random bytes barely compress.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

// Failures are recorded with EXPECT rather than ASSERT, so the caller still gets whatever output
// there was and the test goes on. The wait is bounded by HangMs.
QByteArray runTool(const QStringList& command, const QByteArray& input)
{
    QProcess process;
    process.start(command.first(), command.mid(1));
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(pt::test::HangMs)) << command.join(u' ').toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

} // namespace

TEST(Gzip, RoundTripsAcrossBufferBoundaries)
{
    // 16383, 16384 and 16385 straddle a 16 KiB chunk; 1 << 20 is 1 MiB, many chunks long.
    for (qsizetype size : {1, 16383, 16384, 16385, 1 << 20}) {
        const QByteArray data = randomBytes(size);
        // Levels run from -1 to 1.0; 1.5 is shown to be refused further down.
        for (float level : {-1.0f, 0.0f, 0.5f, 1.0f}) {
            const auto packed = gzippedDataWithCompressionLevel(data, level);
            ASSERT_TRUE(packed.ok());
            EXPECT_TRUE(isGzippedData(*packed));
            const auto unpacked = gunzippedData(*packed);
            ASSERT_TRUE(unpacked.ok()) << size;
            EXPECT_EQ(*unpacked, data) << size << " at level " << level;
        }
    }
    // 10 MiB of zeros must shrink below 100000 bytes.
    const QByteArray zeros(10 << 20, '\0');
    const auto packed = gzippedData(zeros);
    ASSERT_TRUE(packed.ok());
    EXPECT_LT(packed->size(), 100000);
    EXPECT_EQ(gunzippedData(*packed).value(), zeros);
}

TEST(Gzip, PassThroughAndRefusals)
{
    const QByteArray empty;
    EXPECT_EQ(gzippedData(empty).value(), empty);
    const QByteArray already = gzippedData("abc").value();
    // Compressing gzip data again must return the very same bytes.
    EXPECT_EQ(gzippedData(already).value(), already) << "no double compression";
    EXPECT_EQ(gunzippedData("{\"plain\": 1}").value(), QByteArray("{\"plain\": 1}"));
    // A lone 0x1F is only half of gzip's two-byte magic 1F 8B, so it counts as plain data.
    EXPECT_EQ(gunzippedData(QByteArray(1, '\x1F')).value(), QByteArray(1, '\x1F'));
    EXPECT_FALSE(isGzippedData(QByteArray(1, '\x1F')));

    const auto tooStrong = gzippedDataWithCompressionLevel("abc", 1.5f);
    ASSERT_FALSE(tooStrong.ok());
    // A level above 1.0 fails when the stream is set up, not later while deflating.
    EXPECT_EQ(tooStrong.error().code, GzipStreamSetupFailed);
}

TEST(Gzip, InteroperatesWithTheGzipTool)
{
    // Half random and half repeated bytes exercise both stored-like and well-compressed blocks.
    const QByteArray data = randomBytes(300000) + QByteArray(200000, 'x');
    EXPECT_EQ(runTool({"gzip", "-dc"}, gzippedDataWithCompressionLevel(data, 1.0f).value()), data);
    const QByteArray fromTool = runTool({"gzip", "-9", "-c"}, data);
    EXPECT_EQ(gunzippedData(fromTool).value(), data);
    // gzip reads concatenated members as one file, so do we.
    const QByteArray twoMembers = runTool({"gzip", "-c"}, "first ") + runTool({"gzip", "-c"}, "second");
    EXPECT_EQ(gunzippedData(twoMembers).value(), QByteArray("first second"));
}

TEST(Gzip, CorruptTruncatedAndOversizedStreamsAreErrors)
{
    const QByteArray data = randomBytes(50000);
    const QByteArray packed = gzippedData(data).value();

    const auto truncated = gunzippedData(packed.left(packed.size() / 2));
    // The stream is cut mid-body. The expected error means no partial or padded output comes back.
    ASSERT_FALSE(truncated.ok()) << "never the inflated part padded with zeros";
    EXPECT_EQ(truncated.error().code, GzipCorruptData);

    QByteArray badCrc = packed;
    // A gzip trailer is CRC32 then ISIZE, four bytes each, so size - 6 is inside the CRC.
    badCrc[badCrc.size() - 6] = char(badCrc.at(badCrc.size() - 6) ^ 0x55);
    EXPECT_EQ(gunzippedData(badCrc).error().code, GzipCorruptData);

    QByteArray badBody = packed;
    // Only failure is checked, because a flipped body byte may break the deflate stream or only
    // the CRC.
    badBody[packed.size() / 2] = char(badBody.at(packed.size() / 2) ^ 0xFF);
    EXPECT_FALSE(gunzippedData(badBody).ok());

    EXPECT_FALSE(gunzippedData(packed.left(packed.size() - 1)).ok()) << "trailer cut by one byte";

    // 300 MiB of zeros packs into a few hundred KB and must be refused past the 256 MiB limit.
    const QByteArray bomb = gzippedDataWithCompressionLevel(QByteArray(300 << 20, '\0'), 1.0f).value();
    EXPECT_LT(bomb.size(), 1 << 20);
    const auto refused = gunzippedData(bomb);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, GzipOutputTooLarge);
    // An explicit limit of 1000 is far below the 50000 inflated bytes. A limit equal to the size
    // is accepted.
    EXPECT_EQ(gunzippedData(packed, 1000).error().code, GzipOutputTooLarge);
    EXPECT_EQ(gunzippedData(packed, data.size()).value(), data) << "exactly at the limit is fine";
}

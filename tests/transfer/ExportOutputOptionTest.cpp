/*
 * Tests for PTExportOutputOption. They cover how a size text is read into a proposed size and
 * suffix, which sizes count as writable, how the automatic suffix follows the proposed size, and
 * which fields settings equality compares. They also check that an option comes back through a
 * keyed archive stored as a binary property list. Each test builds a fresh option, sets
 * sizeFormat, format or suffix first, then asks for a size, so any suffix the reading writes lands
 * on that same option.
 */
#include "platform/plist/KeyedArchive.h"
#include "platform/plist/PropertyList.h"
#include "transfer/export/PTExportOutputOption.h"

#include <gtest/gtest.h>

namespace {

// One row of the size grammar: the text and export format set on the option, the source size
// passed in, and the size and suffix expected back. The option's suffix starts empty in every row.
struct SizeCase {
    const char* sizeFormat;
    QSizeF source;
    qint64 format;
    QSizeF expected;
    const char* suffixAfter; // with an empty suffix before
};

// Runs each SizeCase row through the same check.
class SizeGrammarTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeGrammarTest, ProposesSizeAndSuffix)
{
    const SizeCase& c = GetParam();
    PTExportOutputOption option;
    option.sizeFormat = QString::fromUtf8(c.sizeFormat);
    option.format = c.format;
    EXPECT_EQ(option.proposedSizeFromOriginalSize(c.source), c.expected) << c.sizeFormat;
    EXPECT_EQ(option.suffix, QString::fromUtf8(c.suffixAfter)) << c.sizeFormat;
}

// In these rows a side-letter ("48h", "48w") keeps the source's aspect: 48h of 100x50 gives 96x48,
// and of a 0x0 source gives 0x48. A scale rounds half up, so 1.5x of 15 gives 23, and 0.5x of 5x3
// gives 3x2. A scale other than 1 writes "@<scale>x" into the empty suffix. ICO rows are clamped
// to 256, and a two-number ICO size becomes a square of its larger side: 100x40 gives 100x100.
INSTANTIATE_TEST_SUITE_P(
    Table, SizeGrammarTest,
    ::testing::Values(SizeCase{"", {100, 50}, PTExportFormatPNG, {100, 50}, ""},
                      SizeCase{"  \n", {100, 50}, PTExportFormatPNG, {100, 50}, ""},
                      SizeCase{"32x32", {100, 50}, PTExportFormatPNG, {32, 32}, ""},
                      SizeCase{"120x40", {10, 10}, PTExportFormatPNG, {120, 40}, ""},
                      SizeCase{"64px", {100, 50}, PTExportFormatPNG, {64, 64}, ""},
                      SizeCase{"16s", {100, 50}, PTExportFormatPNG, {16, 16}, ""},
                      SizeCase{"48", {100, 50}, PTExportFormatPNG, {48, 48}, ""},
                      SizeCase{"48h", {100, 50}, PTExportFormatPNG, {96, 48}, ""},
                      SizeCase{"48H", {100, 50}, PTExportFormatPNG, {96, 48}, ""},
                      SizeCase{"48w", {100, 50}, PTExportFormatPNG, {48, 24}, ""},
                      SizeCase{"2x", {16, 16}, PTExportFormatPNG, {32, 32}, "@2x"},
                      SizeCase{"2X", {16, 16}, PTExportFormatPNG, {32, 32}, "@2x"},
                      SizeCase{"1.5x", {15, 15}, PTExportFormatPNG, {23, 23}, "@1.5x"},
                      SizeCase{"0.5x", {5, 3}, PTExportFormatPNG, {3, 2}, "@0.5x"},
                      SizeCase{"1x", {16, 16}, PTExportFormatPNG, {16, 16}, ""},
                      // Case-sensitive "px": the last letter makes it a scale.
                      SizeCase{"64PX", {2, 2}, PTExportFormatPNG, {128, 128}, "@64x"},
                      SizeCase{"abc", {20, 10}, PTExportFormatPNG, {20, 10}, ""},
                      SizeCase{"100000s", {1, 1}, PTExportFormatPNG, {100000, 100000}, ""},
                      SizeCase{"48h", {0, 0}, PTExportFormatPNG, {0, 48}, ""},
                      SizeCase{"48w", {0, 10}, PTExportFormatPNG, {48, 0}, ""},
                      SizeCase{"512s", {1, 1}, PTExportFormatICO, {256, 256}, ""},
                      SizeCase{"300x100", {1, 1}, PTExportFormatICO, {256, 256}, ""},
                      SizeCase{"100x40", {1, 1}, PTExportFormatICO, {100, 100}, ""}));

// What the export sheet takes from its size field: every text from which the grammar reads a size, with the size
// it gives a 20 by 10 source (two numbers are the sides whatever stands between and after them; sizes no file can
// have are read, the export refusing them); and the texts it refuses: no number (a word, a path without digits),
// or a size of nothing (a zero, a negative, a side rounding to 0, the 0 that a path's "e" reads as).
TEST(ExportOutputOptionTest, ReadableSizeTextsAndTheSizeTheyGive)
{
    // The readable rows show the oddities the grammar keeps: "1,5x" reads as two numbers (1 and
    // 5), "1e2" as 100, and "0.5px" rounds up to 1. "0.4px" rounds to 0 and is refused.
    const struct {
        const char* text;
        bool readable;
        QSizeF size;
    } cases[] = {
        {"", true, {20, 10}},          {"  ", true, {20, 10}},        {"2x", true, {40, 20}},
        {"1.5X", true, {30, 15}},      {" 64px ", true, {64, 64}},    {"64 px", true, {64, 64}},
        {"48h", true, {96, 48}},       {"48W", true, {48, 24}},       {"16s", true, {16, 16}},
        {"22pt", true, {22, 22}},      {"48", true, {48, 48}},        {"32x16", true, {32, 16}},
        {"32 X 16", true, {32, 16}},   {"16384px", true, {16384, 16384}},
        {"32x32px", true, {32, 32}},   {"32\u00d732", true, {32, 32}}, {"32 \u00d7 16 PX", true, {32, 16}},
        {"24x16pt", true, {24, 16}},   {"32x32s", true, {32, 32}},    {"32x16h", true, {32, 16}},
        {"32 32", true, {32, 32}},     {"32,16", true, {32, 16}},     {"32*16", true, {32, 16}},
        {"@2x", true, {40, 20}},       {"1e2", true, {100, 100}},     {"64PX", true, {1280, 640}},
        {"1,5x", true, {1, 5}},        {"2x3x4", true, {2, 2}},       {"2xx", true, {40, 20}},
        {"0.5px", true, {1, 1}},       {"20000px", true, {20000, 20000}},
        {"abc", false, {}},            {"s", false, {}},              {"~/icons", false, {}},
        {"/home/me/Exports 1", false, {}},                            {"0x", false, {}},
        {"0px", false, {}},            {"-2x", false, {}},            {"32x0", false, {}},
        {"0.4px", false, {}},          {"0.4h", false, {}},           {"-32 32", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(PTExportOutputOption::isReadableSizeFormat(text), c.readable);
        // A text that cannot be read has no size to check.
        if (!c.readable)
            continue;
        PTExportOutputOption option;
        option.sizeFormat = text;
        EXPECT_EQ(option.proposedSizeFromOriginalSize({20, 10}), c.size);
    }
}

TEST(ExportOutputOptionTest, ScaleKeepsASuffixAlreadySet)
{
    // A scale writes its "@2x" suffix only into an empty one; a suffix set beforehand stays,
    // though the scale is still recorded as the proposed format.
    PTExportOutputOption option;
    option.sizeFormat = QStringLiteral("2x");
    option.suffix = QStringLiteral("-big");
    EXPECT_EQ(option.proposedSizeFromOriginalSize({16, 16}), QSizeF(32, 32));
    EXPECT_EQ(option.suffix, QStringLiteral("-big"));
    EXPECT_EQ(option.proposedSizeFormat, PTExportOutputOption::Scaled);
}

TEST(ExportOutputOptionTest, WritableSizesExcludeZeroAndHuge)
{
    // Zero sides and sides past 16384 are not writable. The grammar itself still reads such sizes,
    // as the 100000s row above shows.
    EXPECT_TRUE(PTExportOutputOption::isWritableSize({1, 16384}));
    EXPECT_FALSE(PTExportOutputOption::isWritableSize({0, 48}));
    EXPECT_FALSE(PTExportOutputOption::isWritableSize({100000, 100000}));
}

TEST(ExportOutputOptionTest, AutoAppendedSuffixFollowsTheProposedSize)
{
    const struct {
        const char* size;
        const char* suffix;
    } cases[] = {{"32x32", "@32x32"}, {"2x", "@2x"}, {"1x", ""}};
    for (const auto& c : cases) {
        PTExportOutputOption option;
        option.suffix = QStringLiteral("-old");
        option.sizeFormat = QString::fromUtf8(c.size);
        option.setAutoAppendProposedSizeSuffix(true);
        // The suffix is cleared after switching auto-append on, so the check sees only what
        // setProposedSize writes. "1x" writes nothing, leaving it empty.
        option.suffix.clear();
        option.setProposedSize(option.proposedSizeFromOriginalSize({16, 16}));
        EXPECT_EQ(option.suffix, QString::fromUtf8(c.suffix)) << c.size;
    }
    // With auto-append off, setProposedSize leaves an existing suffix untouched.
    PTExportOutputOption off;
    off.suffix = QStringLiteral("-kept");
    off.sizeFormat = QStringLiteral("32x32");
    off.setProposedSize(off.proposedSizeFromOriginalSize({16, 16}));
    EXPECT_EQ(off.suffix, QStringLiteral("-kept"));
}

TEST(ExportOutputOptionTest, EqualityOfSettings)
{
    PTExportOutputOption a, b;
    // A null prefix and a whitespace-only prefix compare equal, and the proposed size is not part
    // of equality.
    a.prefix = QString();
    b.prefix = QStringLiteral("  ");
    EXPECT_TRUE(a.equalsOption(b));
    b.setProposedSize({10, 10});
    EXPECT_TRUE(a.equalsOption(b));
    a.quality = 0.8;
    // Quality is compared exactly, with no tolerance.
    b.quality = 0.80000001;
    EXPECT_FALSE(a.equalsOption(b));
    b.quality = 0.8;
    // An empty replacement table is not the same as none at all.
    b.replacementColors = QHash<QRgb, QColor>();
    EXPECT_FALSE(a.equalsOption(b));
    a.replacementColors = QHash<QRgb, QColor>();
    b.fillColor = Qt::red;
    EXPECT_FALSE(a.equalsOption(b));
}

// Archives the option, writes it as binary property-list data, parses it back, unarchives it and
// rebuilds the option. Each step is expected to succeed, so a failure is reported at the step
// where it happens. If rebuilding fails, a default option is returned.
PTExportOutputOption roundTrip(const PTExportOutputOption& option)
{
    const auto data = pt::PropertyList::toData(pt::KeyedArchive::archivedRoot(option.archivedObject()),
                                               pt::PropertyList::Format::Binary);
    EXPECT_TRUE(data.ok());
    const auto plist = pt::PropertyList::fromData(*data);
    EXPECT_TRUE(plist.ok());
    const auto root = pt::KeyedArchive::unarchivedRoot(*plist);
    EXPECT_TRUE(root.ok());
    return PTExportOutputOption::fromArchivedObject(*root).value_or(PTExportOutputOption());
}

TEST(ExportOutputOptionTest, ArchiveKeepsEveryArchivedField)
{
    PTExportOutputOption option;
    option.sizeFormat = QStringLiteral("48h");
    option.quality = 0.7;
    option.fillColor = QColor(255, 0, 0, 128);
    option.format = PTExportFormatJPG;
    option.trimWhitespace = true;
    option.prefix = QStringLiteral("png/");
    option.suffix = QStringLiteral("-mdpi");
    option.progressive = true;
    option.replacementColors = QHash<QRgb, QColor>{{qRgba(0, 0, 0, 255), QColor(0, 0, 255)}};
    const PTExportOutputOption read = roundTrip(option);
    // Quality comes back at float precision: 0.7 returns as double(0.7f), not 0.7. The original is
    // set to that value before equalsOption, because equality on quality is exact.
    EXPECT_EQ(read.quality, double(0.7f));
    EXPECT_NE(read.quality, 0.7);
    option.quality = double(0.7f);
    EXPECT_TRUE(read.equalsOption(option));
    // The fill colour and the replacement table are also checked value by value, alpha included
    // for the fill.
    EXPECT_EQ(read.fillColor.rgba(), option.fillColor.rgba());
    ASSERT_TRUE(read.replacementColors.has_value());
    EXPECT_EQ(read.replacementColors->value(qRgba(0, 0, 0, 255)).rgb(), QColor(0, 0, 255).rgb());
}

TEST(ExportOutputOptionTest, MissingKeysReadAsNothing)
{
    // An archived object that carries only the class list reads as an option with every field at
    // its empty value.
    const QVariantMap bare{{pt::KeyedArchive::ClassesKey, QStringList{PTExportOutputOption::ClassName}}};
    const auto read = PTExportOutputOption::fromArchivedObject(bare);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->enabled);
    EXPECT_EQ(read->quality, 0.0);
    EXPECT_FALSE(read->fillColor.isValid());
    EXPECT_FALSE(read->replacementColors.has_value());
    // An object archived under another class name is not read as an option at all.
    const QVariantMap other{{pt::KeyedArchive::ClassesKey, QStringList{QStringLiteral("NSColor")}}};
    EXPECT_FALSE(PTExportOutputOption::fromArchivedObject(other).has_value());
}

} // namespace

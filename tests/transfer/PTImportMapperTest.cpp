/*
 * Tests the mapping files that give a font's glyph code points names and tags: the same JSON read
 * plain and gzip-compressed, corrupt or missing input yielding an empty mapper, and how
 * mapperForURL chooses a mapping, first one beside the font under its own name, then a base file
 * whose expressions match, then the shipped mappings. The helpers write and gzipped build the
 * inputs in a temporary folder.
 */
#include "transfer/import/PTImportMapper.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    // ASSERT_TRUE returns from this helper only, so the calling test goes on after the failure is
    // recorded.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray gzipped(const QByteArray& data)
{
    z_stream stream{};
    // Window bits of 16 + MAX_WBITS make zlib write a gzip header and trailer instead of a raw
    // zlib stream.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst case for this stream, and the 32 spare bytes leave room for a
    // single Z_FINISH call to complete it.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Trimming the buffer to total_out keeps only the compressed bytes.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// "([" does not compile, so only "^my" remains; "E001" is looked up as "e001" too, "e002" has an
// empty name, and "other" is ignored.
const QByteArray Mapping = R"({"expressions": ["^my", "(["],
                               "icons": {"E001": {"name": "Home", "tags": "house building"},
                                         "e002": {"name": ""}}, "other": 1})";

} // namespace

TEST(ImportMapper, LookupAndCompressedEqualsPlain)
{
    QTemporaryDir dir;
    write(dir.filePath("plain.ptmap"), Mapping);
    write(dir.filePath("packed.ptmap"), gzipped(Mapping));
    for (const QString& name : {QStringLiteral("plain.ptmap"), QStringLiteral("packed.ptmap")}) {
        const PTImportMapper mapper(dir.filePath(name));
        EXPECT_EQ(mapper.metaForUnicode("e001").value("name").toString(), "Home") << name.toStdString();
        EXPECT_EQ(mapper.metaForUnicode("E001").value("tags").toString(), "house building");
        EXPECT_TRUE(mapper.metaForUnicode("e002").value("name").toString().isEmpty());
        EXPECT_TRUE(mapper.metaForUnicode("f000").isEmpty());
        // The pattern that does not compile is left out.
        EXPECT_EQ(mapper.expressions().size(), 1);
        // "^my" is matched against the file name, not the path: "/fonts/MyFont.otf" matches, while
        // "/my/OtherFont.ttf" does not, despite its leading "/my".
        EXPECT_TRUE(mapper.matchesURL("/fonts/MyFont.otf"));
        EXPECT_TRUE(mapper.matchesURL("/fonts/my-other.ttf"));
        EXPECT_FALSE(mapper.matchesURL("/my/OtherFont.ttf"));
    }
}

TEST(ImportMapper, CorruptInputGivesAnEmptyMapper)
{
    QTemporaryDir dir;
    QByteArray truncatedGzip = gzipped(Mapping);
    // Dropping the last 12 bytes removes the gzip trailer and some data, so the stream never
    // completes.
    truncatedGzip.chop(12);
    // The inputs are an empty file, broken JSON, an array, the cut gzip, and the right keys with
    // the wrong types; each must yield no expressions and no icons.
    const std::vector<QByteArray> inputs{"", "{not json", "[1, 2]", truncatedGzip,
                                         R"({"expressions": "^my", "icons": ["e001"]})"};
    for (const QByteArray& input : inputs) {
        write(dir.filePath("bad.ptmap"), input);
        const PTImportMapper mapper(dir.filePath("bad.ptmap"));
        EXPECT_TRUE(mapper.expressions().isEmpty());
        EXPECT_FALSE(mapper.matchesURL("my.ttf"));
        EXPECT_TRUE(mapper.metaForUnicode("e001").isEmpty());
    }
    const PTImportMapper missing(dir.filePath("missing.ptmap"));
    EXPECT_TRUE(missing.metaForUnicode("e001").isEmpty());
}

TEST(ImportMapper, FindingAMapping)
{
    QTemporaryDir dir;
    const QString fonts = dir.filePath("fonts");
    QDir().mkpath(fonts);
    // Beside the font under its own name: used whatever its expressions say, before a matching base file.
    write(fonts + "/MyFont.picternmap", R"({"expressions": ["^nothing"], "icons": {"e001": {"name": "Own"}}})");
    write(fonts + "/base.ptmap", R"({"expressions": ["^my"], "icons": {"e001": {"name": "Base"}}})");
    // The font's own-name mapping wins even though its only expression, "^nothing", would not
    // match.
    std::shared_ptr<const PTImportMapper> mapper = PTImportMapper::mapperForURL(fonts + "/MyFont.ttf");
    ASSERT_TRUE(mapper);
    EXPECT_EQ(mapper->metaForUnicode("e001").value("name").toString(), "Own");
    // With no file of its own, my-other.otf falls to the base file, whose "^my" matches.
    mapper = PTImportMapper::mapperForURL(fonts + "/my-other.otf");
    ASSERT_TRUE(mapper);
    EXPECT_EQ(mapper->metaForUnicode("e001").value("name").toString(), "Base");
    EXPECT_FALSE(PTImportMapper::mapperForURL(fonts + "/OtherFont.ttf"));
    // A folder named like the base file is no mapping.
    QDir().mkpath(dir.filePath("other/base.ptmap"));
    // Only a regular file counts, so a folder named base.ptmap yields no mapper.
    EXPECT_FALSE(PTImportMapper::mapperForURL(dir.filePath("other/my.ttf")));

    // The shipped mappings serve the packaged icon fonts.
    mapper = PTImportMapper::mapperForURL("/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.ttf");
    ASSERT_TRUE(mapper);
    EXPECT_EQ(mapper->metaForUnicode("f000").value("name").toString(), "glass");
    mapper = PTImportMapper::mapperForURL(
        "/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf");
    ASSERT_TRUE(mapper);
    EXPECT_EQ(mapper->metaForUnicode("F002").value("name").toString(), "access-point");

    // A shipped mapping by name; a name that leaves the folder reads nothing outside it.
    EXPECT_EQ(PTImportMapper::mapperWithJSONFileName("fontawesome")->metaForUnicode("f000").value("name").toString(),
              "glass");
    write(dir.filePath("escape.picternmap"), R"({"icons": {"e001": {"name": "Outside"}}})");
    // The name leads outside the shipped folder, so the mapper returned is empty, although
    // escape.picternmap exists there.
    EXPECT_TRUE(PTImportMapper::mapperWithJSONFileName(dir.filePath("escape"))->metaForUnicode("e001").isEmpty());
}

/*
 * Tests the import typing functions on option masks, extensions, paths and folders, and the header
 * probes that read an image's size without decoding it. The option tests pin the default mask and
 * which bits each file type adds when a mask is widened from a list of paths or file URLs. The
 * analysis tests build folders in a temporary directory and check whether a drop becomes a set, a
 * group or both, and what it is named. The probe tests make files with Qt and with external
 * command-line tools, which must be installed, and compare each probed size with what QImageReader
 * decodes.
 */
#include "library/ImageHeaderProbe.h"
#include "library/ImportTyping.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates or truncates the file and writes the bytes, so the default leaves an empty file; a
// failing ASSERT_TRUE only returns from this helper, not from the calling test.
void touch(const QString& path, const QByteArray& bytes = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// True only when the program ran to a normal exit with code 0 within pt::test::HangMs; a program
// that cannot be started, or hangs, also gives false, and the callers assert on it.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(pt::test::HangMs) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Returns the path so calls can be used inline; EXPECT_TRUE is used here because gtest's ASSERT
// macros need a function that returns void.
QString writePng(const QString& path, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(image.save(path));
    return path;
}

} // namespace

TEST(ImportTyping, OptionsAndTypes)
{
    // 0x143DC holds the bits 0x4, 0x8, 0x10, 0x40, 0x80, 0x100, 0x200, 0x4000 and 0x10000, so 0x40
    // is in it and 0x20 is not.
    EXPECT_EQ(PTDefaultImportOptions(), 0x143DCu);
    EXPECT_FALSE(PTImportOptionsContain(0x143DC, 0x20));
    EXPECT_TRUE(PTImportOptionsContain(0x143DC, 0x40));
    // Matching ignores case, as PNG, Gif and ICO show, and an extension outside the table, or none
    // at all, maps to Other.
    const std::vector<std::pair<QString, PTImportFileType>> types{
        {"svg", PTImportFileType::SVG}, {"PNG", PTImportFileType::PNG},  {"Gif", PTImportFileType::GIF},
        {"otf", PTImportFileType::OTF}, {"ttf", PTImportFileType::TTF},  {"icns", PTImportFileType::ICNS},
        {"pdf", PTImportFileType::PDF}, {"webp", PTImportFileType::WebP}, {"ICO", PTImportFileType::ICO},
        {"jpeg", PTImportFileType::Other}, {"", PTImportFileType::Other},
    };
    for (const auto& [extension, type] : types)
        EXPECT_EQ(PTImportFileTypeForExtension(extension), type) << extension.toStdString();
    // The same nine extensions as the table above, in lower case and in that order; jpeg is not
    // among them.
    EXPECT_EQ(PTImportExtensions(), (QStringList{"svg", "png", "gif", "otf", "ttf", "icns", "pdf", "webp", "ico"}));
}

TEST(ImportTyping, Widening)
{
    struct Case {
        PTImportOptions options;
        QStringList paths;
        PTImportOptions expected;
    };
    // Each path adds its type's bit, and a file URL counts like a plain path: the first case
    // widens 0x143DC to 0x153FC, the second builds 0x340 from nothing, the third adds nothing for
    // a jpeg, a bare name or a package, and the last gives 0x4098 with the upper-case SVG counted.
    const std::vector<Case> cases{
        {0x143DC, {"/a/a.otf", "file:///a/b.webp"}, 0x143DC | 0x20 | 0x1000},
        {0, {"a.ttf", "b.icns", "c.pdf"}, 0x340},
        {0, {"a.jpeg", "folder", "a.ptlibrary"}, 0},
        {0, {"A.SVG", "b.gif", "c.png", "d.ico"}, 0x8 | 0x10 | 0x80 | 0x4000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PTImportOptionsForURLs(c.options, c.paths), c.expected) << c.paths.join(',').toStdString();
}

TEST(ImportTyping, ExpansionAndAcceptance)
{
    // Font files expand with no bits set, while each other expanding type needs its own bit; PNG
    // never expands, even with every bit of 0x1FFFE set.
    EXPECT_TRUE(PTImportTypeExpands(PTImportFileType::TTF, 0));
    EXPECT_TRUE(PTImportTypeExpands(PTImportFileType::OTF, 0));
    EXPECT_FALSE(PTImportTypeExpands(PTImportFileType::SVG, 0x1FFFE & ~0x800));
    EXPECT_TRUE(PTImportTypeExpands(PTImportFileType::SVG, 0x800));
    EXPECT_TRUE(PTImportTypeExpands(PTImportFileType::ICNS, 0x400));
    EXPECT_TRUE(PTImportTypeExpands(PTImportFileType::ICO, 0x8000));
    EXPECT_FALSE(PTImportTypeExpands(PTImportFileType::PNG, 0x1FFFE));

    QTemporaryDir dir;
    touch(dir.filePath("ICON.PNG"));
    touch(dir.filePath("icon.jpeg"));
    QDir(dir.path()).mkdir("folder.svg");
    // The extension is matched in any case, and clearing 0x80 from the default mask rejects the
    // same PNG.
    EXPECT_TRUE(PTImportPathIsAccepted(dir.filePath("ICON.PNG"), 0x80));
    EXPECT_FALSE(PTImportPathIsAccepted(dir.filePath("ICON.PNG"), 0x143DC & ~0x80));
    // A type with no bit is refused under every mask, and so is a path that does not exist.
    EXPECT_FALSE(PTImportPathIsAccepted(dir.filePath("icon.jpeg"), 0x1FFFE));
    EXPECT_FALSE(PTImportPathIsAccepted(dir.filePath("missing.svg"), 0x1FFFE));
    EXPECT_TRUE(PTImportPathIsAccepted(dir.filePath("folder.svg"), 0x8));

    // Only the .ptlibrary and .pictern extensions, in any case, mark a package; a plain folder and
    // an ordinary file are not packages.
    QDir(dir.path()).mkdir("Old.ptlibrary");
    QDir(dir.path()).mkdir("Shared.PICTERN");
    QDir(dir.path()).mkdir("plain");
    EXPECT_TRUE(PTImportIsPackage(dir.filePath("Old.ptlibrary")));
    EXPECT_TRUE(PTImportIsPackage(dir.filePath("Shared.PICTERN")));
    // Folders named like another system's packages are folders here.
    for (const char* name : {"com.example.App", "Tools.bundle", "Kit.framework", "Filter.plugin"}) {
        QDir(dir.path()).mkdir(name);
        EXPECT_FALSE(PTImportIsPackage(dir.filePath(name))) << name;
    }
    EXPECT_FALSE(PTImportIsPackage(dir.filePath("plain")));
    EXPECT_FALSE(PTImportIsPackage(dir.filePath("ICON.PNG")));
}

TEST(ImportTyping, Analysis)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    // mkpath also makes the parents: mixed ends up with a subfolder and one SVG, folders-only with
    // just a subfolder, brand-icons with an SVG and a PNG, and empty with nothing.
    for (const char* folder : {"svgs-only", "mixed/sub", "folders-only/a", "brand-icons", "empty"})
        ASSERT_TRUE(root.mkpath(folder));
    touch(dir.filePath("svgs-only/a.svg"));
    touch(dir.filePath("mixed/a.svg"));
    touch(dir.filePath("brand-icons/one.svg"));
    touch(dir.filePath("brand-icons/two.png"));

    struct Case {
        QStringList paths;
        PTImportOptions options;
        PTImportKind kind;
        QString name;
    };
    // Under 0x1FFFE without 0x2000, files alone make a Set, subfolders alone a Group and both a
    // GroupAndSet; the name is the folder's, prettified as svgs-only becomes Svgs Only.
    const std::vector<Case> cases{
        {{dir.filePath("svgs-only")}, 0x1FFFE & ~0x2000, PTImportKind::Set, "Svgs Only"},
        {{dir.filePath("mixed")}, 0x1FFFE & ~0x2000, PTImportKind::GroupAndSet, "Mixed"},
        {{dir.filePath("folders-only")}, 0x1FFFE & ~0x2000, PTImportKind::Group, "Folders Only"},
        {{dir.filePath("mixed")}, 0x143DC, PTImportKind::Set, "Mixed"},
        {{dir.filePath("brand-icons/one.svg"), dir.filePath("brand-icons/two.png")}, 0x143DC, PTImportKind::Set,
         "Brand Icons"},
        {{dir.filePath("brand-icons/one.svg"), dir.filePath("brand-icons/two.png")}, 0x143DC | 0x2000,
         PTImportKind::Set, "brand-icons"},
        {{dir.filePath("svgs-only"), dir.filePath("mixed")}, 0x2 | 0x8, PTImportKind::Group, QFileInfo(dir.path()).fileName()},
        {{QUrl::fromLocalFile(dir.filePath("empty")).toString()}, 0x2 | 0x8, PTImportKind::Set, "Empty"},
    };
    // Under 0x143DC, mixed is only a Set. Two loose files take their parent folder's name, left as
    // it stands once 0x2000 is added. Two folders under 0x2 | 0x8 make one Group. A file URL to an
    // empty folder still gives a named Set.
    for (const Case& c : cases) {
        QString name;
        EXPECT_EQ(PTImportAnalysePaths(c.paths, c.options, &name), c.kind) << c.paths.join(',').toStdString();
        if (c.kind == PTImportKind::Group && c.paths.size() > 1)
            continue; // named after the temporary folder, which prettifying changes
        EXPECT_EQ(name, c.name);
    }
    // The name starts non-null, so the check shows that an empty path list also clears it.
    QString name = "stale";
    EXPECT_EQ(PTImportAnalysePaths({}, 0x1FFFE, &name), PTImportKind::Nothing);
    EXPECT_TRUE(name.isNull());

    // Bit 0x1 of the result marks a subfolder and 0x2 an accepted file: mixed has both under 0x8,
    // only its subfolder counts under 0x80, brand-icons' PNG gives 0x2, and an empty or missing
    // folder gives 0.
    EXPECT_EQ(PTImportAnalyseFolder(dir.filePath("mixed"), 0x8), 0x3);
    EXPECT_EQ(PTImportAnalyseFolder(dir.filePath("mixed"), 0x80), 0x1);
    EXPECT_EQ(PTImportAnalyseFolder(dir.filePath("brand-icons"), 0x80), 0x2);
    EXPECT_EQ(PTImportAnalyseFolder(dir.filePath("empty"), 0x1FFFE), 0);
    EXPECT_EQ(PTImportAnalyseFolder(dir.filePath("missing"), 0x1FFFE), 0);
}

// The header probes read the sizes that decoding reads, on files made by the usual tools and by Qt.
TEST(ImportTyping, HeaderProbesAgreeWithDecoding)
{
    QTemporaryDir dir;
    const QString png16 = writePng(dir.filePath("icon-16.png"), {16, 16});
    const QString png32 = writePng(dir.filePath("icon-32.png"), {32, 32});
    const QString png48 = writePng(dir.filePath("wide.png"), {48, 20});
    // Each tool-made file holds several sizes or encodings, so the probe must report the same size
    // that QImageReader picks when it decodes the file.
    ASSERT_TRUE(run("png2icns", {dir.filePath("tool.icns"), png32, png16}));
    ASSERT_TRUE(run("icotool", {"-c", "-o", dir.filePath("tool.ico"), png16, png32}));
    // Both WebP encodings are made because lossy and lossless files keep their size in different
    // headers.
    ASSERT_TRUE(run("cwebp", {"-quiet", png48, "-o", dir.filePath("lossy.webp")}));
    ASSERT_TRUE(run("cwebp", {"-quiet", "-lossless", png48, "-o", dir.filePath("lossless.webp")}));
    // Qt picks the ICO writer from the .ico extension, so this 30 by 10 one-colour image covers a
    // writer other than icotool; the name gif belongs only to the variable.
    QImage gif(30, 10, QImage::Format_Indexed8);
    gif.setColorTable({qRgb(0, 0, 0)});
    gif.fill(0);
    ASSERT_TRUE(gif.save(dir.filePath("qt.ico")));
    for (const QString& name : {QStringLiteral("wide.png"), QStringLiteral("tool.icns"), QStringLiteral("tool.ico"),
                                QStringLiteral("lossy.webp"), QStringLiteral("lossless.webp"), QStringLiteral("qt.ico")}) {
        const QString path = dir.filePath(name);
        // With the default flags, the info holds the size that the comparison below needs, along
        // with the name and the type.
        const std::optional<PTImportPathInfo> info = PTImportPathInfoForPath(path);
        ASSERT_TRUE(info) << name.toStdString();
        QImageReader reader(path);
        const QImage decoded = reader.read();
        ASSERT_FALSE(decoded.isNull()) << name.toStdString();
        EXPECT_EQ(QSize(int(info->width), int(info->height)), decoded.size()) << name.toStdString();
    }
    // The name is the file name without its extension.
    EXPECT_EQ(PTImportPathInfoForPath(png48)->name, "wide");
    EXPECT_EQ(PTImportPathInfoForPath(png48)->type, PTImportFileType::PNG);
    // Flags ask for parts only.
    const std::optional<PTImportPathInfo> typeOnly = PTImportPathInfoForPath(png48, PTImportPathInfoFlag::Type);
    EXPECT_TRUE(typeOnly->name.isEmpty());
    EXPECT_EQ(typeOnly->width, 0);
}

TEST(ImportTyping, HeaderProbesOnBadInput)
{
    // Each probe gives no size for input that is too short or lacks its format's signature.
    EXPECT_FALSE(imageHeaderProbe::pngSize("not a png at all, just some text of length"));
    EXPECT_FALSE(imageHeaderProbe::pngSize(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    EXPECT_FALSE(imageHeaderProbe::gifSize("GIF89a"));
    EXPECT_FALSE(imageHeaderProbe::icoSize(QByteArray(8, '\0')));
    EXPECT_FALSE(imageHeaderProbe::icnsSize(QByteArray("icns\0\0\0\x10zzzz\0\0\0\x08", 16)));
    EXPECT_FALSE(imageHeaderProbe::webpSize("RIFF"));
    // A huge header reads as it says: the import refuses it before decoding.
    QByteArray huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0", 24);
    EXPECT_EQ(imageHeaderProbe::pngSize(huge), QSize(100000, 100000));
    // ic11 maps to 16 points at scale 2.
    EXPECT_EQ(imageHeaderProbe::icnsGeometry("ic11")->points, 16);
    EXPECT_EQ(imageHeaderProbe::icnsGeometry("ic11")->scale, 2);

    QTemporaryDir dir;
    // A missing file, and a symlink to it, give no info at all, while an existing file whose
    // content is not a PNG still gives info, with a zero width.
    EXPECT_FALSE(PTImportPathInfoForPath(dir.filePath("missing.png")));
    // QFile::link makes a symbolic link here, so dangling.png points at a file that does not
    // exist.
    ASSERT_TRUE(QFile::link(dir.filePath("missing.png"), dir.filePath("dangling.png")));
    EXPECT_FALSE(PTImportPathInfoForPath(dir.filePath("dangling.png")));
    touch(dir.filePath("text.png"), "hello");
    const std::optional<PTImportPathInfo> text = PTImportPathInfoForPath(dir.filePath("text.png"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->width, 0);
}

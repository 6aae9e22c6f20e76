/*
 * Splits one source file into the files its items are made from. The call creates the target
 * folder first and then picks a routine by type. For an SVG, parsing it collects its nested
 * documents, and the symbol sheet reader gives its symbols; each part is written under a name
 * taken from the source file. The routine then adds the file itself, or one file per glyph when
 * the file is an SVG font. Font files give one file per glyph, and ICNS and ICO files give the
 * original plus one PNG per distinct picture. Every file written here is an entry marked
 * temporary; the original's entry is not.
 */
#include "transfer/import/PTImportExpansion.h"

#include "library/ImageHeaderProbe.h"
#include "library/ImportNaming.h"
#include "library/PTFileNamer.h"
#include "platform/graphics/ImageFileReader.h"
#include "platform/runtime/Logging.h"
#include "platform/runtime/WholeFile.h"
#include "svg/PTSVG.h"
#include "svg/model/PTSVGPath.h"
#include "svg/parse/PTSVGParser.h"
#include "svg/write/PTSVGExportOptions.h"
#include "svg/write/PTSVGFontConverter.h"
#include "transfer/import/PTImportMapper.h"
#include "transfer/import/PTImportSymbolSheet.h"
#include "transfer/import/PTImporter2SVGWrapper.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QUuid>

namespace {

// Given to an SVG font glyph when its entry has no name, which happens when the glyph carries an
// empty character and the mapping names none.
const QString UnknownName = QStringLiteral("Unknown");

// The parts an import adds are its icons' only copy: a full disk fails the write rather than leaving a short file.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Empty bytes count as a failure, so an export or encode that gave nothing leaves no file and
    // no entry.
    return !bytes.isEmpty() && pt::wholeFile::replace(path, bytes);
}

// Empty when the image could not be encoded.
QByteArray pngData(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    // The PNG is written into `data` through the buffer; a failed open or save returns an empty
    // array, which writeFile then refuses.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return data;
}

QString uuidSVGPath(const QString& folder)
{
    // A random name for each glyph file, so the file name does not depend on the glyph's
    // character, which may be empty or shared.
    return QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".svg"));
}

// The glyph's entry named by its code, with the mapping's name and tags for the lookup code (each only when a
// non-empty string).
PTImportExpansion::Entry glyphEntry(const QString& path, const QString& code, const PTImportMapper* mapper,
                                    const QString& lookup)
{
    // The name and unicode both start as the code, tags start empty, and the entry is temporary. A
    // mapping's name replaces the code only when it is non-empty. The mapping's tags are always
    // taken, even when they are empty.
    PTImportExpansion::Entry entry{path, code, code, {}, true};
    if (mapper) {
        // Empty for a code the mapping does not know, so the defaults stay.
        const QJsonObject meta = mapper->metaForUnicode(lookup);
        if (const QString name = meta.value(QStringLiteral("name")).toString(); !name.isEmpty())
            entry.name = name;
        entry.tags = meta.value(QStringLiteral("tags")).toString();
    }
    return entry;
}

// An SVG font's glyph carries its character; mappings name glyphs by code as well.
QString mappingCode(const QString& unicode, const PTImportMapper* mapper)
{
    const QList<uint> codePoints = unicode.toUcs4();
    // The character itself is the key when there is no mapper, when it is not exactly one code
    // point (toUcs4 joins a surrogate pair into one), or when the mapping knows it as is.
    // Otherwise the key comes from keyForCodePoint, so a glyph "A" that the mapping does not know
    // as "a" is looked up by the key of U+0041.
    if (!mapper || codePoints.size() != 1 || !mapper->metaForUnicode(unicode).isEmpty())
        return unicode;
    return PTSVGFontConverter::keyForCodePoint(char32_t(codePoints.first()));
}

// The picture's size and pixels, to know a picture that a file holds more than once.
QByteArray pictureDigest(const QImage& image)
{
    // After conversion to one format, pixels decoded in different formats hash alike. Exactly 4
    // bytes per pixel are read from each line, leaving out any padding at the line's end.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The size goes in first, so a 2x8 and a 4x4 picture with the same bytes still differ.
    hash.addData(QByteArray::number(pixels.width()) + 'x' + QByteArray::number(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(pixels.constScanLine(y)), 4 * pixels.width()));
    return hash.result();
}

} // namespace

QVector<PTImportExpansion::Entry> PTImportExpansion::expand(const QString& path, PTImportFileType type,
                                                            const QString& folder, QString* issue)
{
    // A folder that cannot be made gives no entries, even for types that would have returned the
    // original path.
    if (!QDir().mkpath(folder))
        return {};
    switch (type) {
    case PTImportFileType::SVG:
        return expandSVG(path, folder, issue);
    case PTImportFileType::OTF:
    case PTImportFileType::TTF:
        return expandFont(path, folder);
    case PTImportFileType::ICNS:
    case PTImportFileType::ICO:
        return expandBitmapRepresentations(path, type, folder);
    // Other types do not expand: no entries.
    default:
        return {};
    }
}

QVector<PTImportExpansion::Entry> PTImportExpansion::expandSVG(const QString& path, const QString& folder,
                                                               QString* issue)
{
    // The wrapper is handed to the parse and collects the nested documents read back below through
    // SVGs().
    PTImporter2SVGWrapper wrapper;
    // The cache is bypassed: a cached document reports no nested documents.
    const PTSVG::Result parsed = PTSVG::svgWithFile(path, false, &wrapper);
    QVector<Entry> entries;
    // Every part is named after the source file, and one namer serves all parts of this file.
    const QString ownName = QFileInfo(path).fileName();
    PTFileNamer namer;
    // A part whose write fails is dropped without a word. A part with an empty identifier keeps
    // name unset, so the written file gives its own name.
    const auto addPart = [&](const std::shared_ptr<PTSVG>& part, const QString& identifier) {
        const QString target = QDir(folder).filePath(PTSafeUniqueFileName(ownName, folder, namer));
        if (!writeFile(target, part->SVGStringWithOptions(PTSVGExport::ImportOptions).toUtf8()))
            return;
        Entry entry{target, std::nullopt, {}, {}, true};
        if (!identifier.isEmpty())
            entry.name = identifier;
        entries.append(entry);
    };
    // Order of entries: nested documents first, then symbols, then the file itself or its glyphs.
    for (const std::shared_ptr<PTSVG>& sub : wrapper.SVGs())
        addPart(sub, sub->identifier());
    const PTImportSymbolSheet::Sheet sheet = PTImportSymbolSheet::symbols(path);
    for (const PTImportSymbolSheet::Symbol& symbol : sheet.symbols) {
        // A symbol whose text does not parse is skipped.
        if (const PTSVG::Result part = PTSVG::svgWithString(symbol.svgText))
            addPart(*part, symbol.identifier);
    }
    // The issue is set only when symbols were left out; otherwise the caller's string is
    // untouched.
    if (issue && sheet.leftOut > 0)
        *issue = sheet.issue();
    // A sheet is often not drawn itself and has no size of its own: its parts still come in, without it.
    if (!parsed)
        return entries;
    const std::shared_ptr<PTSVG>& document = *parsed;
    // A plain document comes in as itself, after its parts: not temporary, nothing overridden.
    if (!document->isFont()) {
        entries.append(Entry{path});
        return entries;
    }
    // Null when no mapping fits; glyphEntry and mappingCode both work without one.
    const std::shared_ptr<const PTImportMapper> mapper = PTImportMapper::mapperForURL(path);
    for (const std::shared_ptr<PTSVGPath>& glyph : document->rootNode()->glyphs()) {
        const std::shared_ptr<PTSVG> converted = PTSVGFontConverter::convertPTSVGPathToSVG(*glyph);
        const QString target = uuidSVGPath(folder);
        // A glyph that does not convert or write is skipped.
        if (!converted || !writeFile(target, converted->SVGStringWithOptions(PTSVGExport::ImportOptions).toUtf8()))
            continue;
        Entry entry = glyphEntry(target, glyph->unicode(), mapper.get(), mappingCode(glyph->unicode(), mapper.get()));
        if (!entry.name || entry.name->isEmpty())
            entry.name = UnknownName;
        entries.append(entry);
    }
    return entries;
}

// The converter calls back once per glyph with its code. The code serves both as the lookup key
// and as the entry's unicode, without the code-point fallback used for SVG fonts. A null document
// or a failed write leaves the glyph out.
QVector<PTImportExpansion::Entry> PTImportExpansion::expandFont(const QString& path, const QString& folder)
{
    PTSVGFontConverter converter(path);
    const std::shared_ptr<const PTImportMapper> mapper = PTImportMapper::mapperForURL(path);
    QVector<Entry> entries;
    converter.enumerate([&](const QString& code, const std::shared_ptr<PTSVG>& svg) {
        const QString target = uuidSVGPath(folder);
        if (svg && writeFile(target, svg->SVGStringWithOptions(PTSVGExport::ImportOptions).toUtf8()))
            entries.append(glyphEntry(target, code, mapper.get(), code));
    });
    return entries;
}

QVector<PTImportExpansion::Entry> PTImportExpansion::expandBitmapRepresentations(const QString& path,
                                                                                   PTImportFileType type,
                                                                                   const QString& folder)
{
    // The original comes first, so a file with no readable picture still gives one entry.
    QVector<Entry> entries{Entry{path}};
    pt::ImageFileReader file(path);
    QImageReader& reader = file.reader();
    const QString base = QFileInfo(path).completeBaseName();
    PTFileNamer namer;
    // A directory may list one picture thousands of times: it becomes one part.
    QSet<QByteArray> taken;
    // A reader may report no count; at least one read is still tried.
    for (int index = 0; index < std::max(reader.imageCount(), 1); ++index) {
        // The first picture is read without a jump. A failed jump ends the loop, since later
        // indices would fail too.
        if (index > 0 && !reader.jumpToImage(index))
            break;
        // Taken before read(), while the reader is still on this picture.
        const QByteArray subType = reader.subType();
        const QImage image = reader.read();
        if (image.isNull() || image.width() <= 0)
            continue;
        // For ICNS, the sub type gives the size in points and the density. ICO uses the pixel size
        // at scale 1.
        const std::optional<imageHeaderProbe::IcnsGeometry> geometry =
            type == PTImportFileType::ICNS ? imageHeaderProbe::icnsGeometry(subType) : std::nullopt;
        const int scale = geometry ? geometry->scale : 1;
        const int width = geometry ? geometry->points : image.width();
        const int height = geometry ? geometry->points : image.height();
        if (width <= 0 || height <= 0)
            continue;
        const QString suffix = scale >= 2 ? QStringLiteral("@%1x").arg(scale) : QString();
        const QString name = QStringLiteral("%1-%2x%3%4.png").arg(base).arg(width).arg(height).arg(suffix);
        // An ICNS picture at another density is another part.
        const QByteArray digest = (geometry ? subType : QByteArray()) + pictureDigest(image);
        if (taken.contains(digest))
            continue;
        taken.insert(digest);
        const QString target = QDir(folder).filePath(PTUniqueFileName(name, folder, namer));
        if (writeFile(target, pngData(image)))
            entries.append(Entry{target, std::nullopt, {}, {}, true});
        else
            qCWarning(lcTransfer).noquote() << "import: representation not written:" << target;
    }
    return entries;
}

/*
 * Turns SVG files, bytes or strings into a node tree rooted at a PTSVGParser. Each entry point
 * parses XML into a DOM and hands its root element to groupForElement, which registers the path
 * commands, runs the tree builder and rejects a document that is neither a font nor has a positive
 * view box. Large inputs give freed memory back right after parsing and again when the tree itself
 * goes.
 */
#include "svg/parse/PTSVGParser.h"

#include "platform/runtime/FreedMemory.h"
#include "platform/runtime/Logging.h"
#include "svg/parse/PTSVGCommand.h"
#include "svg/PTSVGError.h"
#include "svg/parse/PTSVGParseBudget.h"
#include "svg/parse/PTSVGTreeBuilder.h"
#include "svg/dom/PTSVGXmlReader.h"

#include <QFile>

#include <new>

namespace {

PTSVGParser::Result parseDocument(std::unique_ptr<PTSVGXmlNode> document, const QString& errorMessage,
                                  const PTSVGParser::FoundSubSVG& foundSubSVG)
{
    if (!document) {
        qCDebug(lcSvg) << "XML not accepted:" << errorMessage;
        return PTSVGError::make(PTSVGError::XMLRejected);
    }
    return PTSVGParser::groupForElement(*document->firstElementChild(), foundSubSVG);
}

// A document of `size` bytes has been parsed and its DOM freed. A large one gives that memory back now, and its
// tree's when the last holder lets go of it (a cache, a preview, an import's worker).
PTSVGParser::Result releasingWhenFreed(PTSVGParser::Result result, qint64 size)
{
    // size is in bytes; smaller documents skip both releases.
    if (size < pt::FreedMemory::LargeWork)
        return result;
    pt::FreedMemory::release();
    if (!result.ok())
        return result;
    std::shared_ptr<PTSVGParser> tree = std::move(*result);
    PTSVGParser* parser = tree.get();
    // The returned pointer owns the original through its deleter: when its last copy goes, the
    // deleter drops the tree and only then releases memory, so the release sees what the tree
    // freed.
    return std::shared_ptr<PTSVGParser>(parser, [tree = std::move(tree)](PTSVGParser*) mutable {
        tree.reset();
        pt::FreedMemory::release();
    });
}

} // namespace

PTSVGParser::Result PTSVGParser::groupForFileURL(const QString& path, const FoundSubSVG& foundSubSVG)
{
    QFile file(path);
    // The size is checked before reading, so a file over MaximumFileSize never loads.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaximumFileSize)
        return PTSVGError::make(PTSVGError::ReadFailed);
    const QByteArray data = file.readAll();
    // A short read fails instead of parsing a truncated document.
    if (data.size() != file.size())
        return PTSVGError::make(PTSVGError::ReadFailed);
    return groupForSVGData(data, foundSubSVG);
}

PTSVGParser::Result PTSVGParser::groupForSVGData(const QByteArray& data, const FoundSubSVG& foundSubSVG)
{
    QString message;
    auto document = PTSVGXmlReader::parse(data, &message);
    return releasingWhenFreed(parseDocument(std::move(document), message, foundSubSVG), data.size());
}

PTSVGParser::Result PTSVGParser::groupForSVGString(const QString& text, const FoundSubSVG& foundSubSVG)
{
    QString message;
    auto document = PTSVGXmlReader::parse(text, &message);
    // A QString holds two bytes per character, so 1,000 characters count as 2,000 bytes against
    // the threshold.
    return releasingWhenFreed(parseDocument(std::move(document), message, foundSubSVG), text.size() * qint64(2));
}

PTSVGParser::Result PTSVGParser::groupForElement(const PTSVGXmlNode& root, const FoundSubSVG& foundSubSVG,
                                                 const QSizeF* parentViewport, PTSVGParseBudget* budget)
{
    PTSVGCommand::registerAll();
    auto parser = std::make_shared<PTSVGParser>();
    // Used only when no budget is passed, so a top-level document starts fresh while nested ones
    // draw on their parent's.
    PTSVGParseBudget ownBudget;
    try {
        PTSVGTreeBuilder(*parser, root, foundSubSVG, parentViewport, budget ? *budget : ownBudget).parse();
    } catch (const std::bad_alloc&) {
        // Running out of memory while building becomes a BuildFailed error; other exceptions pass
        // through.
        return PTSVGError::make(PTSVGError::BuildFailed);
    }
    const QRectF viewBox = parser->viewBox();
    // Written as !(w > 0) so a NaN width or height fails as well as zero or negative; a font needs
    // no view box.
    if (!parser->isFont() && (viewBox.isNull() || !(viewBox.width() > 0) || !(viewBox.height() > 0)))
        return PTSVGError::make(PTSVGError::NoViewBox);
    return parser;
}

std::vector<std::shared_ptr<PTSVGParser>> PTSVGParser::subSVGs(bool recursive) const
{
    if (!recursive)
        return subSVGs_;
    std::vector<std::shared_ptr<PTSVGParser>> all;
    for (const auto& nested : subSVGs_) {
        all.push_back(nested);
        // Depth first: A holding B, which holds C, followed by D gives B, C, D.
        const auto deeper = nested->subSVGs(true);
        all.insert(all.end(), deeper.begin(), deeper.end());
    }
    return all;
}

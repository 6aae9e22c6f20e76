#include "transfer/import/PTImportSymbolSheet.h"

#include "platform/runtime/Logging.h"
#include "svg/PTSVGUtils.h"
#include "svg/dom/PTSVGXmlReader.h"
#include "svg/dom/PTSVGXmlWriter.h"
#include "svg/parse/PTSVGParser.h"
#include "transfer/import/PTImportSymbolDefinitions.h"

#include <QFile>

#include <vector>

namespace {

bool isElement(const PTSVGXmlNode& node, QStringView name)
{
    return node.isElement() && node.localName() == name;
}

// What places a symbol where it is used; the document made of it is a place of its own.
bool placesTheSymbol(QStringView name)
{
    for (const QStringView placing : {u"id", u"viewBox", u"x", u"y", u"width", u"height", u"refX", u"refY"})
        if (name == placing)
            return true;
    return name.startsWith(u"xmlns");
}

// The symbol as a document: sized by its view box, with the sheet's namespaces, the rules and definitions it
// refers to, and the symbol's content.
QString documentFor(const PTSVGXmlNode& symbol, const PTSVGXmlNode& sheet, const PTImportSymbolDefinitions& shared)
{
    PTSVGXmlNode root(PTSVGXmlNode::Kind::Element, QStringLiteral("svg"));
    root.setAttribute(QStringLiteral("xmlns"), QStringLiteral("http://www.w3.org/2000/svg"));
    for (const PTSVGXmlNode::Attribute& attribute : sheet.attributes())
        if (attribute.name.startsWith(QLatin1String("xmlns:")))
            root.setAttribute(attribute.name, attribute.value);
    if (const QString* viewBox = symbol.attribute(u"viewBox")) {
        root.setAttribute(QStringLiteral("viewBox"), *viewBox);
        const std::vector<double> numbers = PTSVGUtils::parseViewBox(*viewBox);
        if (numbers.size() == 4) {
            root.setAttribute(QStringLiteral("width"), QString::number(numbers[2]));
            root.setAttribute(QStringLiteral("height"), QString::number(numbers[3]));
        }
    } else {
        for (const QStringView size : {u"width", u"height"})
            if (const QString* value = symbol.attribute(size))
                root.setAttribute(size.toString(), *value);
    }
    for (std::unique_ptr<PTSVGXmlNode>& carried : shared.carriedBy(symbol))
        root.appendChild(std::move(carried));
    // The symbol's presentation attributes go on a group around its content, where references to the
    // definitions resolve as they do inside the sheet.
    PTSVGXmlNode* content = &root;
    for (const PTSVGXmlNode::Attribute& attribute : symbol.attributes()) {
        if (placesTheSymbol(attribute.name))
            continue;
        if (content == &root)
            content = root.appendChild(std::make_unique<PTSVGXmlNode>(PTSVGXmlNode::Kind::Element, QStringLiteral("g")));
        content->setAttribute(attribute.name, attribute.value);
    }
    for (const auto& child : symbol.children())
        content->appendChild(child->clone());
    return PTSVGXmlWriter::toString(root);
}

} // namespace

QString PTImportSymbolSheet::Sheet::issue() const
{
    return leftOut > 0 ? LeftOutReason.arg(leftOut).arg(symbols.size() + leftOut) : QString();
}

PTImportSymbolSheet::Sheet PTImportSymbolSheet::symbols(const QString& path, qint64 maximumTextSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > PTSVGParser::MaximumFileSize)
        return {};
    const std::unique_ptr<PTSVGXmlNode> document = PTSVGXmlReader::parse(file.readAll());
    const PTSVGXmlNode* sheet = document ? document->firstElementChild() : nullptr;
    if (!sheet || !isElement(*sheet, u"svg"))
        return {};

    // In document order, without recursion: symbols outside other symbols, those inside definitions included.
    std::vector<const PTSVGXmlNode*> found;
    std::vector<const PTSVGXmlNode*> pending{sheet};
    while (!pending.empty()) {
        const PTSVGXmlNode* node = pending.back();
        pending.pop_back();
        if (node != sheet && isElement(*node, u"symbol")) {
            found.push_back(node);
            continue;
        }
        for (auto child = node->children().rbegin(); child != node->children().rend(); ++child)
            if ((*child)->isElement())
                pending.push_back(child->get());
    }
    const PTImportSymbolDefinitions shared(*sheet);
    // Shared definitions many symbols refer to are copied into each: the documents of a sheet stop at a bound,
    // and the file is listed with how many symbols that left out.
    Sheet result;
    QVector<Symbol>& symbols = result.symbols;
    qint64 written = 0;
    for (const PTSVGXmlNode* symbol : found) {
        Symbol made{symbol->attributeValue(u"id").trimmed(), documentFor(*symbol, *sheet, shared)};
        written += made.svgText.size();
        if (written > maximumTextSize) {
            result.leftOut = qsizetype(found.size()) - symbols.size();
            qCWarning(lcTransfer).noquote() << "import: symbols past" << symbols.size() << "left out of" << path;
            break;
        }
        symbols.append(std::move(made));
    }
    return result;
}

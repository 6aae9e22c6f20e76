#include "svg/dom/PTSVGXmlReader.h"

#include <QXmlStreamReader>

namespace {

// Takes the token the reader is at into the tree below `current`; answers the node the next token goes into.
PTSVGXmlNode* build(const QXmlStreamReader& reader, QXmlStreamReader::TokenType token, PTSVGXmlNode* current)
{
    using Kind = PTSVGXmlNode::Kind;
    switch (token) {
    case QXmlStreamReader::StartElement: {
        auto element = std::make_unique<PTSVGXmlNode>(Kind::Element, reader.qualifiedName().toString());
        for (const auto& attribute : reader.attributes())
            element->setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        // Namespace declarations are attributes to a reader that does not process namespaces; keep them so
        // that the tree writes back out as it came in.
        for (const auto& declaration : reader.namespaceDeclarations()) {
            const QString name = declaration.prefix().isEmpty()
                ? QStringLiteral("xmlns")
                : QStringLiteral("xmlns:") + declaration.prefix().toString();
            if (!element->hasAttribute(name))
                element->setAttribute(name, declaration.namespaceUri().toString());
        }
        return current->appendChild(std::move(element));
    }
    case QXmlStreamReader::EndElement:
        return current->parent();
    case QXmlStreamReader::Characters: {
        const Kind kind = reader.isCDATA() ? Kind::CData : Kind::Text;
        if (kind == Kind::Text && !current->children().empty() && current->children().back()->kind() == Kind::Text) {
            // Entity expansion can split one run of text into several tokens.
            auto* last = current->children().back().get();
            last->setText(last->text() + reader.text().toString());
            return current;
        }
        if (current->kind() == Kind::Document)
            return current;
        auto text = std::make_unique<PTSVGXmlNode>(kind);
        text->setText(reader.text().toString());
        current->appendChild(std::move(text));
        return current;
    }
    case QXmlStreamReader::Comment: {
        auto comment = std::make_unique<PTSVGXmlNode>(Kind::Comment);
        comment->setText(reader.text().toString());
        current->appendChild(std::move(comment));
        return current;
    }
    case QXmlStreamReader::ProcessingInstruction: {
        auto instruction = std::make_unique<PTSVGXmlNode>(Kind::ProcessingInstruction,
                                                          reader.processingInstructionTarget().toString());
        instruction->setText(reader.processingInstructionData().toString());
        current->appendChild(std::move(instruction));
        return current;
    }
    default:
        // The declaration, the DTD (its internal entities already serve the reader) and unresolved
        // entity references, which stand for external entities that are never loaded.
        return current;
    }
}

// Reads the whole document within the limits, building its tree below `document` when one is given: a check
// alone refuses exactly what a parse refuses, without the cost of the tree.
bool read(QXmlStreamReader& reader, PTSVGXmlNode* document, QString* errorMessage)
{
    reader.setNamespaceProcessing(false);
    reader.setEntityExpansionLimit(PTSVGXmlReader::EntityExpansionLimit);
    PTSVGXmlNode* current = document;
    int depth = 0;
    qsizetype count = 0;
    bool rooted = false;
    auto fail = [&](const QString& message) {
        if (errorMessage)
            *errorMessage = message;
        return false;
    };
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (++count > PTSVGXmlReader::MaximumNodeCount)
            return fail(QStringLiteral("too many XML nodes"));
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > PTSVGXmlReader::MaximumDepth)
                return fail(QStringLiteral("elements nested too deeply"));
            rooted = true;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
        if (current)
            current = build(reader, token, current);
    }
    if (reader.hasError())
        return fail(reader.errorString());
    if (!rooted)
        return fail(QStringLiteral("no root element"));
    return true;
}

std::unique_ptr<PTSVGXmlNode> parsed(QXmlStreamReader& reader, QString* errorMessage)
{
    auto document = std::make_unique<PTSVGXmlNode>(PTSVGXmlNode::Kind::Document);
    return read(reader, document.get(), errorMessage) ? std::move(document) : nullptr;
}

} // namespace

std::unique_ptr<PTSVGXmlNode> PTSVGXmlReader::parse(const QByteArray& data, QString* errorMessage)
{
    QXmlStreamReader reader(data);
    return parsed(reader, errorMessage);
}

std::unique_ptr<PTSVGXmlNode> PTSVGXmlReader::parse(const QString& text, QString* errorMessage)
{
    QXmlStreamReader reader(text);
    return parsed(reader, errorMessage);
}

bool PTSVGXmlReader::isReadable(const QByteArray& data)
{
    QXmlStreamReader reader(data);
    return read(reader, nullptr, nullptr);
}

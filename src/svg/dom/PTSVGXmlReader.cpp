#include "svg/dom/PTSVGXmlReader.h"

#include "svg/dom/PTSVGAttributeListDeclarations.h"
#include "svg/dom/PTSVGStartTagAttributes.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

namespace {

// Where an XML declaration is looked for its encoding: it takes a line; what follows is not looked at.
constexpr qsizetype DeclarationWindow = 256;
const QString IncorrectlyEncoded = QStringLiteral("incorrectly encoded content");

// The encoding the XML declaration at the start names, if any: "ISO-8859-1" of <?xml ... encoding="ISO-8859-1"?>.
QString declaredEncoding(QByteArrayView data)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"(^<\?xml\s[^>]*?\bencoding\s*=\s*(["'])([A-Za-z][A-Za-z0-9._-]*)\1)"));
    return declaration.match(QString::fromLatin1(data.first(std::min<qsizetype>(data.size(), DeclarationWindow))))
        .captured(2);
}

// Whether the reader, given the bytes themselves, reads them as UTF-8, as the counts made before it do: no byte
// order mark or pattern of another encoding, and an XML declaration, if any, that ends where declaredEncoding looks
// and names none or UTF-8.
bool readAsUtf8(const QByteArray& data, std::optional<QStringDecoder::Encoding> detected)
{
    if (detected && *detected != QStringDecoder::Utf8)
        return false;
    const QByteArrayView text = QByteArrayView(data).sliced(detected ? 3 : 0);
    if (!text.startsWith("<?xml"))
        return true;
    if (text.first(std::min<qsizetype>(text.size(), DeclarationWindow)).indexOf("?>") < 0)
        return false;
    const QString name = declaredEncoding(text);
    return name.isEmpty() || name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
}

bool fail(QString* errorMessage, const QString& message)
{
    if (errorMessage)
        *errorMessage = message;
    return false;
}

// A document as the counts and the reader read it: the counts read its text in UTF-8, the reader that text or, when
// the bytes were in another encoding, their decoded text, so that the entity references counted are the ones the
// reader meets, whatever the encoding.
struct Source {
    QByteArray utf8;
    std::optional<QString> decoded;
};

// The text of the bytes: by their byte order mark or the UTF-16 or UTF-32 pattern of the first '<', else by the
// encoding the XML declaration names, else as UTF-8. Bytes that are UTF-8 already are taken as they are.
std::optional<Source> source(const QByteArray& data, QString* errorMessage)
{
    const auto detected = QStringDecoder::encodingForData(data, u'<');
    if (readAsUtf8(data, detected)) {
        if (!QByteArrayView(data).isValidUtf8()) {
            fail(errorMessage, IncorrectlyEncoded);
            return std::nullopt;
        }
        return Source{data, std::nullopt};
    }
    QStringDecoder decoder;
    if (detected) {
        decoder = QStringDecoder(*detected);
    } else {
        const QString name = declaredEncoding(data);
        decoder = name.isEmpty() ? QStringDecoder(QStringDecoder::Utf8) : QStringDecoder(name.toLatin1().constData());
        if (!decoder.isValid()) {
            fail(errorMessage, QStringLiteral("encoding %1 is unsupported").arg(name));
            return std::nullopt;
        }
    }
    QString text = decoder.decode(data);
    if (decoder.hasError()) {
        fail(errorMessage, IncorrectlyEncoded);
        return std::nullopt;
    }
    return Source{text.toUtf8(), std::move(text)};
}

// How many entity references the text makes: '&name;' (but for the five predefined names, which stand for one
// character and cannot be declared anew) and '%name;'. Those inside comments or CDATA count as well, which only
// makes the bound tighter.
qsizetype entityReferenceCount(QByteArrayView text)
{
    static constexpr QByteArrayView predefined[]{"lt", "gt", "amp", "apos", "quot"};
    // The reader takes names that XML does not ("a@b", "~a", a no-break space inside): anything up to a character
    // the reader never takes in a name counts as one here, as counting a reference too many is harmless and one too
    // few is not. A '#' starts a character reference.
    const auto isNameCharacter = [](char c) {
        return c != ';' && c != '&' && c != '%' && c != '<' && c != '>' && c != '"' && c != '\'' && c != '=' &&
               c != ' ' && c != '\t' && c != '\r' && c != '\n';
    };
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '&' && c != '%')
            continue;
        qsizetype end = i + 1;
        if (end == text.size() || text[end] == '#' || !isNameCharacter(text[end]))
            continue;
        while (end < text.size() && isNameCharacter(text[end]))
            ++end;
        const QByteArrayView name = text.sliced(i + 1, end - i - 1);
        if (end < text.size() && text[end] == ';' &&
            (c == '%' || std::find(std::begin(predefined), std::end(predefined), name) == std::end(predefined)))
            ++count;
        // A name ends at a delimiter: the next reference starts there at the earliest.
        i = end - 1;
    }
    return count;
}

// The characters the defaults of the element's attribute lists add to it, counted as if written out: ' name="value"'.
qsizetype defaultedCharacters(const QXmlStreamAttributes& attributes)
{
    qsizetype added = 0;
    for (const auto& attribute : attributes)
        added += attribute.isDefault() ? attribute.qualifiedName().size() + attribute.value().size() + 4 : 0;
    return added;
}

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
bool read(const Source& source, PTSVGXmlNode* document, QString* errorMessage)
{
    if (PTSVGAttributeListDeclarations::definitionCount(source.utf8) > PTSVGXmlReader::MaximumAttributeDefinitions)
        return fail(errorMessage, QStringLiteral("too many attributes declared"));
    if (PTSVGStartTagAttributes::mostAttributes(source.utf8) > PTSVGXmlReader::MaximumAttributeCount)
        return fail(errorMessage, QStringLiteral("an element with too many attributes"));
    QXmlStreamReader reader = source.decoded ? QXmlStreamReader(*source.decoded) : QXmlStreamReader(source.utf8);
    reader.setNamespaceProcessing(false);
    // The reader bounds what one reference adds, not how many there are: dividing the total between the
    // references the text makes bounds their sum, before anything is expanded.
    const qsizetype references = std::max<qsizetype>(1, entityReferenceCount(source.utf8));
    reader.setEntityExpansionLimit(int(std::min<qsizetype>(PTSVGXmlReader::EntityExpansionLimit,
                                                           PTSVGXmlReader::EntityExpansionTotalLimit / references)));
    PTSVGXmlNode* current = document;
    int depth = 0;
    qsizetype count = 0;
    // The reader hands each element the defaults it lacks, one copy each in the tree: a long default on many short
    // elements would otherwise multiply a small file many times over.
    qsizetype defaulted = 0;
    bool rooted = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (++count > PTSVGXmlReader::MaximumNodeCount)
            return fail(errorMessage, QStringLiteral("too many XML nodes"));
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > PTSVGXmlReader::MaximumDepth)
                return fail(errorMessage, QStringLiteral("elements nested too deeply"));
            defaulted += defaultedCharacters(reader.attributes());
            if (defaulted > PTSVGXmlReader::EntityExpansionTotalLimit)
                return fail(errorMessage, QStringLiteral("attribute defaults add too much"));
            rooted = true;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
        if (current)
            current = build(reader, token, current);
    }
    if (reader.hasError())
        return fail(errorMessage, reader.errorString());
    if (!rooted)
        return fail(errorMessage, QStringLiteral("no root element"));
    return true;
}

std::unique_ptr<PTSVGXmlNode> tree(const Source& text, QString* errorMessage)
{
    auto document = std::make_unique<PTSVGXmlNode>(PTSVGXmlNode::Kind::Document);
    return read(text, document.get(), errorMessage) ? std::move(document) : nullptr;
}

} // namespace

std::unique_ptr<PTSVGXmlNode> PTSVGXmlReader::parse(const QByteArray& data, QString* errorMessage)
{
    const std::optional<Source> text = source(data, errorMessage);
    return text ? tree(*text, errorMessage) : nullptr;
}

std::unique_ptr<PTSVGXmlNode> PTSVGXmlReader::parse(const QString& text, QString* errorMessage)
{
    return tree(Source{text.toUtf8(), text}, errorMessage);
}

bool PTSVGXmlReader::isReadable(const QByteArray& data)
{
    const std::optional<Source> text = source(data, nullptr);
    return text && read(*text, nullptr, nullptr);
}

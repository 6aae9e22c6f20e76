#pragma once

#include "svg/dom/PTSVGXmlNode.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Builds the ordered XML tree from text with QXmlStreamReader. Namespace processing is off (an undeclared
// prefix such as xlink: is fine); entities declared inside the document expand up to a limit for one reference
// and another for all of them together; attribute defaults declared inside it are taken up to the same total; no
// external entity or DTD is ever loaded. Deeply nested or huge documents, and elements of very many attributes,
// are refused.
class PTSVGXmlReader {
public:
    static constexpr int MaximumDepth = 256;
    static constexpr qsizetype MaximumNodeCount = 2'000'000;
    // Characters one entity reference may add to the document, its nested references included.
    static constexpr int EntityExpansionLimit = 65536;
    // Characters all the references of one document may add together: a quarter of the largest SVG file read.
    static constexpr qsizetype EntityExpansionTotalLimit = 16 * 1024 * 1024;
    // Attributes the document's own attribute lists may declare: the reader's work grows with the square of their
    // number as it reads them, and with their number for each element it reads after.
    static constexpr qsizetype MaximumAttributeDefinitions = 128;
    // Attributes one start tag may write: the reader's work on an element grows with the square of their number.
    // Icons write a few dozen at most.
    static constexpr qsizetype MaximumAttributeCount = 256;

    // Raw bytes: the encoding comes from the XML declaration or the byte order mark, UTF-8 otherwise.
    static std::unique_ptr<PTSVGXmlNode> parse(const QByteArray& data, QString* errorMessage = nullptr);
    static std::unique_ptr<PTSVGXmlNode> parse(const QString& text, QString* errorMessage = nullptr);
    // Whether parse takes the bytes, read through without building the tree: checking many files costs their
    // reading alone.
    static bool isReadable(const QByteArray& data);
};

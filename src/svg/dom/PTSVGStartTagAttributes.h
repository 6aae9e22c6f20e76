#pragma once

#include <QByteArrayView>

// The attributes the start tags of a document write, read from its text (UTF-8) before the XML reader sees it: the
// reader compares each attribute of an element with every one before it, so one element of many attributes costs
// the square of their number before the reader hands it over.
class PTSVGStartTagAttributes {
public:
    // Entity values declared inside other entity values are looked into this many levels deep; past that a value's
    // length stands for the attributes it may hold.
    static constexpr int MaximumNesting = 8;

    // The most attributes one start tag writes, counting the start tags of the document and those of its entities'
    // values, which the reader reads wherever a reference is made. Comments, CDATA and processing instructions are
    // passed over. Never less than the reader will meet in one start tag.
    static qsizetype mostAttributes(QByteArrayView document);
};

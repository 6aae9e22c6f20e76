#pragma once

#include <QtGlobal>

class PTItem;
class PTLicence;

// The toolbar filter's test of one item, kept apart from any widget so the grid controller and tests share it.
namespace itemFilter {

// Type filter tags.
enum TypeTag : qint64 {
    AllTypes = 1,
    SVG = 2,
    PDF = 3,
    Font = 4,
    GIF = 5,
    PNG = 6,
    ICNS = 7,
    WEBP = 8,
    ICO = 9,
    Vector = 500,
    // PNG, GIF and WebP only: the menu lists ICNS and ICO under it, but they are filtered by their own tags.
    Bitmap = 600,
};

// The type menus' entries in order: a title, its tag and its indentation level; a null title is a separator.
struct TypeEntry {
    const char* title;
    qint64 tag;
    int indent;
};
inline constexpr TypeEntry TypeEntries[] = {
    {"All", AllTypes, 0}, {nullptr, 0, 0},
    {"Vector", Vector, 0}, {"SVG", SVG, 1},
    {"PDF", PDF, 1},       {"Font", Font, 1},
    {nullptr, 0, 0},
    {"Bitmap", Bitmap, 0}, {"GIF", GIF, 1},
    {"PNG", PNG, 1},       {"WEBP", WEBP, 1},
    {"ICNS", ICNS, 1},     {"ICO", ICO, 1},
};

// What the filter reads of an item.
struct Facts {
    qint64 type = 0;
    bool hasUnicode = false;
    // The item's own licence, else its set's.
    const PTLicence* licence = nullptr;
};

// Whether the filter reads anything of the items: all types without a licence lets every item pass.
bool readsItems(qint64 type, const PTLicence* licence);
// With a licence, the item's own licence (else its set's) must be that very licence; then the type tag decides.
// An unknown tag lets every item pass.
bool factsAreViewable(const Facts& facts, qint64 type, const PTLicence* licence);
bool itemIsViewableInCurrentFilter(const PTItem& item, qint64 type, const PTLicence* licence);

} // namespace itemFilter

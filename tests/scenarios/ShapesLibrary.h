#pragma once

#include <QString>

namespace pt::test {

// Writes a library package at the path as Pictern leaves it: a store holding the set "Shapes" (folder "shapes")
// with the icons Circle, Square and Triangle, each with its file, a copy of the fixture's. False when something
// could not be written.
bool writeShapesLibrary(const QString& library);

} // namespace pt::test

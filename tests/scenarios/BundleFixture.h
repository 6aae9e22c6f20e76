#pragma once

#include <QString>

namespace pt::test {

// Writes NAME.pictern into the folder: an exchange bundle of one set of that name holding `count` icons ("Icon 0"
// ... in files icon-0.svg ...), each a copy of one fixture SVG. Answers the bundle's path, empty when it could not be
// written.
QString writeIconBundle(const QString& folder, const QString& name, const QString& setName, int count);

} // namespace pt::test

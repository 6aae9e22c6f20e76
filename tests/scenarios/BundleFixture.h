#pragma once

#include <QByteArray>
#include <QString>

namespace pt::test {

// Writes NAME.pictern into the folder: an exchange bundle of one set of that name holding `count` icons ("Icon 0"
// ... in files icon-0.svg ...), each a copy of one fixture SVG. Answers the bundle's path, empty when it could not be
// written.
QString writeIconBundle(const QString& folder, const QString& name, const QString& setName, int count);

// The bundle zipped as a server sends it, its folder at the top of the archive; empty when a file could not be read.
QByteArray zippedBundle(const QString& bundle);

} // namespace pt::test

#pragma once

#include <QStringList>

#include <functional>

// Real icons for the tests that read, draw and write theme icons, in a bounded time whatever themes are installed.
namespace themeSample {

// Regular files of each theme under /usr/share/icons (the themes link many names to one file), at most perTheme of
// each, taken at an even stride through the sorted names so that every context and size of a theme is met.
QStringList files(const QStringList& themes, qsizetype perTheme);
// Runs the check on every index below count on all cores; each call works on documents of its own.
void onAllCores(qsizetype count, const std::function<void(qsizetype)>& check);

} // namespace themeSample

/*
 * Builds the list of theme icons that the tests sample, and runs one check per index across
 * threads. files walks each theme's folder, skips symbolic links, sorts the paths and keeps an
 * evenly spaced subset. onAllCores starts its threads, which pull indices from one shared atomic
 * counter, and returns once every thread has joined.
 */
#include "ThemeSample.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace themeSample {

QStringList files(const QStringList& themes, qsizetype perTheme)
{
    QStringList sample;
    for (const QString& theme : themes) {
        QStringList all;
        QDirIterator it(QStringLiteral("/usr/share/icons/") + theme, {QStringLiteral("*.svg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info = it.nextFileInfo();
            if (!info.isSymLink())
                all << info.filePath();
        }
        all.sort();
        const qsizetype taken = std::min(perTheme, all.size());
        // With 10 files and perTheme 4, taken is 4 and the indices are 0, 2, 5 and 7. A theme with
        // no files gives taken 0, so the loop never divides by zero.
        for (qsizetype index = 0; index < taken; ++index)
            sample << all[index * all.size() / taken];
    }
    return sample;
}

void onAllCores(qsizetype count, const std::function<void(qsizetype)>& check)
{
    std::atomic<qsizetype> next{0};
    std::vector<std::thread> threads;
    // hardware_concurrency may report 0, so at least one thread always runs.
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        threads.emplace_back([&] {
            for (qsizetype index = next++; index < count; index = next++)
                check(index);
        });
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace themeSample

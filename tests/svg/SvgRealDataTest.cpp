// The SVG icons of the installed icon themes (a fixed sample of each) and the conformance cases parse and draw
// without a crash or a hang.
#include "SvgTestTrees.h"
#include "ThemeSample.h"
#include "svg/PTSVG.h"
#include "svg/parse/PTSVGParser.h"

#include <QDirIterator>
#include <QMap>

#include <gtest/gtest.h>

#include <mutex>

// A fixed sample of each theme, so that the time stays bounded whatever the themes hold; how fast a file parses is
// measured by the benchmarks, not here.
TEST(SvgRealData, ThemeIconsParseAndDrawAt64Pixels)
{
    const QStringList files =
        themeSample::files({QStringLiteral("Papirus"), QStringLiteral("breeze"), QStringLiteral("breeze-dark")}, 4000);
    if (files.isEmpty())
        GTEST_SKIP() << "papirus-icon-theme and breeze-icon-theme are not installed";
    std::mutex mutex;
    QStringList failures;
    themeSample::onAllCores(files.size(), [&](qsizetype index) {
        const auto result = PTSVGParser::groupForFileURL(files[index]);
        pt::Error error;
        const QImage image =
            result.ok() ? PTSVG::svgWithParsedTree(result.value())->imageWithSize({64, 64}, false, &error) : QImage();
        if (!result.ok() || image.isNull() || !error.isNull()) {
            std::lock_guard lock(mutex);
            failures << files[index] + QStringLiteral(": ")
                            + (result.ok() ? error.toString() : result.error().toString());
        }
    });
    failures.sort();
    EXPECT_EQ(failures.join(u'\n'), QString());
    std::printf("parsed and drew %lld theme icons\n", qlonglong(files.size()));
}

TEST(SvgRealData, EveryConformanceCaseParses)
{
    const QString folder = svgtest::suiteFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "the SVG conformance cases are not beside the repository";
    // Cases whose failure to parse is expected, with the reason.
    const QMap<QString, qint64> expected = {
        // QXmlStreamReader refuses markup inside an entity value.
        {QStringLiteral("structure/svg/elements-via-ENTITY-reference-3.svg"), 1},
        // Neither a size nor a view box: nothing to fit into a rectangle.
        {QStringLiteral("structure/svg/no-size.svg"), 4},
    };
    int count = 0;
    QDirIterator it(folder, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString name = file.mid(folder.size() + 1);
        const auto result = PTSVGParser::groupForFileURL(file);
        ++count;
        if (expected.contains(name))
            EXPECT_TRUE(!result.ok() && result.error().code == expected.value(name)) << name.toStdString();
        else
            EXPECT_TRUE(result.ok()) << name.toStdString() << ": " << result.error().toString().toStdString();
    }
    EXPECT_GT(count, 300);
}

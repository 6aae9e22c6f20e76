#include "ExportTestFiles.h"
#include "TestSupport.h"

#include "svg/PTSVG.h"
#include "transfer/import/PTImportSymbolSheet.h"

#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

QString writeSheet(const QTemporaryDir& dir, const QString& body)
{
    const QString path = dir.filePath("sprite.svg");
    pt::test::writeFile(path, (QStringLiteral(R"svg(<svg xmlns="http://www.w3.org/2000/svg" )svg"
                                              R"svg(xmlns:xlink="http://www.w3.org/1999/xlink" style="display: none">)svg")
                               + body + QStringLiteral("</svg>"))
                                  .toUtf8());
    return path;
}

// Symbols with ids sym-0, sym-1, ..., each a square of class c<index>.
QString squares(int count)
{
    QString symbols;
    for (int i = 0; i < count; ++i)
        symbols += QStringLiteral(R"svg(<symbol id="sym-%1" viewBox="0 0 24 24"><path class="c%1" d="M0 0h24v24H0z"/></symbol>)svg")
                       .arg(i);
    return symbols;
}

} // namespace

// A symbol's document carries the style rules its classes and ids select, the definitions it refers to by url()
// or href (in its attributes and in its own style sheet), and through them what those refer to in turn; reference
// cycles end.
TEST(ImportSymbolSheet, EachSymbolCarriesOnlyWhatItRefersTo)
{
    QTemporaryDir dir;
    const QString path = writeSheet(dir, QStringLiteral(R"svg(
  <style>.a{fill:#ff0000}.b{fill:#00ff00}.c{fill:url(#grad)}#inner .d{fill:#123456}path{stroke:none}</style>
  <defs>
    <linearGradient id="stops"><stop offset="0" stop-color="#0000ff"/><stop offset="1" stop-color="#0000ff"/></linearGradient>
    <linearGradient id="grad" xlink:href="#stops"/>
    <linearGradient id="own-paint"><stop offset="0" stop-color="#00ff00"/><stop offset="1" stop-color="#00ff00"/></linearGradient>
    <clipPath id="clip"><rect class="e" width="20" height="20"/></clipPath>
    <pattern id="loop-1" width="4" height="4"><use href="#loop-2"/></pattern>
    <pattern id="loop-2" width="4" height="4"><use xlink:href="#loop-1"/></pattern>
    <symbol id="uses-a" viewBox="0 0 24 24"><path class="a" d="M0 0h24v24H0z"/></symbol>
  </defs>
  <style>.e{opacity:0.5}</style>
  <symbol id="uses-c" viewBox="0 0 24 24"><path class="c" d="M0 0h24v24H0z"/></symbol>
  <symbol id="uses-clip" viewBox="0 0 24 24" clip-path="url(#clip)"><g id="inner"><path class="d" d="M0 0h24v24H0z"/></g></symbol>
  <symbol id="cycle" viewBox="0 0 24 24"><path fill="url('#loop-1')" d="M0 0h24v24H0z"/></symbol>
  <symbol id="own-style" viewBox="0 0 24 24"><style>.own{fill:url(#own-paint)}</style><path class="own" d="M0 0h24v24H0z"/></symbol>
)svg"));
    struct Case {
        QString identifier;
        // What it keeps; of `everything`, the rest must stay out.
        QStringList kept;
        QColor colour;
    };
    const QStringList everything{".a{", ".b{", ".c{", "#inner .d{", ".e{", "id=\"stops\"", "id=\"grad\"",
                                 "id=\"clip\"", "id=\"loop-1\"", "id=\"loop-2\"", "id=\"own-paint\""};
    const Case cases[] = {
        {"uses-a", {".a{fill:#ff0000}", "path{stroke:none}"}, Qt::red},
        {"uses-c", {".c{fill:url(#grad)}", "id=\"grad\"", "id=\"stops\"", "path{stroke:none}"}, Qt::blue},
        {"uses-clip", {"id=\"clip\"", ".e{opacity:0.5}", "#inner .d{fill:#123456}"}, {}},
        {"cycle", {"id=\"loop-1\"", "id=\"loop-2\""}, {}},
        {"own-style", {"id=\"own-paint\"", "path{stroke:none}"}, Qt::green},
    };
    const PTImportSymbolSheet::Sheet sheet = PTImportSymbolSheet::symbols(path);
    ASSERT_EQ(sheet.symbols.size(), std::size(cases));
    EXPECT_EQ(sheet.leftOut, 0);
    EXPECT_TRUE(sheet.issue().isEmpty());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& expected = cases[i];
        const PTImportSymbolSheet::Symbol& symbol = sheet.symbols[qsizetype(i)];
        SCOPED_TRACE(symbol.svgText.toStdString());
        EXPECT_EQ(symbol.identifier, expected.identifier);
        for (const QString& text : expected.kept)
            EXPECT_TRUE(symbol.svgText.contains(text)) << "lost: " << text.toStdString();
        for (const QString& text : everything) {
            const bool wanted = std::any_of(expected.kept.begin(), expected.kept.end(),
                                            [&](const QString& kept) { return kept.startsWith(text); });
            EXPECT_TRUE(wanted || !symbol.svgText.contains(text)) << "carried: " << text.toStdString();
        }
        if (expected.colour.isValid()) {
            const PTSVG::Result part = PTSVG::svgWithString(symbol.svgText);
            ASSERT_TRUE(part);
            EXPECT_EQ((*part)->imageWithSize({24, 24}).pixelColor(4, 4), expected.colour);
        }
    }
}

// Hundreds of symbols sharing a style sheet far larger than any of them all come in, each document near its
// own size, well inside a bound that the whole style sheet in every document would pass many times over.
TEST(ImportSymbolSheet, ASheetSharingALargeStyleSheetComesInWhole)
{
    constexpr int Count = 400;
    QTemporaryDir dir;
    QString rules;
    for (int i = 0; i < Count; ++i)
        rules += QStringLiteral(".c%1{fill:#%2;%3}").arg(i).arg(i % 4096, 6, 16, QLatin1Char('0')).arg(QString(1000, u' '));
    const QString path = writeSheet(dir, QStringLiteral("<style>") + rules + QStringLiteral("</style>") + squares(Count));
    const qint64 bound = 8 * 1024 * 1024;
    ASSERT_GT(qint64(rules.size()) * Count, 10 * bound);

    const PTImportSymbolSheet::Sheet sheet = PTImportSymbolSheet::symbols(path, bound);
    ASSERT_EQ(sheet.symbols.size(), Count);
    EXPECT_EQ(sheet.leftOut, 0);
    for (int i : {0, 1, Count / 2, Count - 1}) {
        const QString& text = sheet.symbols[i].svgText;
        SCOPED_TRACE(text.left(400).toStdString());
        EXPECT_EQ(sheet.symbols[i].identifier, QStringLiteral("sym-%1").arg(i));
        EXPECT_LT(text.size(), 2000);
        EXPECT_TRUE(text.contains(QStringLiteral(".c%1{").arg(i)));
        EXPECT_EQ(text.count(QStringLiteral("{")), 1);
    }
}

// Where the bound still cuts (every symbol refers to one large gradient), the symbols before it come in and the
// sheet says how many were left out.
TEST(ImportSymbolSheet, ACutSaysHowManySymbolsWereLeftOut)
{
    constexpr int Count = 50;
    QTemporaryDir dir;
    QString stops;
    for (int i = 0; i < 500; ++i)
        stops += QStringLiteral(R"svg(<stop offset="%1" stop-color="#ff0000"/>)svg").arg(i / 500.0);
    QString symbols;
    for (int i = 0; i < Count; ++i)
        symbols += QStringLiteral(R"svg(<symbol id="sym-%1" viewBox="0 0 24 24"><path fill="url(#big)" d="M0 0h24v24H0z"/></symbol>)svg")
                       .arg(i);
    const QString path =
        writeSheet(dir, QStringLiteral(R"svg(<defs><linearGradient id="big">)svg") + stops
                            + QStringLiteral("</linearGradient></defs>") + symbols);
    const qint64 bound = qint64(stops.size()) * 10;

    const PTImportSymbolSheet::Sheet sheet = PTImportSymbolSheet::symbols(path, bound);
    EXPECT_GE(sheet.symbols.size(), 8);
    EXPECT_LT(sheet.symbols.size(), 10);
    EXPECT_EQ(sheet.symbols.size() + sheet.leftOut, Count);
    EXPECT_EQ(sheet.symbols.last().identifier, QStringLiteral("sym-%1").arg(sheet.symbols.size() - 1));
    EXPECT_EQ(sheet.issue(), QStringLiteral("%1 of its 50 symbols left out: together they pass the size one file may "
                                            "bring in").arg(sheet.leftOut));
}

// Symbols written inside the shared definitions split as fast as symbols at the top of the sheet: thousands of
// them take a moment, where a cost growing with the square of their number would take minutes. Bounded in a
// child process.
TEST(ImportSymbolSheet, SymbolsInsideDefinitionsSplitInNearLinearTime)
{
    constexpr int Count = 6000;
    QTemporaryDir dir;
    const QString path = writeSheet(dir, QStringLiteral("<defs>") + squares(Count) + QStringLiteral("</defs>"));
    const int result = pt::test::runInBoundedChild(qint64(1) << 30, 10, [&] {
        const PTImportSymbolSheet::Sheet sheet = PTImportSymbolSheet::symbols(path);
        if (sheet.symbols.size() != Count)
            return 1;
        for (int i = 0; i < Count; ++i) {
            const PTImportSymbolSheet::Symbol& symbol = sheet.symbols[i];
            if (symbol.identifier != QStringLiteral("sym-%1").arg(i) || symbol.svgText.count(u"<path") != 1)
                return 2;
        }
        return 0;
    });
    // 1: symbols missing, 2: a document with another symbol's content, 152: out of processor time.
    EXPECT_EQ(result, 0);
}

// Sheets shaped so that every symbol would cost what the whole sheet holds: a style sheet of compound selectors
// that all share one class which every symbol carries, and definitions nested in one another as deep as a sheet
// may nest them, each referring to the one around it, with an element of thousands of classes inside the
// innermost. A symbol costs what it can select and each element is read once for it, so the symbols split in
// moments where reading the whole style sheet for each, or each definition once per level, takes minutes. Bounded
// in a child process.
TEST(ImportSymbolSheet, SheetsShapedToCostMinutesSplitInNearLinearTime)
{
    constexpr int Rules = 40000;
    constexpr int Depth = 250;
    constexpr int Classes = 5000;
    QString compounds = QStringLiteral("<style>");
    for (int i = 0; i < Rules; ++i)
        compounds += QStringLiteral(".shared.k%1{fill:#%2}").arg(i).arg(i % 4096, 6, 16, QLatin1Char('0'));
    compounds += QStringLiteral("</style>");
    QString nested = QStringLiteral(R"svg(<defs><g id="n0">)svg");
    for (int level = 1; level < Depth; ++level)
        nested += QStringLiteral(R"svg(<g id="n%1" fill="url(#n%2)">)svg").arg(level).arg(level - 1);
    QStringList classes;
    for (int i = 0; i < Classes; ++i)
        classes << QStringLiteral("c%1").arg(i);
    nested += QStringLiteral(R"svg(<rect class="%1" width="1" height="1"/>)svg").arg(classes.join(u' '))
              + QString(QStringLiteral("</g>")).repeated(Depth) + QStringLiteral("</defs>");

    struct Case {
        const char* shape;
        QString shared;
        int symbols;
        // The symbol's content.
        std::function<QString(int)> content;
        // Whether the symbol's document holds what it should.
        std::function<bool(int, const QString&)> holds;
    };
    const Case cases[] = {
        {"compound selectors sharing one class", compounds, Rules,
         [](int i) {
             // A few symbols also carry the class that completes a selector; the others complete none.
             return QStringLiteral(R"svg(<path class="shared%1" d="M0 0h24v24H0z"/>)svg")
                 .arg(i % 1000 == 0 ? QStringLiteral(" k%1").arg(i) : QString());
         },
         [](int i, const QString& text) {
             return i % 1000 == 0 ? text.contains(QStringLiteral(".shared.k%1{").arg(i)) && text.count(u'{') == 1
                                  : !text.contains(u'{');
         }},
        {"definitions nested in one another, referring outwards", nested, 200,
         [](int) { return QStringLiteral(R"svg(<use href="#n%1"/>)svg").arg(Depth - 1); },
         [](int, const QString& text) {
             return text.count(QStringLiteral("<g id=\"n")) == Depth && text.count(QStringLiteral("<rect")) == 1
                 && text.contains(QStringLiteral(" c%1\"").arg(Classes - 1));
         }},
    };
    for (const Case& shape : cases) {
        SCOPED_TRACE(shape.shape);
        QTemporaryDir dir;
        QString symbols;
        for (int i = 0; i < shape.symbols; ++i)
            symbols += QStringLiteral(R"svg(<symbol id="sym-%1" viewBox="0 0 24 24">)svg").arg(i) + shape.content(i)
                       + QStringLiteral("</symbol>");
        const QString path = writeSheet(dir, shape.shared + symbols);
        const int result = pt::test::runInBoundedChild(qint64(1) << 30, 20, [&] {
            const PTImportSymbolSheet::Sheet sheet = PTImportSymbolSheet::symbols(path);
            if (sheet.symbols.size() != shape.symbols)
                return 1;
            for (int i = 0; i < shape.symbols; ++i)
                if (!shape.holds(i, sheet.symbols[i].svgText))
                    return 2;
            return 0;
        });
        // 1: symbols missing, 2: a document carrying too little or too much, 152: out of processor time.
        EXPECT_EQ(result, 0);
    }
}

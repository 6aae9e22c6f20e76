// Numbers, keywords, lengths, colours and style strings: the values every attribute goes through.
#include "svg/model/PTSVGArc.h"
#include "svg/PTSVG.h"
#include "svg/model/PTSVGColor.h"
#include "svg/model/PTSVGGradientUnitLength.h"
#include "svg/parse/PTSVGStyle.h"
#include "svg/model/PTSVGUnitLength.h"
#include "svg/PTSVGUtils.h"

#include <QLocale>
#include <QVariant>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One row for the scanner: the input text and the numbers it must yield, in order.
struct ScanCase {
    const char* text;
    std::vector<double> numbers;
};

// Both the plain test and the comma-locale test share this check, so the same table runs under
// both locales. A mismatch reports the input text.
void expectScans(const std::vector<ScanCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(PTSVGUtils::scanFloatsFromString(QString::fromLatin1(c.text)), c.numbers) << c.text;
}

// A sign starts a new number (10-20), and so does a second point (0.5.5). A sign after an exponent
// does not (1e-5), and letters separate numbers. A lone sign or point scans as 0, empty text gives
// none, and a 50-digit integer part still parses.
const std::vector<ScanCase> ScanCases = {
    {"10-20", {10, -20}},
    {"1e-5", {0.00001}},
    {"2.5E+3,1", {2500, 1}},
    {"0.5.5", {0.5, 0.5}},
    {"M10,20L30 40", {10, 20, 30, 40}},
    {"-.5-.5", {-0.5, -0.5}},
    {"+3", {3}},
    {"-", {0}},
    {".", {0}},
    {"", {}},
    {"1 2\n3\t4", {1, 2, 3, 4}},
    {"12345678901234567890123456789012345678901234567890.25", {12345678901234567890123456789012345678901234567890.25}},
};

// Switches the process to a decimal-comma locale (de_DE.UTF-8, which scripts/install-deps makes) and Qt's
// default locale to German; restores both afterwards.
class CommaLocale {
public:
    // Qt's default locale is switched first, then the C library's locale for every category.
    CommaLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    ~CommaLocale()
    {
        // Both are reset to C. The destructor runs at scope end even when an ASSERT returns early
        // from the test.
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
    }
    // Whether the C library now writes numbers with a decimal comma.
    static bool active()
    {
        // snprintf follows LC_NUMERIC, so "1,5" shows that setlocale took effect.
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        return std::string(text) == "1,5";
    }
};

} // namespace

TEST(SvgNumbers, ScannerSplitsNumbersAtSignsPointsAndSeparators)
{
    expectScans(ScanCases);
}

TEST(SvgNumbers, ParsingAndPrintingIgnoreTheProcessLocale)
{
    // The locale is set before any parse, so every call below runs under it.
    CommaLocale locale;
    // Without the locale the checks below would pass without testing a decimal comma, so the test
    // stops here instead.
    ASSERT_TRUE(CommaLocale::active()) << "de_DE.UTF-8 is missing: run scripts/install-deps";
    expectScans(ScanCases);
    // Every reader and printer must still use a decimal point. The fraction 0.5 must print back as
    // "50%", and alpha 0.5 must appear inside rgba.
    EXPECT_FLOAT_EQ(PTSVGUtils::leadingFloat(u"1.5px"), 1.5f);
    EXPECT_EQ(PTSVGShortFloatString(0.25), QStringLiteral("0.25"));
    EXPECT_EQ(PTSVGFloatToString(2, 3.14159), QStringLiteral("3.14"));
    EXPECT_EQ(PTSVGUnitLength(0.5, PTSVGUnitLength::Percentage).stringValue(), QStringLiteral("50%"));
    EXPECT_EQ(PTSVGColor::colorStringFromColor(QColor::fromRgbF(1, 0, 0, 0.5)), QStringLiteral("rgba(255,0,0,0.5)"));

    // The handler is a lambda without captures, since only those convert to QtMessageHandler, so
    // the list it fills must be static. It is cleared so that a repeated run starts empty.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler outer = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });
    PTSVGUtils::logParameters({1.5, -2, 1e-7});
    // The previous handler is restored straight after the one call, so later output is not
    // captured.
    qInstallMessageHandler(outer);
    // All parameters go into one message, each with six decimals and a trailing space. 1e-7 prints
    // as 0.000000.
    EXPECT_EQ(logged, QStringList{"1.500000 -2.000000 0.000000 "});
}

TEST(SvgNumbers, CommandParametersOfStringsAndNumbers)
{
    // A string is split like the scanner splits it. A number comes back narrowed to float, and a
    // null variant gives nothing.
    EXPECT_EQ(PTSVGUtils::commandParameters(QStringLiteral("10-5 .5")), (std::vector<double>{10, -5, 0.5}));
    EXPECT_EQ(PTSVGUtils::commandParameters(0.1), (std::vector<double>{double(0.1f)})) << "single precision";
    EXPECT_TRUE(PTSVGUtils::commandParameters(QVariant()).empty());
    EXPECT_TRUE(PTSVGIsHTMLTag(u"DIV"));
    // A string list is not taken apart: it gives no numbers.
    EXPECT_TRUE(PTSVGUtils::commandParameters(QStringList{"1"}).empty());
    // "DIV" matched above while the list holds "div", so the tag check ignores case.
    EXPECT_TRUE(PTSVGHTMLTags().contains(QStringLiteral("div")));
}

TEST(SvgNumbers, FlippedPathsStandAboveTheOrigin)
{
    PTSVGBezierPath path;
    path.moveTo({2, 10});
    path.lineTo({6, 30});
    // The points are (2, 10) and (6, 30). Trace: y 10 maps to -30 and y 30 to -50, so the box
    // spans -50 to -30 with width 4.
    const PTSVGBezierPath flipped = PTSVGUtils::newFlippedCGPath(path);
    ASSERT_EQ(flipped.elements().size(), 2u);
    EXPECT_EQ(flipped.bounds(), QRectF(2, -50, 4, 20)) << "y becomes -(y + 20)";
}

TEST(SvgNumbers, LeadingFloatReadsTheLongestNumericPrefix)
{
    // Leading spaces are skipped and an exponent is read (-3.5e1 is -35). Text after the number is
    // ignored, and no number gives 0. A dangling e ends the number before it, so "1e" is 1, and a
    // second point ends it too.
    const std::vector<std::pair<const char16_t*, float>> cases = {
        {u"  12px", 12}, {u"-3.5e1x", -35}, {u"50%", 50}, {u"abc", 0}, {u"", 0}, {u"1e", 1}, {u".5.5", 0.5f},
    };
    for (const auto& [text, value] : cases)
        EXPECT_FLOAT_EQ(PTSVGUtils::leadingFloat(text), value) << QString::fromUtf16(text).toStdString();
}

TEST(SvgNumbers, FloatValuesAndFontKeywords)
{
    // "inherit" gives the InheritValue marker. With a second argument a percentage is taken of it:
    // 50% of 30 is 15.
    EXPECT_DOUBLE_EQ(PTSVGUtils::floatValue(u"inherit"), PTSVGUtils::InheritValue);
    EXPECT_FLOAT_EQ(PTSVGUtils::floatValue(u" 2.5em"), 2.5f);
    EXPECT_DOUBLE_EQ(PTSVGUtils::floatValue(u"50%", 30), 15);
    // Each row starts weight at -1, so every expected 0 shows that the call wrote it. Only
    // lowercase "bold" gives trait 2. "Bold" falls back to trait 1 like "normal", and a number
    // gives trait 1 with the weight stored.
    const struct {
        const char16_t* text;
        int trait;
        double weight;
    } weights[] = {{u"bold", 2, 0}, {u"700", 1, 700}, {u"normal", 1, 0}, {u"Bold", 1, 0}};
    for (const auto& entry : weights) {
        double weight = -1;
        EXPECT_EQ(PTSVGUtils::fontWeightTraitForString(entry.text, &weight), entry.trait);
        EXPECT_DOUBLE_EQ(weight, entry.weight);
    }
    // "italic" gives 4 and "oblique" gives 1.
    EXPECT_EQ(PTSVGUtils::fontStyleStringForString(u"italic"), 4);
    EXPECT_EQ(PTSVGUtils::fontStyleStringForString(u"oblique"), 1);
}

TEST(SvgNumbers, DegreeFunctions)
{
    // Each entry pairs a computed value with its exact result. 0.5 for acos gives 60 degrees, and
    // 1 for atan gives 45 degrees.
    const struct {
        const char* name;
        double value;
        double expected;
    } cases[] = {
        {"degrees to radians", PTSVGDegreesToRadians(180), M_PI},
        {"radians to degrees", PTSVGRadiansToDegrees(M_PI / 2), 90},
        {"acos", PTSVGAcosDegrees(0.5), 60},
        {"asin", PTSVGAsinDegrees(-1), -90},
        {"atan", PTSVGAtanDegrees(1), 45},
        {"sin", PTSVGSinDegrees(30), 0.5},
        {"tan", PTSVGTanDegrees(-45), -1},
        {"arc: degrees to radians", PTSVGArc::degreesToRadians(-90), -M_PI / 2},
        {"arc: vector length", PTSVGArc::vectorLength({-3, 4}), 5},
    };
    // The single-precision ones agree to float accuracy only.
    for (const auto& entry : cases)
        EXPECT_NEAR(entry.value, entry.expected, 1e-5) << entry.name;
}

TEST(SvgNumbers, FloatPrinting)
{
    // The first argument is the number of decimals, and trailing zeros are dropped: 2.0 and 2.001
    // print "2", and -1.256 rounds to "-1.26". The short form keeps six decimals at most and
    // prints whole numbers without a point.
    EXPECT_EQ(PTSVGFloatToString(2, 2.0), QStringLiteral("2"));
    EXPECT_EQ(PTSVGFloatToString(2, 2.001), QStringLiteral("2"));
    EXPECT_EQ(PTSVGFloatToString(2, -1.256), QStringLiteral("-1.26"));
    EXPECT_EQ(PTSVGShortFloatString(1.0 / 3.0), QStringLiteral("0.333333"));
    EXPECT_EQ(PTSVGShortFloatString(100), QStringLiteral("100"));
}

TEST(SvgKeywords, KeywordParsers)
{
    // Blend mode names ignore case. An unknown name such as plus-lighter gives 0, and the reverse
    // mapping covers 1 to 15, giving empty text outside that range.
    EXPECT_EQ(PTSVGUtils::blendModeForString(u"Multiply"), 1);
    EXPECT_EQ(PTSVGUtils::blendModeForString(u"MULTIPLY"), 1);
    EXPECT_EQ(PTSVGUtils::blendModeForString(u"plus-lighter"), 0);
    EXPECT_EQ(PTSVGUtils::mixBlendingModeForBlendMode(1), QStringLiteral("multiply"));
    EXPECT_EQ(PTSVGUtils::mixBlendingModeForBlendMode(15), QStringLiteral("luminosity"));
    EXPECT_TRUE(PTSVGUtils::mixBlendingModeForBlendMode(0).isEmpty());
    EXPECT_TRUE(PTSVGUtils::mixBlendingModeForBlendMode(16).isEmpty());
    EXPECT_EQ(PTSVGUtils::lineJoinStyleForString(u"miter"), 1);
    EXPECT_EQ(PTSVGUtils::lineJoinStyleForString(u"bevel"), 3);
    // Line cap names are case-sensitive, unlike blend modes: "Round" gives 1 but "round" gives 2.
    EXPECT_EQ(PTSVGUtils::lineCapStyleForString(u"Round"), 1);
    EXPECT_EQ(PTSVGUtils::lineCapStyleForString(u"round"), 2);
    EXPECT_EQ(PTSVGUtils::windingRuleForString(u"evenodd"), 1);
    // "inherit" has its own winding code, 2, apart from nonzero (0) and evenodd (1).
    EXPECT_EQ(PTSVGUtils::windingRuleForString(u"inherit"), 2);
    EXPECT_EQ(PTSVGUtils::windingRuleForString(u"nonzero"), 0);
    EXPECT_EQ(PTSVGUtils::unitTypeForString(u"userSpaceOnUse"), 0);
    EXPECT_EQ(PTSVGUtils::unitTypeForString(u"objectBoundingBox"), 1);
    EXPECT_TRUE(PTSVGIsHTMLTag(u"DIV"));
    // h3 is not in the HTML tag list, and e is not a path command letter, although it appears in
    // exponents.
    EXPECT_FALSE(PTSVGIsHTMLTag(u"h3"));
    EXPECT_TRUE(PTSVGIsPathCommandLetter(u'a'));
    EXPECT_FALSE(PTSVGIsPathCommandLetter(u'e'));
}

TEST(SvgKeywords, UrlReferences)
{
    // A space after the parenthesis and a trailing semicolon are ignored. Only the first url is
    // taken, and text without url() gives empty.
    EXPECT_EQ(PTSVGUtils::defURL(u"url(#grad1)"), QStringLiteral("grad1"));
    EXPECT_EQ(PTSVGUtils::defURL(u"url( #grad1);"), QStringLiteral("grad1"));
    EXPECT_EQ(PTSVGUtils::defURL(u"url(#a) url(#b)"), QStringLiteral("a"));
    EXPECT_TRUE(PTSVGUtils::defURL(u"red").isEmpty());
}

TEST(SvgLengths, ParsingComputingAndPrinting)
{
    // 50% is stored as the fraction 0.5, resolves to 50 of 100 and prints back as "50%". As a
    // gradient length the same value prints as its bare fraction.
    const auto half = PTSVGUnitLength::unitWithString(u"50%");
    ASSERT_TRUE(half);
    EXPECT_EQ(half->type(), PTSVGUnitLength::Percentage);
    EXPECT_DOUBLE_EQ(half->value(), 0.5);
    EXPECT_DOUBLE_EQ(half->computeValue(100), 50);
    EXPECT_EQ(half->stringValue(), QStringLiteral("50%"));
    EXPECT_EQ(PTSVGGradientUnitLength(*half).stringValue(), QStringLiteral("0.5"));

    // The px unit is dropped: a Number type that prints without a unit.
    const auto px = PTSVGUnitLength::unitWithString(u"12px");
    ASSERT_TRUE(px);
    EXPECT_EQ(px->type(), PTSVGUnitLength::Number);
    EXPECT_DOUBLE_EQ(px->computeValue(100), 12);
    EXPECT_EQ(px->stringValue(), QStringLiteral("12"));

    // "inherit" yields no length at all, while unreadable text yields a length of 0.
    EXPECT_FALSE(PTSVGUnitLength::unitWithString(u"inherit"));
    EXPECT_DOUBLE_EQ(PTSVGUnitLength::unitWithString(u"junk")->value(), 0);

    // A bare number here is taken as the fraction itself. "0.5" and "50%" both give 0.5, but "50"
    // gives 50.
    const auto fraction = PTSVGUnitLength::unitWithPercentageString(u"0.5");
    EXPECT_EQ(fraction->type(), PTSVGUnitLength::Percentage);
    EXPECT_DOUBLE_EQ(fraction->value(), 0.5);
    EXPECT_DOUBLE_EQ(PTSVGUnitLength::unitWithPercentageString(u"50%")->value(), 0.5);
    EXPECT_DOUBLE_EQ(PTSVGUnitLength::unitWithPercentageString(u"50")->value(), 50);
}

TEST(SvgColors, ParsingTable)
{
    struct Case {
        const char* text;
        std::optional<QColor> color;
    };
    // Names are trimmed and matched without regard to case, and a partial name fails. currentColor
    // gives black and none transparent black. Hex works with or without the hash. rgb accepts a
    // fourth alpha value and percentages, and clamps 300 to 255 and -5 to 0. hsl hues wrap, so 480
    // acts as 120.
    const std::vector<Case> cases = {
        {" Red ", QColor(255, 0, 0)},
        {"re", std::nullopt},
        {"CurrentColor", QColor(0, 0, 0)},
        {"aliceblue", QColor(0xf0, 0xf8, 0xff)},
        {"grey", QColor(0x80, 0x80, 0x80)},
        {"none", QColor(0, 0, 0, 0)},
        {"#abc", QColor(0xaa, 0xbb, 0xcc)},
        {"abc", QColor(0xaa, 0xbb, 0xcc)},
        {"#AABBCC", QColor(0xaa, 0xbb, 0xcc)},
        {"#ggg", std::nullopt},
        {"rgb(255,0,0)", QColor(255, 0, 0)},
        {"rgb(255, 128, 0)", QColor(255, 128, 0)},
        {"rgba(255,0,0,0.5)", QColor::fromRgbF(1, 0, 0, 0.5)},
        {"rgb(255,0,0,0.5)", QColor::fromRgbF(1, 0, 0, 0.5)},
        {"rgb(100%, 0%, 50%)", QColor::fromRgbF(1, 0, 0.5)},
        {"rgba(100%,100%,100%,50%)", QColor::fromRgbF(1, 1, 1, 0.5)},
        {"rgb(300,-5,0)", QColor(255, 0, 0)},
        {"rgb(1,2)", std::nullopt},
        {"hsl(120,100%,50%)", QColor(0, 255, 0)},
        {"hsl(480,100%,50%)", QColor(0, 255, 0)},
        {"hsla(0,100%,50%,0.5)", QColor::fromRgbF(1, 0, 0, 0.5)},
        {"hsl(0,0%,100%)", QColor(255, 255, 255)},
    };
    for (const auto& c : cases) {
        const auto color = PTSVGColor::colorFromString(QString::fromLatin1(c.text));
        // Presence is checked first so that a missing result is never dereferenced.
        ASSERT_EQ(color.has_value(), c.color.has_value()) << c.text;
        if (!color)
            continue;
        // Colours are compared as RGBA integers, so one built in another spec still matches.
        EXPECT_EQ(color->toRgb().rgba(), c.color->toRgb().rgba()) << c.text;
    }
}

TEST(SvgColors, Printing)
{
    const QColor red(255, 0, 0);
    // Three-digit hex is used when every channel has paired digits, and false, false forces six
    // digits. Alpha 0 and 0.004 both print "none", and 0.999 prints as 0.99.
    EXPECT_EQ(PTSVGColor::colorStringFromColor(red), QStringLiteral("#F00"));
    EXPECT_EQ(PTSVGColor::colorStringFromColor(red, false, false), QStringLiteral("#FF0000"));
    EXPECT_EQ(PTSVGColor::colorStringFromColor(QColor(0x12, 0x34, 0x56)), QStringLiteral("#123456"));
    EXPECT_EQ(PTSVGColor::colorStringFromColor(PTSVGColor::changeAlphaOnColor(red, 0)), QStringLiteral("none"));
    EXPECT_EQ(PTSVGColor::colorStringFromColor(PTSVGColor::changeAlphaOnColor(red, 0.004)), QStringLiteral("none"));
    EXPECT_EQ(PTSVGColor::colorStringFromColor(PTSVGColor::changeAlphaOnColor(red, 0.999)),
              QStringLiteral("rgba(255,0,0,0.99)"));
    // With the third argument true, transparent red prints as "#F00" and its alpha is left out.
    EXPECT_EQ(PTSVGColor::colorStringFromColor(PTSVGColor::changeAlphaOnColor(red, 0), true), QStringLiteral("#F00"));
}

TEST(SvgStyle, StyleStrings)
{
    // Spaces around names and values are trimmed.
    const auto style = PTSVGStyle::parseStyleString(u"fill: red; stroke : blue");
    ASSERT_TRUE(style.property(QStringLiteral("fill")));
    EXPECT_EQ(*style.property(QStringLiteral("fill")), QStringLiteral("red"));
    EXPECT_EQ(*style.property(QStringLiteral("stroke")), QStringLiteral("blue"));

    EXPECT_EQ(*PTSVGStyle::parseStyleString(u"fill:red").property(QStringLiteral("fill")), QStringLiteral("red"));
    // An empty value is still stored, as an empty string.
    EXPECT_EQ(*PTSVGStyle::parseStyleString(u"fill:;").property(QStringLiteral("fill")), QString());
    EXPECT_TRUE(PTSVGStyle::parseStyleString(u"").isEmpty());
    // Keys are case-sensitive, so "Fill" and "fill" are separate. A repeated key keeps its last
    // value.
    const auto cased = PTSVGStyle::parseStyleString(u"Fill:red;fill:blue;fill:green");
    EXPECT_EQ(*cased.property(QStringLiteral("Fill")), QStringLiteral("red"));
    EXPECT_EQ(*cased.property(QStringLiteral("fill")), QStringLiteral("green"));

    // The argument's values win, untouched keys are kept, and new keys are added.
    const auto merged = style.mergedStyle(PTSVGStyle::parseStyleString(u"fill:green;opacity:0.5"));
    EXPECT_EQ(*merged.property(QStringLiteral("fill")), QStringLiteral("green"));
    EXPECT_EQ(*merged.property(QStringLiteral("stroke")), QStringLiteral("blue"));
    EXPECT_EQ(*merged.property(QStringLiteral("opacity")), QStringLiteral("0.5"));
}

TEST(SvgColors, ReplacementsAreKeyedInOneColourSpace)
{
    // The same colour in HSV is moved into the default spec with identical RGBA, and an RGB colour
    // comes back unchanged.
    const QColor rgb(10, 200, 30, 128);
    const QColor hsv = rgb.toHsv();
    ASSERT_NE(hsv.spec(), QColor::Rgb);
    EXPECT_EQ(PTSVGColor::computeColorSpace(hsv).spec(), PTSVGColor::defaultColorSpace());
    EXPECT_EQ(PTSVGColor::computeColorSpace(hsv).rgba(), rgb.rgba());
    EXPECT_EQ(PTSVGColor::computeColorSpace(rgb), rgb);

    auto svg = PTSVG::svgWithString(QStringLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='2'><rect width='2' height='2' fill='#0ac81e'/></svg>"));
    ASSERT_TRUE(svg.ok());
    // The lookup colour is given in HSV and the replacement in CMYK, yet the RGB fill is still
    // found and replaced.
    svg.value()->replaceColor(QColor(10, 200, 30).toHsv(), QColor(0, 0, 255).toCmyk());
    EXPECT_EQ(svg.value()->imageWithSize({2, 2}).pixel(1, 1), qRgb(0, 0, 255)) << "found whatever space it was given in";
}

TEST(SvgColors, KeywordsByIndexFollowTheKeywordTable)
{
    // Index 0 and index 146 are the ends of the table. Anything outside 0 to 146 gives nothing.
    EXPECT_EQ(PTSVGColor::colorNameFromPredefinedColor(0), QStringLiteral("aliceblue"));
    EXPECT_EQ(PTSVGColor::colorNameFromPredefinedColor(146), QStringLiteral("yellowgreen"));
    EXPECT_FALSE(PTSVGColor::colorNameFromPredefinedColor(147));
    EXPECT_FALSE(PTSVGColor::colorNameFromPredefinedColor(-1));
    // All 147 keywords, each once, in alphabetical order, each a colour the parser knows.
    QString previous;
    for (int index = 0; index < 147; ++index) {
        const auto name = PTSVGColor::colorNameFromPredefinedColor(index);
        ASSERT_TRUE(name) << index;
        // A strict less-than from each name to the next proves the names are sorted and that none
        // repeats.
        EXPECT_LT(previous, *name) << name->toStdString();
        EXPECT_NE(*name, QStringLiteral("currentcolor"));
        EXPECT_TRUE(PTSVGColor::colorFromPredefinedColorName(*name)) << name->toStdString();
        previous = *name;
    }
}

TEST(SvgColors, ColourTextShapeAndColourValues)
{
    struct Case {
        const char* text;
        bool isColor;
    };
    // isColor only checks shape. A leading hash, even alone, or a lowercase "rgb(" or "rgba("
    // counts. Names, "none", a leading space, uppercase RGB and empty text do not.
    const Case cases[] = {
        {"#fff", true}, {"#", true}, {"rgb(1,2,3)", true}, {"rgba(1,2,3,0.5)", true},
        {"red", false}, {"none", false}, {" #fff", false}, {"RGB(1,2,3)", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PTSVGColor::isColor(QString::fromLatin1(c.text)), c.isColor) << c.text;

    const QColor red(255, 0, 0, 128);
    // Only a variant that holds a QColor gives a colour. A string or an integer variant gives
    // none.
    EXPECT_EQ(PTSVGColor::computeColor(QVariant::fromValue(red)), red);
    EXPECT_FALSE(PTSVGColor::computeColor(QVariant(QStringLiteral("red"))));
    EXPECT_FALSE(PTSVGColor::computeColor(QVariant(0xff0000)));
    EXPECT_FALSE(PTSVGColor::computeColor(QVariant()));
}

TEST(SvgLengths, ValueAsPercentageDividesTheStoredValue)
{
    // A plain 50 is divided by 100.
    EXPECT_DOUBLE_EQ(PTSVGUnitLength(50).valueAsPercentage(), 0.5);
    // A percentage already holds its fraction: 50% is 0.5, so this gives 0.005.
    EXPECT_DOUBLE_EQ(PTSVGUnitLength::unitWithString(u"50%")->valueAsPercentage(), 0.005);
}

TEST(SvgStyle, ColourKeysNumbersAndBulkProperties)
{
    // Both the order and the spellings are checked, including "stroke-colour".
    EXPECT_EQ(PTSVGStyle::allowedColourKeys(),
              (QStringList{QStringLiteral("fill"), QStringLiteral("stroke-colour"), QStringLiteral("stop-color"),
                           QStringLiteral("stroke")}));

    struct NumericCase {
        const char* text;
        bool numeric;
    };
    // Leading spaces, an optional sign, a leading point and a trailing unit are all accepted if a
    // digit is present. A lone sign or point, a bare exponent, empty text and words are not.
    const NumericCase numericCases[] = {
        {"12", true}, {" 12px", true}, {"-3", true}, {"+.5", true}, {".5em", true}, {"1e3", true}, {"0", true},
        {"px", false}, {"-", false}, {".", false}, {"e5", false}, {"", false}, {"none", false},
    };
    for (const auto& c : numericCases)
        EXPECT_EQ(PTSVGStyle::isNumeric(QString::fromLatin1(c.text)), c.numeric) << c.text;

    using Properties = std::vector<PTSVGStyle::Property>;
    const Properties given = {{QStringLiteral("fill"), QStringLiteral("blue")},
                              {QStringLiteral("opacity"), QStringLiteral("0.5")}};
    auto style = PTSVGStyle::parseStyleString(u"fill:red;stroke:green");
    // With false, an existing key is updated in place (fill stays first), a new key is appended
    // and stroke is kept.
    style.setProperties(given, false);
    EXPECT_EQ(style.properties(), (Properties{{QStringLiteral("fill"), QStringLiteral("blue")},
                                              {QStringLiteral("stroke"), QStringLiteral("green")},
                                              {QStringLiteral("opacity"), QStringLiteral("0.5")}}));
    // With true, the list replaces everything, so an empty list empties the style.
    style.setProperties(given, true);
    EXPECT_EQ(style.properties(), given);
    style.setProperties({}, true);
    EXPECT_TRUE(style.isEmpty());
}

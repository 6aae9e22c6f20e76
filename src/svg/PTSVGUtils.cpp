/*
 * Turns SVG attribute text into numbers and back: keyword mappers, a locale-free number scanner
 * over std::from_chars, url(#id) extraction, the HTML tag table, angle helpers and number
 * formatting. Every number parser ends in tokenValue, so none depends on the process locale's
 * decimal separator. The only shared state is the blend-mode table, the HTML tag list and set
 * built once by static initialisation, and one regular expression per thread.
 */
#include "svg/PTSVGUtils.h"

#include "platform/runtime/Logging.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTransform>

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr double Pi = 3.141592653589793;

struct BlendModeName {
    const char* name;
    int mode;
};

// Searched in both directions: by name for parsing and by number for writing, so each name and
// number appears once.
constexpr std::array<BlendModeName, 15> BlendModes{{
    {"multiply", 1}, {"screen", 2}, {"overlay", 3}, {"darken", 4}, {"lighten", 5}, {"color-dodge", 6},
    {"color-burn", 7}, {"soft-light", 8}, {"hard-light", 9}, {"difference", 10}, {"exclusion", 11}, {"hue", 12},
    {"saturation", 13}, {"color", 14}, {"luminosity", 15},
}};

bool isNumberChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || u == 'e' || u == 'E' || u == '+' || u == '-' || u == '.';
}

// Converts one token the way the C library's atof would, without its locale: the longest numeric prefix, 0 when
// there is none (a lone sign or point).
double tokenValue(const char* begin, const char* end)
{
    // std::from_chars rejects a leading plus, so it is skipped here; "+2" then reads as 2.
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // An out-of-range result answers HUGE_VAL carrying the token's sign.
    if (result.ec == std::errc::result_out_of_range)
        return (begin != end && *begin == '-') ? -HUGE_VAL : HUGE_VAL;
    return result.ec == std::errc() ? value : 0.0;
}

// The same for a token of number characters (all ASCII), without allocating for the usual short ones.
double tokenValue(QStringView token)
{
    char buffer[64];
    // Each character is a number character, so narrowing it to char is exact; longer tokens go
    // through a Latin-1 copy.
    if (token.size() <= qsizetype(sizeof buffer)) {
        for (qsizetype i = 0; i < token.size(); ++i)
            buffer[i] = char(token[i].unicode());
        return tokenValue(buffer, buffer + token.size());
    }
    const QByteArray latin1 = token.toLatin1();
    return tokenValue(latin1.constData(), latin1.constData() + latin1.size());
}

} // namespace

int PTSVGUtils::windingRuleForString(QStringView text)
{
    if (text == u"evenodd")
        return 1;
    if (text == u"inherit")
        return 2;
    return 0;
}

int PTSVGUtils::lineCapStyleForString(QStringView text)
{
    if (text == u"round")
        return 2;
    if (text == u"square")
        return 3;
    if (text == u"inherit")
        return 4;
    return 1;
}

int PTSVGUtils::lineJoinStyleForString(QStringView text)
{
    if (text == u"round")
        return 2;
    if (text == u"bevel")
        return 3;
    if (text == u"inherit")
        return 4;
    return 1;
}

int PTSVGUtils::fontWeightTraitForString(QStringView text, double* weight)
{
    *weight = leadingFloat(text);
    return text == u"bold" ? 2 : 1;
}

int PTSVGUtils::fontStyleStringForString(QStringView text)
{
    return text == u"italic" ? 4 : 1;
}

int PTSVGUtils::unitTypeForString(QStringView text)
{
    return text == u"userSpaceOnUse" ? 0 : 1;
}

int PTSVGUtils::blendModeForString(QStringView text)
{
    // Lower-casing first makes "Multiply" and "multiply" both answer 1 after a linear search of
    // the fifteen entries.
    const QString lower = text.toString().toLower();
    for (const auto& entry : BlendModes) {
        if (lower == QLatin1StringView(entry.name))
            return entry.mode;
    }
    return 0;
}

QString PTSVGUtils::mixBlendingModeForBlendMode(int mode)
{
    for (const auto& entry : BlendModes) {
        if (entry.mode == mode)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

int PTSVGUtils::typeForCommandString(QStringView command)
{
    if (command.isEmpty())
        return 0;
    // Only the first character counts, and anything not lower case, a digit included, reads as
    // absolute.
    return command.front().isLower() ? 1 : 0;
}

QString PTSVGUtils::defURL(QStringView text)
{
    // One per thread: documents parse on worker threads, and a shared expression is only reentrant.
    thread_local const QRegularExpression pattern(QStringLiteral("url\\s?\\(\\s?#(.*?)\\)\\;?"));
    // At most one blank is allowed before and after the parenthesis, and the lazy capture stops at
    // the first ")": "fill: url(#grad1);" gives "grad1", while "url(#a )" gives "a " with its
    // blank.
    const auto match = pattern.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

std::vector<double> PTSVGUtils::scanFloatsFromString(QStringView text)
{
    std::vector<double> values;
    const qsizetype count = text.size();
    qsizetype i = 0;
    while (i < count) {
        if (!isNumberChar(text[i])) {
            ++i;
            continue;
        }
        // One token: number characters up to a separator, a sign that is not an exponent's, or a second point.
        const qsizetype start = i;
        bool hasPoint = false;
        // The first character is always taken, since the checks apply only after it, so the outer
        // loop advances on every pass.
        while (i < count && isNumberChar(text[i])) {
            const QChar c = text[i];
            if (i > start) {
                const QChar before = text[i - 1];
                if ((c == u'+' || c == u'-') && before != u'e' && before != u'E')
                    break;
                if (c == u'.' && hasPoint)
                    break;
            }
            hasPoint = hasPoint || c == u'.';
            ++i;
        }
        // For example, "10-5.5.3e-2" yields the tokens "10", "-5.5" and ".3e-2", that is 10, -5.5
        // and 0.03; the point flag is not reset by an exponent, so "1e2.5" splits into "1e2" and
        // ".5".
        values.push_back(tokenValue(text.mid(start, i - start)));
    }
    return values;
}

std::vector<double> PTSVGUtils::parseViewBox(QStringView text)
{
    return scanFloatsFromString(text);
}

std::optional<float> PTSVGUtils::scanLeadingFloat(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // The longest prefix that can form a number: sign, digits, one point, an exponent with its own sign.
    std::string token;
    bool point = false, exponent = false, digits = false;
    // A sign is kept only first or right after an exponent letter, a point only before the
    // exponent, and an exponent only after a digit: "  -1.5e3px" keeps "-1.5e3" and gives -1500,
    // "--5" stops at the second sign and gives none.
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if ((c == '+' || c == '-') && (token.empty() || token.back() == 'e' || token.back() == 'E')) {
        } else if (c == '.' && !point && !exponent) {
            point = true;
        } else if ((c == 'e' || c == 'E') && digits && !exponent) {
            exponent = true;
        } else {
            break;
        }
        token.push_back(char(c));
    }
    if (!digits)
        return std::nullopt;
    // A trailing exponent letter is ignored by tokenValue, so "1e" gives 1.
    return float(tokenValue(token.data(), token.data() + token.size()));
}

double PTSVGUtils::floatValue(QStringView text, double fallBackForPercent)
{
    const double value = leadingFloat(text);
    // The percent sign may stand anywhere in the text: "50%" against 200 gives 100.
    if (text.contains(u'%'))
        return value * fallBackForPercent / 100.0;
    return value;
}

double PTSVGUtils::floatValue(QStringView text)
{
    return text == u"inherit" ? InheritValue : leadingFloat(text);
}

void PTSVGUtils::logParameters(const std::vector<double>& values)
{
    QString line;
    for (double value : values)
        line += QString::number(value, 'f', 6) + QLatin1Char(' ');
    qCInfo(lcSvg).noquote() << line;
}

std::vector<double> PTSVGUtils::commandParameters(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return scanFloatsFromString(value.toString());
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    // Numbers pass through float, so 0.1 comes back as about 0.10000000149; a value that does not
    // convert gives an empty list.
    return isNumber ? std::vector<double>{double(float(number))} : std::vector<double>();
}

PTSVGBezierPath PTSVGUtils::newFlippedCGPath(const PTSVGBezierPath& path)
{
    PTSVGBezierPath flipped = path;
    // The matrix maps (x, y) to (x, -y - h): with a height of 10, the point (3, 2) goes to (3,
    // -12).
    flipped.transform(QTransform(1, 0, 0, -1, 0, -path.bounds().height()));
    return flipped;
}

double PTSVGUtils::angleBetweenPoints(QPointF a, QPointF b)
{
    const float dot = float(a.x() * b.x() + a.y() * b.y());
    const float lengths = std::sqrt(float(a.x() * a.x() + a.y() * a.y())) * std::sqrt(float(b.x() * b.x() + b.y() * b.y()));
    // The cosine of the angle comes from the dot product over the product of the lengths, all in
    // single precision.
    float angle = std::acos(dot / lengths);
    // The sign comes from the cross product: a=(1,0), b=(0,1) gives +π/2, and the reverse gives
    // -π/2.
    if (a.y() * b.x() > a.x() * b.y())
        angle = -angle;
    return angle;
}

const QStringList& PTSVGHTMLTags()
{
    // Built once, on first call; C++ static initialisation runs the lambda a single time even with
    // concurrent callers.
    static const QStringList tags = [] {
        const char* names[] = {
            "a", "abbr", "acronym", "address", "applet", "area", "article", "aside", "audio", "b", "base",
            "basefont", "bdi", "bdo", "big", "blockquote", "body", "br", "button", "canvas", "caption", "center",
            "cite", "code", "col", "colgroup", "datalist", "dd", "del", "details", "dfn", "dialog", "dir", "div",
            "dl", "dt", "em", "embed", "fieldset", "figcaption", "figure", "font", "footer", "form", "frame",
            "frameset", "h1", "h6", "head", "header", "hr", "html", "i", "iframe", "img", "input", "ins", "kbd",
            "label", "legend", "li", "link", "main", "map", "mark", "menu", "menuitem", "meta", "meter", "nav",
            "noframes", "noscript", "object", "ol", "optgroup", "option", "output", "p", "param", "picture", "pre",
            "progress", "q", "rp", "rt", "ruby", "s", "samp", "script", "section", "select", "small", "source",
            "span", "strike", "strong", "style", "sub", "summary", "sup", "table", "tbody", "td", "template",
            "textarea", "tfoot", "th", "thead", "time", "title", "tr", "track", "tt", "u", "ul", "var", "video",
            "wbr"};
        QStringList list;
        for (const char* n : names)
            list.append(QString::fromLatin1(n));
        return list;
    }();
    return tags;
}

bool PTSVGIsHTMLTag(QStringView name)
{
    static const QSet<QString> tags(PTSVGHTMLTags().cbegin(), PTSVGHTMLTags().cend());
    // The name is lower-cased before the lookup, so "DIV" matches "div".
    return tags.contains(name.toString().toLower());
}

bool PTSVGIsPathCommandLetter(QChar c)
{
    switch (c.unicode()) {
    case 'M': case 'm': case 'Z': case 'z': case 'L': case 'l': case 'H': case 'h': case 'V': case 'v':
    case 'C': case 'c': case 'S': case 's': case 'Q': case 'q': case 'T': case 't': case 'A': case 'a':
        return true;
    default:
        return false;
    }
}

QString PTSVGShortFloatString(double value)
{
    // The C locale always writes a point: 1234567 gives "1.23457e+06" and 0.5 gives "0.5".
    return QLocale::c().toString(value, 'g', 6);
}

QString PTSVGFloatToString(int precision, double value)
{
    const QString text = QString::number(value, 'f', precision);
    // A whole value after rounding drops its decimals: precision 2 turns 3.999 into "4.00" and
    // then into "4", while 2.5 stays "2.50".
    const float single = text.toFloat();
    if (single == std::trunc(single))
        return QString::number(qint64(single));
    return text;
}

double PTSVGDegreesToRadians(double degrees)
{
    return degrees * Pi / 180.0;
}

double PTSVGRadiansToDegrees(double radians)
{
    return radians * 180.0 / Pi;
}

double PTSVGAcosDegrees(double x)
{
    // The argument is narrowed to float before the inverse function, so the result carries single
    // precision.
    return PTSVGRadiansToDegrees(std::acos(float(x)));
}

double PTSVGAsinDegrees(double x)
{
    return PTSVGRadiansToDegrees(std::asin(float(x)));
}

double PTSVGAtanDegrees(double x)
{
    return PTSVGRadiansToDegrees(std::atan(float(x)));
}

double PTSVGSinDegrees(double degrees)
{
    // The angle in radians is narrowed to float before the sine, so 30 degrees gives 0.5 only to
    // single precision.
    return std::sin(float(PTSVGDegreesToRadians(degrees)));
}

double PTSVGTanDegrees(double degrees)
{
    return std::tan(float(PTSVGDegreesToRadians(degrees)));
}

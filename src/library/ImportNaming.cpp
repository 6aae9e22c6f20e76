/*
 * Derives names for imported items: display titles, safe lowercase ASCII file names, and names
 * unique within a folder. `PTPrettifyName` splits a name into word runs and cases each word.
 * `PTSafeFileName` reduces a name to ASCII letters, digits, `@` and `.`, with other runs turned
 * into `-`. The unique-name functions split the result into a stem and an extension with
 * `namePartsOf`, then ask `PTFileNamer` for a free name. The namer is given a test that checks
 * both the disk and, when given, a set of names already handed out in the same batch.
 */
#include "library/ImportNaming.h"

#include "foundation/StringAdditions.h"
#include "library/PTFileNamer.h"
#include "library/entities/EntityValues.h"
#include "library/entities/PTCollection.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

// Used when a name has nothing word-like left.
const QString UntitledStem = QStringLiteral("untitled");
// An extension leaves room for one character of stem (four bytes at most), a dot with a counter of up to 20
// digits, and its own dot.
constexpr qsizetype MaxExtensionBytes = PTMaxFileNameBytes - 4 - 21 - 1;

// Looked up by the lowercased word, and the entry wins over every other casing rule in
// `PTPrettifyWord`.
const QHash<QString, QString>& wordMap()
{
    static const QHash<QString, QString> map{
        {"ios", "iOS"}, {"osx", "OSX"}, {"svg", "SVG"}, {"ttf", "TTF"}, {"otf", "OTF"},
        {"pdf", "PDF"}, {"png", "PNG"}, {"gif", "GIF"}, {"eps", "EPS"}, {"css", "CSS"},
        {"ico", "ICO"}, {"px", "px"},   {"em", "em"},   {"x", "x"},     {"hidpi", "HiDPI"},
    };
    return map;
}

// A letter (with its combining marks) or a digit of any script, or "@".
bool isWordCharacter(char32_t c)
{
    // `@` counts as part of a word, so `icon@2x` stays a single word.
    if (c == U'@')
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// The code point at `i` and how many units of UTF-16 it takes; a lone surrogate stands for itself.
std::pair<char32_t, qsizetype> codePointAt(const QString& text, qsizetype i)
{
    const char16_t unit = text.at(i).unicode();
    // A lone surrogate is returned with length 1, so scanning loops always move forward.
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()), 2};
    return {unit, 1};
}

bool isSafeCharacter(QChar c)
{
    const char16_t unit = c.unicode();
    // Only ASCII letters, digits, `@` and `.` are safe; every other character becomes part of a
    // `-` run.
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9')
           || unit == u'@' || unit == u'.';
}

bool isUpperCaseLetter(char32_t c)
{
    const auto category = QChar::category(c);
    return category == QChar::Letter_Uppercase || category == QChar::Letter_Titlecase;
}

// First character upper case, the rest lower case, as a one-word capitalised string.
QString capitalized(const QString& word)
{
    // The first character is taken as a whole code point, so a surrogate pair is not split;
    // `first.size()` is then 2.
    const QList<uint> codePoints = word.toUcs4();
    if (codePoints.isEmpty())
        return word;
    const QString first = QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), 1);
    return first.toUpper() + word.mid(first.size()).toLower();
}

QString withoutSeparators(QString name)
{
    // `/` would name a subfolder, so it becomes `-`; NUL characters are removed.
    name.replace(QChar('/'), QChar('-'));
    name.remove(QChar(u'\0'));
    return name;
}

struct NameParts {
    QString stem;
    QString extension;
};

NameParts namePartsOf(const QString& name)
{
    QString unique = withoutSeparators(name);
    // Leading dots are removed so the file is not hidden; a name of only dots becomes `untitled`.
    while (unique.startsWith(u'.'))
        unique.remove(0, 1);
    if (unique.isEmpty())
        unique = UntitledStem;
    // The stem ends at the first dot and the extension starts after the last: `logo.dark.svg`
    // gives `logo` and `svg`, dropping `dark`, while `logo.` gives no extension.
    const qsizetype firstDot = unique.indexOf(u'.');
    // A trailing dot names no extension.
    return {firstDot >= 0 ? unique.left(firstDot) : unique,
            firstDot >= 0 ? PTCutToUtf8Size(unique.mid(unique.lastIndexOf(u'.') + 1), MaxExtensionBytes) : QString()};
}

bool takenIn(const QDir& directory, const QString& name)
{
    // A dangling link does not `exist`, yet its name is still taken.
    const QFileInfo info(directory.filePath(name));
    return info.exists() || info.isSymLink();
}

QString uniqueName(const QString& name, const QString& directory, PTFileNamer& namer,
                   const QSet<QString>* handedOut)
{
    const NameParts parts = namePartsOf(name);
    const QDir dir(directory);
    // The test rejects names found on disk or already handed out in this batch.
    return namer.nextFreeName(QDir::cleanPath(directory), parts.stem, parts.extension, [&](const QString& candidate) {
        return takenIn(dir, candidate) || (handedOut && handedOut->contains(candidate));
    });
}

} // namespace

QString PTCutToUtf8Size(const QString& text, qsizetype bytes)
{
    // Bytes are counted per UTF-16 unit as UTF-8 would store them: 1 below 0x80, 2 below 0x800, 3
    // otherwise, and 4 for a surrogate pair. The cut falls before the first character that does
    // not fit. Example: `aé€` cut to 5 bytes gives `aé` (1 + 2, with € needing 3 more).
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const char16_t unit = text.at(end).unicode();
        const bool pair = QChar::isHighSurrogate(unit) && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const qsizetype size = pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        if (used + size > bytes)
            break;
        used += size;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

QString PTFittedFileName(const QString& stem, qint64 counter, const QString& extension)
{
    QString suffix;
    if (counter != 0)
        suffix += u'.' + QString::number(counter);
    if (!extension.isEmpty())
        suffix += u'.' + extension;
    // The `.counter.extension` suffix is kept whole and only the stem is shortened: counter 2 with
    // `svg` gives `.2.svg`, leaving the stem `PTMaxFileNameBytes - 6` bytes. Counter 0 adds no
    // counter.
    return PTCutToUtf8Size(stem, PTMaxFileNameBytes - suffix.toUtf8().size()) + suffix;
}

bool PTIsMixedCase(const QString& word)
{
    bool upper = false;
    bool other = false;
    // Mixed case means one uppercase or titlecase letter and at least one code point of any other
    // kind: `iOS` and `A1` qualify, `ABC` does not.
    for (char32_t c : word.toUcs4()) {
        if (isUpperCaseLetter(c))
            upper = true;
        else
            other = true;
    }
    return upper && other;
}

QString PTPrettifyWord(const QString& word)
{
    const QString lower = word.toLower();
    const auto mapped = wordMap().constFind(lower);
    if (mapped != wordMap().constEnd())
        return *mapped;
    // Unmapped words shorter than three UTF-16 units are uppercased (`ab` becomes `AB`); longer
    // ones keep their spelling.
    if (lower.size() < 3)
        return lower.toUpper();
    return word;
}

QString PTPrettifyName(const QString& name)
{
    QString result;
    // Each pass skips characters that are not part of a word, then takes one word run. Example:
    // `my_icon-set 2x` gives `MY Icon Set 2X`.
    for (qsizetype i = 0; i < name.size();) {
        qsizetype start = i;
        while (i < name.size()) {
            const auto [c, units] = codePointAt(name, i);
            if (isWordCharacter(c))
                break;
            i += units;
            start = i;
        }
        while (i < name.size()) {
            const auto [c, units] = codePointAt(name, i);
            if (!isWordCharacter(c))
                break;
            i += units;
        }
        // The start and end of a run meet only when the skip reached the end of the name, which
        // ends the loop.
        if (i == start)
            continue;
        QString word = PTPrettifyWord(name.mid(start, i - start));
        if (word.isEmpty())
            continue;
        // All-caps words, words starting with a digit, mixed-case words and words with `@` keep
        // their form; all others are capitalized.
        const bool keep = word == word.toUpper() || (word.at(0) >= u'0' && word.at(0) <= u'9')
            || PTIsMixedCase(word) || word.contains(u'@');
        if (!keep)
            word = capitalized(word);
        result += word + u' ';
    }
    // Each word is followed by a space, so the trailing one is trimmed.
    return result.trimmed();
}

QString PTSafeFileName(const QString& name)
{
    if (name.isEmpty())
        return {};
    QString safe;
    safe.reserve(name.size());
    // A run of unsafe characters becomes a single `-`, and letters are lowercased: `My Icon!.SVG`
    // gives `my-icon-.svg`.
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isSafeCharacter(name.at(i)))
            safe += name.at(i).toLower();
        else if (i == 0 || isSafeCharacter(name.at(i - 1)))
            safe += u'-';
    }
    // The extension is what follows the last dot when that is a plain word ("svg", "png").
    const qsizetype dot = safe.lastIndexOf(u'.');
    // The extension counts only when it is non-empty and made only of letters or digits.
    const bool plain = dot >= 0 && dot + 1 < safe.size() && std::all_of(safe.cbegin() + dot + 1, safe.cend(), [](QChar c) {
                           return c.isLetterOrNumber();
                       });
    const qsizetype stemSize = plain ? dot : safe.size();
    const bool hasWordCharacter = std::any_of(safe.cbegin(), safe.cbegin() + stemSize, [](QChar c) {
        return c != u'-' && c != u'.';
    });
    // A stem of only `-` and `.` becomes `untitled`, keeping a plain extension: `★.png` gives
    // `-.png`, then `untitled.png`.
    if (!hasWordCharacter)
        return UntitledStem + (plain ? safe.mid(dot) : QString());
    return safe;
}

QString PTUniqueFileName(const QString& name, const QString& directory, QSet<QString>* handedOut)
{
    // A fresh namer is made for each call; the handed-out set is what links calls together.
    PTFileNamer namer;
    const QString candidate = uniqueName(name, directory, namer, handedOut);
    // The chosen name is recorded, so later calls in the same batch avoid it before the file
    // exists.
    if (handedOut)
        handedOut->insert(candidate);
    return candidate;
}

QString PTSafeUniqueFileName(const QString& name, const QString& directory, QSet<QString>* handedOut)
{
    return PTUniqueFileName(PTSafeFileName(name), directory, handedOut);
}

QString PTUniqueFileName(const QString& name, const QString& directory, PTFileNamer& namer)
{
    return uniqueName(name, directory, namer, nullptr);
}

QString PTSafeUniqueFileName(const QString& name, const QString& directory, PTFileNamer& namer)
{
    return uniqueName(PTSafeFileName(name), directory, namer, nullptr);
}

QString PTSafeFirstFileName(const QString& name)
{
    // The first candidate, with no counter and no check of the disk.
    const NameParts parts = namePartsOf(PTSafeFileName(name));
    return PTFittedFileName(parts.stem, 0, parts.extension);
}

void PTSetNewObjectDefaults(PTCollection* set)
{
    // Needs the set's name to be in place already, since the search key is derived from it.
    set->setNormalizedSearch(stringAdditions::normalizedString(set->name()));
    set->setDate(QDateTime::currentDateTime());
    set->setIdentifier(entityValues::newIdentifier());
}

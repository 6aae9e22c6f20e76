/*
 * Checks the import naming helpers against tables of inputs and expected names. The helpers make
 * display names prettier, make file names safe with ASCII alone, and give unique file names that
 * count up past taken ones, stay inside the folder and fit 255 UTF-8 bytes. The last test checks
 * that a PTFileNamer gives the same names as plain lookups while counting per folder and
 * remembering its own names. With it, thousands of files of one name cost one lookup each.
 */
#include "library/ImportNaming.h"
#include "library/PTFileNamer.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct NamingCase {
    QString input;
    QString expected;
};

// Opening for writing is enough to make an empty file; the QFile closes as it goes out of scope.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(ImportNaming, PrettifyName)
{
    // Separators and runs of spaces become single spaces and are trimmed, so "___" ends empty;
    // two-letter words come out in capitals ("ic", "my", "up"), while "px" on its own becomes
    // "Px".
    const std::vector<NamingCase> cases{
        {"arrow_left-24px", "Arrow Left 24px"},
        {"ic_home", "IC Home"},
        {"ios-settings", "iOS Settings"},
        {"icon@2x", "icon@2x"},
        {"hidpi", "HiDPI"},
        {"px", "Px"},
        {"e001", "E001"},
        {"brand-icons", "Brand Icons"},
        {"my-icons", "MY Icons"},
        {"ARROW up", "ARROW UP"},
        {"", ""},
        {"___", ""},
        {"  spaced   out  ", "Spaced Out"},
        // Letters of any script are words.
        {"café-menu", "Café Menu"},
        {"значок_дом", "Значок Дом"},
        {"Ölfass", "Ölfass"},
        {QString::fromUcs4(U"\U0001D400\u0301x-\U0001F600-y"), QString::fromUcs4(U"\U0001D400\u0301x Y")},
        // A lone surrogate is no word character; the words around it still are.
        {QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("cd.svg"), "AB CD SVG"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PTPrettifyName(c.input), c.expected) << c.input.toStdString();
}

TEST(ImportNaming, MixedCaseAndWords)
{
    EXPECT_TRUE(PTIsMixedCase("iOS"));
    EXPECT_TRUE(PTIsMixedCase("A1"));
    EXPECT_FALSE(PTIsMixedCase("ABC"));
    EXPECT_FALSE(PTIsMixedCase("abc"));
    EXPECT_EQ(PTPrettifyWord("OSX"), "OSX");
    EXPECT_EQ(PTPrettifyWord("ab"), "AB");
    EXPECT_EQ(PTPrettifyWord("Home"), "Home");
}

TEST(ImportNaming, SafeFileName)
{
    // Safe names are lower case, and each run of anything but ASCII letters, digits, '@' and '.'
    // becomes one '-': "a__b  c.PNG" gives "a-b-c.png", and '/' in a path turns into '-'.
    const std::vector<NamingCase> cases{
        {"Arrow Left.svg", "arrow-left.svg"},
        {"", ""},
        {"a__b  c.PNG", "a-b-c.png"},
        {"icon@2x.png", "icon@2x.png"},
        {"../../etc/passwd", "..-..-etc-passwd"},
        {"café.svg", "caf-.svg"},
        // Nothing left of the stem: a fixed stem keeps the extension.
        {"Привет.svg", "untitled.svg"},
        {".svg", "untitled.svg"},
        {"***", "untitled"},
        // Only ASCII letters survive, not those that merely fold to one (long s, Kelvin sign), nor a lone surrogate.
        {QStringLiteral("\u017Ftar \u212Aey.svg"), "-tar-ey.svg"},
        {QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("/../b.svg"), "a-..-b.svg"},
        // "@" is no extension's, but counts as a word character of the stem.
        {"name.sv@", "name.sv@"},
        {"--.@", "-.@"},
        {"@.png", "@.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PTSafeFileName(c.input), c.expected) << c.input.toStdString();
}

TEST(ImportNaming, UniqueFileNameCountsUpAndStaysInsideTheFolder)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    EXPECT_EQ(PTUniqueFileName("arrow.svg", d), "arrow.svg");
    touch(d + "/arrow.svg");
    // The count goes before the extension, and each taken name pushes it on by one.
    EXPECT_EQ(PTUniqueFileName("arrow.svg", d), "arrow.1.svg");
    touch(d + "/arrow.1.svg");
    EXPECT_EQ(PTUniqueFileName("arrow.svg", d), "arrow.2.svg");

    // Only the part before the first dot and the last extension are kept, and a leading dot goes:
    // "a.b.c.svg" gives "a.svg".
    EXPECT_EQ(PTUniqueFileName("a.b.c.svg", d), "a.svg");
    EXPECT_EQ(PTUniqueFileName(".hidden.svg", d), "hidden.svg");
    EXPECT_EQ(PTUniqueFileName("logo.dark.svg", d), "logo.svg");
    touch(d + "/logo.svg");
    EXPECT_EQ(PTUniqueFileName("logo.dark.svg", d), "logo.1.svg");

    // A name without an extension never ends with a dot.
    touch(d + "/readme");
    EXPECT_EQ(PTUniqueFileName("readme", d), "readme.1");
    // An empty extension drops the dot, so "notes." gives "notes".
    EXPECT_EQ(PTUniqueFileName("notes.", d), "notes");
    EXPECT_EQ(PTUniqueFileName("readme.", d), "readme.1");

    // Names that reach outside the folder, or are empty or all dots, still give a non-empty name
    // with no '/' and no leading dot.
    for (const QString& hostile : {QStringLiteral("../escape.svg"), QStringLiteral("/etc/passwd"),
                                   QStringLiteral("a/../../b.svg"), QStringLiteral(""), QStringLiteral("...")}) {
        const QString unique = PTUniqueFileName(hostile, d);
        EXPECT_FALSE(unique.isEmpty()) << hostile.toStdString();
        EXPECT_FALSE(unique.contains(u'/')) << hostile.toStdString();
        EXPECT_FALSE(unique.startsWith(u'.')) << hostile.toStdString();
    }
    // "Arrow.SVG" is made safe as "arrow.svg" first, then counted past arrow.svg and arrow.1.svg
    // to arrow.2.svg.
    EXPECT_EQ(PTSafeUniqueFileName("Arrow.SVG", d), "arrow.2.svg");
}

TEST(ImportNaming, FirstFileNameIsTheUniqueNameOfAnEmptyFolder)
{
    QTemporaryDir dir;
    for (const QString& name : {QStringLiteral("Arrow Left.svg"), QStringLiteral("a.b.c.SVG"), QStringLiteral(".hidden.svg"),
                                QStringLiteral("notes."), QStringLiteral("../escape.svg"), QStringLiteral(""),
                                QStringLiteral("***.png"), QString(300, u'b') + ".svg", "x." + QString(300, u'e')})
        EXPECT_EQ(PTSafeFirstFileName(name), PTSafeUniqueFileName(name, dir.path())) << name.left(12).toStdString();
}

TEST(ImportNaming, UniqueFileNameSkipsNamesTheOperationHandedOut)
{
    QTemporaryDir dir;
    touch(dir.path() + "/next.svg");
    QSet<QString> handedOut;
    // Each name returned goes into handedOut and counts as taken from then on, with or without a
    // file.
    EXPECT_EQ(PTSafeUniqueFileName("Next.svg", dir.path(), &handedOut), "next.1.svg");
    // Nothing was written under that name, yet it is taken.
    EXPECT_EQ(PTSafeUniqueFileName("Next.svg", dir.path(), &handedOut), "next.2.svg");
    EXPECT_EQ(handedOut, (QSet<QString>{"next.1.svg", "next.2.svg"}));
}

TEST(ImportNaming, UniqueFileNamesFitTheFileSystemWholeCharactersCut)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // Each case gives the extension that must survive the cut, or none where it cannot.
    const struct {
        QString name;
        QString extension;
    } cases[]{
        {QString(251, u'a') + ".svg", "svg"},
        {QString(300, u'b') + ".svg", "svg"},
        {QString(200, QChar(0xe9)) + ".svg", "svg"},                 // two bytes each
        {QString::fromUtf8("\xf0\x9f\x99\x82").repeated(80) + ".png", "png"}, // four bytes, two UTF-16 units
        {QString(400, u'c'), ""},
        {"x." + QString(300, u'e'), ""},                               // no room left for such an extension
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.left(8).toStdString());
        QStringList made;
        // Three names per case, each made on disk, so every later call has to count further and
        // still fit.
        for (int i = 0; i < 3; ++i) {
            const QString unique = PTUniqueFileName(c.name, d);
            const QByteArray bytes = unique.toUtf8();
            EXPECT_LE(bytes.size(), 255);
            // No character was split: the name survives a round trip through UTF-8.
            EXPECT_EQ(QString::fromUtf8(bytes), unique);
            EXPECT_FALSE(unique.endsWith(u'.'));
            if (!c.extension.isEmpty()) {
                EXPECT_TRUE(unique.endsWith("." + c.extension)) << unique.toStdString();
            }
            touch(d + "/" + unique);
            EXPECT_TRUE(QFile::exists(d + "/" + unique));
            made << unique;
        }
        EXPECT_EQ(QSet<QString>(made.begin(), made.end()).size(), 3);
    }
    // 251 a's plus ".svg" is 255 bytes. With three names made the next count is 3, and ".3.svg"
    // takes 6 bytes, so the stem is cut to 249 to stay at 255.
    EXPECT_EQ(PTUniqueFileName(QString(251, u'a') + ".svg", d), QString(251, u'a').left(249) + ".3.svg");
}

TEST(ImportNaming, ANamerGivesTheSameNamesLookingEachOneUpOnce)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    for (const char* taken : {"arrow.svg", "arrow.1.svg", "arrow.3.svg", "readme"})
        touch(d + "/" + taken);
    // Named one after another and made at once, as an import does.
    PTFileNamer namer;
    QTemporaryDir other;
    const QString longName = QString(251, u'a') + ".svg";
    for (const QString& name : {QStringLiteral("arrow.svg"), QStringLiteral("arrow.svg"), QStringLiteral("arrow.svg"),
                                QStringLiteral("Arrow.SVG"), QStringLiteral("readme"), QStringLiteral("readme."),
                                longName, longName, longName, QStringLiteral("a.b.c.svg")}) {
        SCOPED_TRACE(name.left(12).toStdString());
        const QString expected = PTSafeUniqueFileName(name, d);
        // The file is made only after both answers, as an import names files first, so the namer
        // must count the names it has handed out itself.
        EXPECT_EQ(PTSafeUniqueFileName(name, d, namer), expected);
        touch(d + "/" + expected);
        // Each folder counts on its own.
        EXPECT_EQ(PTSafeUniqueFileName(name, other.path(), namer), PTSafeUniqueFileName(name, other.path()));
        touch(other.path() + "/" + PTSafeUniqueFileName(name, other.path()));
    }

    // Thousands of files of one name cost one lookup each, plus one per name taken before.
    QSet<QString> made{"icon.svg", "icon.1.svg"};
    int lookups = 0;
    PTFileNamer counting;
    for (int i = 0; i < 5000; ++i)
        made.insert(counting.nextFreeName("folder", "icon", "svg", [&](const QString& candidate) {
            ++lookups;
            return made.contains(candidate);
        }));
    EXPECT_EQ(made.size(), 5002);
    EXPECT_TRUE(made.contains("icon.5001.svg"));
    // The first call looks up icon.svg and icon.1.svg, both taken, then icon.2.svg, which is free:
    // 3 lookups. Each of the other 4999 calls looks up only the next number, so the total is 3 +
    // 4999 = 5002.
    EXPECT_EQ(lookups, 5002);
}

/*
 * Tests quotedInput::shortened, which cuts text longer than a maximum down to that many UTF-16
 * units by keeping its start and end around one ellipsis, and leaves shorter text whole.
 */
#include "foundation/QuotedInput.h"

#include <gtest/gtest.h>

TEST(QuotedInput, LongInputsKeepTheirStartAndEnd)
{
    // Builds a path of over ten million units, far beyond MaximumLength.
    const QString path = QStringLiteral("/home/someone/") + QString(10 * 1024 * 1024, QLatin1Char('a'))
                         + QStringLiteral("/star.svg");
    const QString shown = quotedInput::shortened(path);
    EXPECT_EQ(shown.size(), quotedInput::MaximumLength);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/someone/aaa")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("aaa/star.svg")));
    EXPECT_EQ(shown.count(QChar(0x2026)), 1);

    const QString fits(quotedInput::MaximumLength, QLatin1Char('b'));
    EXPECT_EQ(quotedInput::shortened(fits), fits) << "what fits is left whole";
    EXPECT_EQ(quotedInput::shortened(QString()), QString());
    // With a maximum of 5, the result keeps two units from each end around the ellipsis.
    EXPECT_EQ(quotedInput::shortened(QStringLiteral("abcdefghij"), 5), QStringLiteral("ab\u2026ij"));
}

TEST(QuotedInput, SurrogatePairsAreNeverSplit)
{
    // U+1F600 is two UTF-16 units: a half of it would be no character at all.
    const QString face = QString::fromUcs4(U"\U0001F600");
    // Both odd and even maxima are tried, so the cut falls on either half of a pair.
    for (const int maximum : {5, 6, 7, 8, 9}) {
        const QString shown = quotedInput::shortened(face.repeated(20), maximum);
        // Dropping half of a pair can leave the result shorter than the maximum, hence a
        // less-or-equal check.
        EXPECT_LE(shown.size(), maximum);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown.at(i).isHighSurrogate()) {
                EXPECT_TRUE(i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate()) << maximum;
            }
            if (shown.at(i).isLowSurrogate()) {
                EXPECT_TRUE(i > 0 && shown.at(i - 1).isHighSurrogate()) << maximum;
            }
        }
    }
}

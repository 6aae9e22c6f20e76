/*
 * Checks how PTImportValidation reads dropped or pasted data. With IconFilesOnly installed it
 * keeps the local file URLs that the validation accepts and reports whether the data held file
 * URLs at all; once the validation is uninstalled, it accepts nothing.
 */
#include "library/upkeep/PTImportValidation.h"

#include "UpkeepTestSupport.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace {

QUrl file(const char* path)
{
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

} // namespace

// Dropped or pasted data: only its local files count, and only those the installed validation accepts.
TEST(ImportValidationTest, PasteboardDataYieldsTheAcceptedLocalFiles)
{
    PTImportValidation::install(std::make_shared<pt::test::IconFilesOnly>());
    struct Case {
        const char* name;
        QList<QUrl> urls;
        QString text;
        bool hasFiles;
        QList<QUrl> accepted;
    };
    // The https URL ends in .svg but is left out because it is not a local file; text holding a
    // path counts as no files.
    const Case cases[] = {
        {"mixed", {file("/icons/a.svg"), file("/icons/notes.txt"), QUrl("https://example.org/b.svg"), file("/c.png")},
         {}, true, {file("/icons/a.svg"), file("/c.png")}},
        {"nothing accepted", {file("/icons/notes.txt")}, {}, true, {}},
        {"text only", {}, QStringLiteral("/icons/a.svg"), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        if (!c.urls.isEmpty())
            data.setUrls(c.urls);
        if (!c.text.isEmpty())
            data.setText(c.text);
        // hasFiles starts as the opposite of the expected value, so the check passes only if
        // validatePasteboard writes to it.
        bool hasFiles = !c.hasFiles;
        EXPECT_EQ(PTImportValidation::validatePasteboard(&data, &hasFiles, PTImportValidation::AllOptions),
                  !c.accepted.isEmpty());
        EXPECT_EQ(hasFiles, c.hasFiles);
        EXPECT_EQ(PTImportValidation::urlsFromPasteboard(&data), c.accepted);
    }
    // Null data with a null hasFiles pointer gives false.
    EXPECT_FALSE(PTImportValidation::validatePasteboard(nullptr, nullptr, PTImportValidation::AllOptions));

    PTImportValidation::install(nullptr);
    QMimeData data;
    data.setUrls({file("/icons/a.svg")});
    EXPECT_TRUE(PTImportValidation::urlsFromPasteboard(&data).isEmpty()) << "nothing is accepted before an install";
}

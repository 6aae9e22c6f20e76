#include "ScenarioTest.h"

#include "foundation/DataAdditions.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class BundleIssuesScenario : public ScenarioTest {
protected:
    // Writes the bundle's META, opens the bundle as the desktop hands it over and answers the File Issues sheet
    // that comes: the lines it lists, sorted.
    QStringList openListingIssues(const QString& bundle, const QJsonObject& meta)
    {
        QFile file(QDir(bundle).filePath(QStringLiteral("META")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(dataAdditions::gzippedData(QJsonDocument(meta).toJson()).valueOr({}));
        file.close();
        QStringList listed;
        answerFileIssues(listed);
        openItems({QUrl::fromLocalFile(bundle)});
        EXPECT_TRUE(waitFor([this] { return modals.contains(QStringLiteral("File Issues")); }))
            << "modal windows: " << modals.join(QStringLiteral(", ")).toStdString();
        listed.sort();
        return listed;
    }
};

// A bundle opened from the desktop whose set's name is too long for the library and whose other set's icons all
// lie outside it: File Issues tells both, each icon by its own name; the first set's icons come in as
// "Untitled Set", and no empty set stands for the second.
TEST_F(BundleIssuesScenario, ABundlesIssuesAreListedAndNoEmptySetComes)
{
    const QString bundle = QDir::home().filePath(QStringLiteral("Issues.pictern"));
    ASSERT_TRUE(QDir().mkpath(QDir(bundle).filePath(QStringLiteral("icons"))));
    ASSERT_TRUE(QFile::copy(pt::test::fixturePath(QStringLiteral("shapes/circle.svg")),
                            QDir(bundle).filePath(QStringLiteral("icons/circle.svg"))));
    const auto item = [](const char* name, const char* file, const char* set) {
        return QJsonObject{{"identifier", name}, {"name", name}, {"file", file}, {"parent", set}};
    };
    const QJsonObject meta{
        {"sets", QJsonObject{{"L", QJsonObject{{"identifier", "L"}, {"name", QString(300, u'l')}}},
                             {"R", QJsonObject{{"identifier", "R"}, {"name", "Refused"}}}}},
        {"items", QJsonObject{{"1", item("Circle", "circle.svg", "L")},
                              {"2", item("Secret", "../../secret.svg", "R")}}},
    };
    const QStringList listed = openListingIssues(bundle, meta);
    EXPECT_EQ(listed, (QStringList{
                          "Issues.pictern — a set's name is longer than the library can use, so its icons came into "
                          "a set named “Untitled Set”",
                          "secret.svg — its file lies outside the bundle's icons folder",
                      }));
    ASSERT_TRUE(waitFor([] { return QGuiApplication::modalWindow() == nullptr; }));
    EXPECT_TRUE(waitFor([this] { return sourceListTitles().contains(QStringLiteral("Untitled Set")); }))
        << sourceListTitles().join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(waitFor([] { return !namesOnDisk(QStringLiteral("PTCollection")).contains(QStringLiteral("Refused")); }))
        << "the store keeps an empty set";
    EXPECT_FALSE(sourceListTitles().contains(QStringLiteral("Refused")))
        << sourceListTitles().join(QStringLiteral(", ")).toStdString();
}

// A bundle opened from the desktop whose icons include hostile SVGs (a chain of entities, and attribute defaults
// that would multiply a small file into gigabytes): File Issues lists them as a dropped folder's would be, and the
// set holds only the fine icon.
TEST_F(BundleIssuesScenario, ABundlesHostileIconsAreListedAndNotStored)
{
    const QString bundle = QDir::home().filePath(QStringLiteral("Hostile.pictern"));
    const QString icons = QDir(bundle).filePath(QStringLiteral("icons"));
    ASSERT_TRUE(QDir().mkpath(icons));
    ASSERT_TRUE(QFile::copy(pt::test::fixturePath(QStringLiteral("shapes/circle.svg")), QDir(icons).filePath("circle.svg")));
    QByteArray laughs = "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'j'; ++c)
        laughs += "<!ENTITY " + QByteArray(1, c) + " \"" + ("&" + QByteArray(1, char(c - 1)) + ";").repeated(10) + "\">";
    laughs += "]><svg xmlns=\"http://www.w3.org/2000/svg\"><desc>&j;</desc></svg>";
    const QByteArray defaults = "<!DOCTYPE svg [<!ATTLIST a x CDATA \"" + QByteArray(60'000, 'x') +
                                "\">]><svg xmlns=\"http://www.w3.org/2000/svg\">" + QByteArray("<a/>").repeated(25'000) +
                                "</svg>";
    for (const auto& [name, bytes] : {std::pair("laughs.svg", laughs), std::pair("defaults.svg", defaults)}) {
        QFile file(QDir(icons).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QJsonObject items;
    for (const char* name : {"circle", "laughs", "defaults"})
        items.insert(name, QJsonObject{{"identifier", name}, {"name", name}, {"file", QString(name) + ".svg"}, {"parent", "S"}});
    const QJsonObject meta{
        {"sets", QJsonObject{{"S", QJsonObject{{"identifier", "S"}, {"name", "Hostile"}}}}},
        {"items", items},
    };
    EXPECT_EQ(openListingIssues(bundle, meta),
              (QStringList{"defaults.svg — not an SVG document", "laughs.svg — not an SVG document"}));
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Hostile"), {"circle"}));
}

} // namespace

#include "ScenarioTest.h"
#include "ScratchMount.h"

#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTModel.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/StoreCoordinator.h"

#include <QDir>
#include <QMessageBox>
#include <QTest>

#include <memory>

namespace {

const QString ReadOnlyAlert = QStringLiteral("The Library is read-only");

// The library on a medium that cannot be written: its package, with a set in its store, is bound read-only onto
// itself before Pictern starts.
class ReadOnlyLibraryScenario : public ScenarioTest {
protected:
    void beforeLaunch() override
    {
        library = QDir(PTLibraryController::defaultBaseDirectory()).filePath(PTLibraryController::defaultName());
        ASSERT_TRUE(QDir().mkpath(library));
        {
            auto store = pt::store::StoreCoordinator::open(QDir(library).filePath(PTLibraryController::StoreFileName),
                                                           PTModel::current());
            ASSERT_TRUE(store);
            pt::store::ObjectContext context(pt::store::ObjectContext::Kind::Confinement, *store);
            PTCollection::insert(context)->setName(QStringLiteral("Kept"));
            ASSERT_TRUE(context.save());
            ASSERT_TRUE((*store)->close());
        }
        mount = std::make_unique<pt::test::ScratchMount>(pt::test::ScratchMount::readOnly(library));
        if (mount->ok())
            answerNextModal([this](QWidget* window) { answerAlert(window); });
    }
    void answerAlert(QWidget* window)
    {
        auto* alert = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(alert, nullptr) << "no alert";
        alerts << alert->text() + u'\n' + alert->informativeText();
        clickButton(alert, QStringLiteral("OK"));
    }

    QString library;
    std::unique_ptr<pt::test::ScratchMount> mount;
    QStringList alerts;
};

// The library opens for viewing with an alert that names it and says what the user can do; a folder dropped on it
// is refused at once with the same words, and no set appears that the store does not hold.
TEST_F(ReadOnlyLibraryScenario, TheLibraryOpensForViewingAndRefusesChangesPlainly)
{
    ASSERT_NE(mount, nullptr) << "the library was not made";
    if (!mount->ok())
        GTEST_SKIP() << mount->error().toStdString();
    ASSERT_EQ(alerts.size(), 1) << "opened without a word: " << modals.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(alerts.first().startsWith(ReadOnlyAlert + u'\n')) << alerts.first().toStdString();
    EXPECT_TRUE(alerts.first().contains(library)) << alerts.first().toStdString();
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("Preferences > Library"))) << alerts.first().toStdString();
    EXPECT_TRUE(waitFor([this] { return sourceListTitles().contains(QStringLiteral("Kept")); }));

    const QStringList shownBefore = sourceListTitles();
    answerNextModal([this](QWidget* window) { answerAlert(window); });
    dropOnGrid({pt::test::fixturePath(QStringLiteral("shapes"))});
    ASSERT_TRUE(waitFor([this] { return alerts.size() == 2; })) << modals.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(alerts.last(), alerts.first());
    QTest::qWait(300);
    EXPECT_EQ(visibleWidget(QStringLiteral("Import Icons")), nullptr) << "an add-icons sheet opened";
    EXPECT_EQ(sourceListTitles(), shownBefore);
}

} // namespace

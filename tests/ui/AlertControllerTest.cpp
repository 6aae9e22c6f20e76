/*
 * Tests the confirming alert and its "don't ask again" box through the ModalRunner hook, which is
 * handed each modal window in place of a user and clicks one of its buttons. answerWith sets a
 * hook that counts the alerts shown and notes their buttons, and present shows an alert under Key
 * and checks that its completion runs exactly once, before the call returns. TearDown clears the
 * hook and the answer stored under Key, so a choice remembered in one test does not silence the
 * next test's alert. The last two tests reach the alert through the library's confirmation and end
 * by installing nullptr in its place.
 */
#include "ui/sheets/PTAlertController.h"
#include "ui/PTInterfaceKit.h"

#include "platform/runtime/Defaults.h"
#include "platform/ui/ModalRunner.h"

#include "library/controllers/PTConfirmation.h"
#include "library/upkeep/PTQuitHold.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const QString Key = QStringLiteral("PTCollectionControllerDeleteSuppressionKey");

class AlertControllerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        pt::ModalRunner::setHook({});
        pt::Defaults::standard().remove(Key);
    }
    // Each alert shown: ticks the box when asked and presses the button.
    void answerWith(QMessageBox::StandardButton button, bool tick)
    {
        // An ASSERT inside this lambda only returns from the lambda, not from the test; the counts
        // still tell the test whether the alert was shown and whether Cancel was offered.
        pt::ModalRunner::setHook([this, button, tick](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_TRUE(box);
            ++shown;
            buttons = box->buttons().size();
            box->checkBox()->setChecked(tick);
            box->button(button)->click();
        });
    }
    bool present(bool hasCancel = true)
    {
        std::optional<bool> answer;
        // The hook answers inside the modal run, so the completion has to have run by the time
        // this call returns; otherwise answer stays empty and present yields false.
        PTAlertController::presentAlertWithTitle(QStringLiteral("Delete?"), QStringLiteral("The icons go."),
                                                 hasCancel, Key, [&](bool confirmed) {
                                                     EXPECT_FALSE(answer) << "completion called twice";
                                                     answer = confirmed;
                                                 });
        EXPECT_TRUE(answer) << "completion not called";
        return answer.value_or(false);
    }

    int shown = 0;
    qsizetype buttons = 0;
};

// Once the first answer is stored as true, the second call confirms without running the hook, so
// shown stays at 1.
TEST_F(AlertControllerTest, OkWithTheBoxTickedIsRememberedAndLaterAlertsConfirmSilently)
{
    answerWith(QMessageBox::Ok, true);
    EXPECT_TRUE(present());
    EXPECT_EQ(buttons, 2);
    EXPECT_TRUE(pt::Defaults::standard().boolForKey(Key));

    EXPECT_TRUE(present());
    EXPECT_EQ(shown, 1);
}

// Cancel stores nothing even with the box ticked, so the second call asks again and shown reaches
// 2.
TEST_F(AlertControllerTest, CancelWithTheBoxTickedStoresNothing)
{
    answerWith(QMessageBox::Cancel, true);
    EXPECT_FALSE(present());
    EXPECT_FALSE(pt::Defaults::standard().objectForKey(Key).isValid());
    EXPECT_FALSE(present());
    EXPECT_EQ(shown, 2);
}

TEST_F(AlertControllerTest, WithoutCancelOnlyOkIsOffered)
{
    answerWith(QMessageBox::Ok, false);
    // With hasCancel false the box holds one button, and an unticked box leaves Key unset.
    EXPECT_TRUE(present(false));
    EXPECT_EQ(buttons, 1);
    EXPECT_FALSE(pt::Defaults::standard().objectForKey(Key).isValid());
}

TEST_F(AlertControllerTest, TheLibrarysConfirmationAsksThroughTheAlert)
{
    PTInterfaceKit::installLibrarySeams();
    answerWith(QMessageBox::Ok, true);
    EXPECT_TRUE(PTConfirmation::confirm(QStringLiteral("Delete?"), QStringLiteral("The set goes."), Key));
    EXPECT_TRUE(pt::Defaults::standard().boolForKey(Key));
    PTConfirmation::install(nullptr);
}

// A quit typed right behind the answer is read in the alert's own turn of the event loop, before the question
// returns: the hold on quitting is taken as OK is pressed, and only then. A confirmation the user chose not to be
// asked again holds as well.
TEST_F(AlertControllerTest, TheLibrarysConfirmationHoldsQuittingFromTheMomentOkIsPressed)
{
    PTInterfaceKit::installLibrarySeams();
    for (const QMessageBox::StandardButton button : {QMessageBox::Ok, QMessageBox::Cancel}) {
        SCOPED_TRACE(button == QMessageBox::Ok ? "OK" : "Cancel");
        std::optional<bool> heldInTheAlertsTurn;
        // The hook reads isHeld straight after the click, still inside the alert's turn, so the
        // hold has to be taken by the click itself and not when confirmHolding returns.
        pt::ModalRunner::setHook([&](QWidget* window) {
            qobject_cast<QMessageBox*>(window)->button(button)->click();
            heldInTheAlertsTurn = PTQuitHold::isHeld();
        });
        std::shared_ptr<PTQuitHold> hold =
            PTConfirmation::confirmHolding(QStringLiteral("Delete?"), QStringLiteral("The set goes."), Key);
        EXPECT_EQ(heldInTheAlertsTurn, button == QMessageBox::Ok);
        EXPECT_EQ(bool(hold), button == QMessageBox::Ok);
        // Once this reference is dropped, no hold is expected to remain.
        hold.reset();
        EXPECT_FALSE(PTQuitHold::isHeld());
    }
    // With Key already true, no alert may be shown. The returned hold is a temporary that is gone
    // by the end of the EXPECT_TRUE statement, so isHeld reads false on the next line.
    pt::Defaults::standard().set(Key, true);
    pt::ModalRunner::setHook([](QWidget*) { ADD_FAILURE() << "asked although the user chose not to be"; });
    EXPECT_TRUE(PTConfirmation::confirmHolding(QStringLiteral("Delete?"), QStringLiteral("The set goes."), Key));
    EXPECT_FALSE(PTQuitHold::isHeld());
    PTConfirmation::install(nullptr);
}

} // namespace

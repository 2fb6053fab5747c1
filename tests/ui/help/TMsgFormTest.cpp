/*
 * Drives the message form through its real modal loop and checks its layout, its colour and the
 * cancel flag it leaves in the run state. Each test queues its checks and its way out with
 * WhenModal, then calls ShowMessageBox, which returns only once the queued code has closed the
 * window. The flag is therefore read after that call, while visibility and geometry are read
 * inside it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "ui/help/ModalDriver.h"
#include "ui/help/TMsgForm.h"

namespace vorel::ui {
namespace {

using testing::WhenModal;

class TMsgFormTest : public ::testing::Test {
 protected:
  settings::RunState Run;
  // Built from Run, so it must stay declared after it: members are constructed in declaration
  // order.
  TMsgForm MsgForm{Run};
};

TEST_F(TMsgFormTest, WithoutCancelShowsOneCentredOkOnButtonFace) {
  Run.DialogCancelled = true;  // left over from an earlier window
  bool seen = false;
  WhenModal([&](QWidget& modal) {
    EXPECT_EQ(&modal, &MsgForm);
    EXPECT_EQ(MsgForm.windowTitle(), "Error");
    EXPECT_EQ(MsgForm.MsgLabel.text(), "Dot length : invalid number");
    EXPECT_EQ(MsgForm.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    EXPECT_TRUE(MsgForm.Ok2BitBtn.isVisible());
    EXPECT_FALSE(MsgForm.OkBitBtn.isVisible());
    EXPECT_FALSE(MsgForm.CancelBitBtn.isVisible());
    const int centre = MsgForm.Ok2BitBtn.geometry().center().x();
    // Integer halves can differ by one. A button 76 wide at x 112 ends at 187, so its centre is
    // 149, while half of a form 300 wide is 150.
    EXPECT_NEAR(centre, MsgForm.width() / 2, 1);
    EXPECT_NEAR(MsgForm.MsgLabel.geometry().center().x(), MsgForm.width() / 2, 1);
    EXPECT_GT(MsgForm.Ok2BitBtn.y(), MsgForm.MsgLabel.geometry().bottom());
    seen = true;
    MsgForm.Ok2BitBtn.click();
  });
  MsgForm.ShowMessageBox("Error", "Dot length : invalid number", transmit::ButtonFaceColor(), false);
  // Without this, checks that never ran would look like checks that passed.
  EXPECT_TRUE(seen);
  EXPECT_FALSE(Run.DialogCancelled);
}

// How the user leaves the red port warning, and what the caller then reads.
struct Answer {
  const char* Name;
  std::function<void(TMsgForm&)> Act;
  bool Cancelled;
  friend void PrintTo(const Answer& answer, std::ostream* os) { *os << answer.Name; }
};

class TMsgFormAnswerTest : public TMsgFormTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(TMsgFormAnswerTest, AnswerReachesDialogCancelled) {
  // Starts as the opposite of the expected answer, so a form that never wrote the flag would fail
  // every case.
  Run.DialogCancelled = !GetParam().Cancelled;
  WhenModal([&](QWidget&) {
    EXPECT_EQ(MsgForm.palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_TRUE(MsgForm.OkBitBtn.isVisible());
    EXPECT_TRUE(MsgForm.CancelBitBtn.isVisible());
    EXPECT_FALSE(MsgForm.Ok2BitBtn.isVisible());
    EXPECT_LT(MsgForm.OkBitBtn.geometry().right(), MsgForm.width() / 2);
    EXPECT_GT(MsgForm.CancelBitBtn.x(), MsgForm.width() / 2);
    GetParam().Act(MsgForm);
  });
  MsgForm.ShowMessageBox("---  WARNING  ---", "Port outputs can be unstable", transmit::WarningRed(), true);
  EXPECT_FALSE(MsgForm.isVisible());
  EXPECT_EQ(Run.DialogCancelled, GetParam().Cancelled);
}

// Escape counts as Cancel here, but close() leaves the flag false just as Ok does.
INSTANTIATE_TEST_SUITE_P(
    Answers, TMsgFormAnswerTest,
    ::testing::Values(Answer{"Ok", [](TMsgForm& f) { f.OkBitBtn.click(); }, false},
                      Answer{"Cancel", [](TMsgForm& f) { f.CancelBitBtn.click(); }, true},
                      Answer{"Escape", [](TMsgForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }, true},
                      Answer{"EnterOnDefault",
                             [](TMsgForm& f) {
                               EXPECT_EQ(f.focusWidget(), &f.OkBitBtn);
                               QTest::keyClick(f.focusWidget(), Qt::Key_Return);
                             },
                             false},
                      Answer{"CloseCommand", [](TMsgForm& f) { f.close(); }, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TMsgFormTest, ReusedWindowSwitchesLayoutAndColourBack) {
  WhenModal([&](QWidget&) { MsgForm.CancelBitBtn.click(); });
  MsgForm.ShowMessageBox("Warning", "first", transmit::WarningRed(), true);
  // The flag has to be true at this point, or the final check could not show that the second call
  // clears it.
  ASSERT_TRUE(Run.DialogCancelled);
  WhenModal([&](QWidget&) {
    EXPECT_FALSE(MsgForm.CancelBitBtn.isVisible());
    EXPECT_TRUE(MsgForm.Ok2BitBtn.isVisible());
    EXPECT_EQ(MsgForm.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    // With no Cancel on offer, Escape leaves the flag false, unlike in the two-button layout.
    QTest::keyClick(&MsgForm, Qt::Key_Escape);
  });
  MsgForm.ShowMessageBox("Warning", "Sidetone disabled", transmit::ButtonFaceColor(), false);
  EXPECT_FALSE(MsgForm.isVisible());
  EXPECT_FALSE(Run.DialogCancelled);
}

}  // namespace
}  // namespace vorel::ui

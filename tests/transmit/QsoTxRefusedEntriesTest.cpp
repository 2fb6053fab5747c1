// TX in the QSO window while the edit box holds the speed or the start time:
// a refused entry is put right and the line is sent all the same, with the
// dot length and start time the window had.
#include <QTest>

#include "transmit/KeyFormFixture.h"

namespace vorel::testing {
namespace {

class QsoTxTest : public KeyFormTest {
 protected:
  void SetUp() override {
    KeyFormTest::SetUp();
    Settings.DotLengthMs = 5000;
    Run.PortOpen = true;
    Open(4);
  }
  // Presses EditBitBtn until the edit box holds field.
  void GoToField(std::uint8_t field) {
    for (int i = 0; i < 3 && Form.QsoField() != field; ++i) Form.EditBitBtn.click();
    ASSERT_EQ(Form.QsoField(), field);
  }
};

struct SpeedAtTx {
  const char* Name;
  const char* Entry;
  const char* ShownAfter;
  std::int32_t QsoDotMs;
  friend void PrintTo(const SpeedAtTx& c, std::ostream* os) { *os << c.Name; }
};

const SpeedAtTx SpeedAtTxCases[] = {
    {"Letters", "abc", "5", 5000},      {"AboveRange", "3601", "5", 5000}, {"Sign", "-5", "5", 5000},
    {"Zero", "0", "0", 5000},           {"Empty", "", "", 5000},           {"Seven", " 7 ", "7", 7000},
};

class QsoTxFromTheSpeedField : public QsoTxTest, public ::testing::WithParamInterface<SpeedAtTx> {};

TEST_P(QsoTxFromTheSpeedField, SendsAtTheDotLengthTheFieldLeaves) {
  const SpeedAtTx& c = GetParam();
  GoToField(2);
  Form.TextEdit.setText(QString::fromLatin1(c.Entry));
  Form.TxBitBtn.click();
  EXPECT_EQ(Form.TextEdit.text(), c.ShownAfter);
  EXPECT_EQ(Form.QsoField(), 2) << "TX does not switch the field";
  EXPECT_TRUE(Messages.Messages.empty()) << "refused without a message";
  EXPECT_EQ(State.QsoDotMs, c.QsoDotMs);
  EXPECT_EQ(State.EngineState, engine::EngineState::BeginTransmission);
  EXPECT_TRUE(State.QsoTransmitting);
  EXPECT_EQ(Form.TxBitBtn.text(), "RX");
  EXPECT_TRUE(Form.windowTitle().contains(") : QSO mode (QRSS : " + QString::number(c.QsoDotMs / 1000) +
                                          " s dot) started at "))
      << Form.windowTitle().toStdString();
  EXPECT_EQ(State.DotPeriodMs, 2 * c.QsoDotMs);
  EXPECT_EQ(State.QrssGapMs, c.QsoDotMs);
  // The key goes down for the first dash of CQ: three dot lengths.
  ASSERT_TRUE(TickUntil([this] { return LastPortCall() == "key on"; }));
  const std::int64_t down = Clock.ElapsedMs();
  ASSERT_TRUE(TickUntil([this] { return LastPortCall() == "key off"; }));
  EXPECT_EQ(Clock.ElapsedMs() - down, 3 * c.QsoDotMs);
}

INSTANTIATE_TEST_SUITE_P(Entries, QsoTxFromTheSpeedField, ::testing::ValuesIn(SpeedAtTxCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(QsoTxTest, InvalidStartTimeAtTxStartsNowWhenNoneWasSet) {
  GoToField(3);
  QTest::keyClicks(&Form.TextEdit, "24600 ");
  Form.TxBitBtn.click();
  EXPECT_EQ(Form.TextEdit.text(), "24600") << "trimmed and kept";
  EXPECT_EQ(Form.QsoField(), 3);
  EXPECT_TRUE(Settings.StartTime.Empty());
  EXPECT_TRUE(Messages.Messages.empty());
  EXPECT_EQ(State.EngineState, engine::EngineState::BeginTransmission);
  EXPECT_FALSE(Form.ShowTimerEnabled());
}

TEST_F(QsoTxTest, InvalidStartTimeAtTxKeepsTheStartTimeBefore) {
  GoToField(3);
  QTest::keyClicks(&Form.TextEdit, "142130");
  Form.EditBitBtn.click();  // taken: back to the text
  ASSERT_EQ(Settings.StartTime, "142130");
  GoToField(3);
  Form.TextEdit.clear();
  QTest::keyClicks(&Form.TextEdit, "126000");
  Form.TxBitBtn.click();
  EXPECT_EQ(Settings.StartTime, "142130");
  EXPECT_TRUE(Messages.Messages.empty());
  EXPECT_EQ(State.EngineState, engine::EngineState::WaitStartTime);
  EXPECT_EQ(State.StartTimeText, "14:21:30");
  EXPECT_EQ(Form.GrayLabel.text(), "transmission will start at 14:21:30");
}

}  // namespace
}  // namespace vorel::testing

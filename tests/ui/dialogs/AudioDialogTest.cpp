// Setup > Audio: [audio] of vorel.ini through the dialog.

#include <gtest/gtest.h>

#include "settings/AudioConfig.h"
#include "ui/dialogs/DialogFixture.h"
#include "ui/dialogs/TAudioForm.h"

namespace vorel {
namespace {

using testing::DialogTest;
using Strings = std::vector<std::string>;

// Each test gets its own form, built on the base class's Context, which is constructed before it.
// The device list comes from the callable in the third argument, so the tests see the same two
// devices on every machine.
class AudioDialogTest : public DialogTest {
 protected:
  ui::TAudioForm Form{Context, nullptr, [] { return std::vector<std::string>{"USB Audio CODEC", "HDMI 0"}; }};
};

// The values go into Side before show(): the form is already constructed by then, so what it
// displays has to be read at the showing. The output list is "none" and "default" followed by the
// two devices, four in all. Keys left out of Side show their defaults: 5.00, 100 and 0.5.
TEST_F(AudioDialogTest, ShowsTheStoredValuesAndTheDevices) {
  Side.SetValue("audio", "output", "HDMI 0");
  Side.SetValue("audio", "tone_hz", "800.37");
  Side.SetValue("audio", "ramp_ms", "garbage");
  Form.show();
  EXPECT_EQ(Form.windowTitle(), "Audio");
  ASSERT_EQ(Form.OutputBox.count(), 4);
  EXPECT_EQ(Form.OutputBox.itemText(0), "none");
  EXPECT_EQ(Form.OutputBox.itemText(1), "default");
  EXPECT_EQ(Form.OutputBox.itemText(2), "USB Audio CODEC");
  EXPECT_EQ(Form.OutputBox.currentText(), "HDMI 0");
  EXPECT_EQ(Form.ToneEdit.text(), "800.37");
  EXPECT_EQ(Form.ShiftEdit.text(), "5.00");
  EXPECT_EQ(Form.RampEdit.text(), "garbage") << "a value that cannot sound is shown as written, not as another";
  EXPECT_EQ(Form.GlideEdit.text(), "100");
  EXPECT_EQ(Form.LevelEdit.text(), "0.5");
  Form.CancelBitBtn.click();
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(SideSaves, 0);
}

TEST_F(AudioDialogTest, Entries) {
  const std::string tone = "Error: Tone : invalid number";
  const std::string shift = "Error: Shift : invalid number";
  const std::string shifted = "Error: Shift : the shifted tone is out of range";
  const std::string ramp = "Error: Ramp : invalid number";
  const std::string level = "Error: Level : invalid number";
  struct Case {
    const char* Output;
    const char* Tone;
    const char* Shift;
    const char* Ramp;
    const char* Level;
    Strings Messages;
    settings::AudioConfig Stored;  // when there is no message
  };
  // Stored holds tone and shift in hundredths of a hertz: " 1000.5 " loses its blanks and becomes
  // 100'050, "-2.25" becomes -225. An empty output is stored as "none". A tone of 10 Hz is
  // accepted and 9.99 is not, and the shifted tone has a limit too: 15 with a shift of -6 gives 9
  // Hz. The last row fixes the order of the messages when several entries are wrong.
  const Case cases[] = {
      {"default", "1500.00", "5.00", "20", "0.5", {}, {"default", 150'000, 500, 20, 0.5}},
      {"USB Audio CODEC", " 1000.5 ", "-2.25", "0", "1", {}, {"USB Audio CODEC", 100'050, -225, 0, 1.0}},
      {"", "10", "0", "500", "0", {}, {"none", 1'000, 0, 500, 0.0}},
      {"default", "9.99", "5", "20", "0.5", {tone}, {}},
      {"default", "1500", "1000.01", "20", "0.5", {shift}, {}},
      {"default", "15", "-6", "20", "0.5", {shifted}, {}},
      {"default", "1500", "5", "501", "0.5", {ramp}, {}},
      {"default", "1500", "5", "", "0.5", {ramp}, {}},
      {"default", "1500", "5", "20", "1.5", {level}, {}},
      {"default", "abc", "x", "-1", "nan", {tone, shift, ramp, level}, {}},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.Tone) + " " + c.Shift + " " + c.Ramp + " " + c.Level;
    // One form serves all the cases, so the store, the save counter and the recorded messages are
    // emptied before the form is shown again.
    Side = {};
    SideSaves = 0;
    Box.Messages.clear();
    Form.show();
    Form.OutputBox.setCurrentText(c.Output);
    Form.ToneEdit.setText(c.Tone);
    Form.ShiftEdit.setText(c.Shift);
    Form.RampEdit.setText(c.Ramp);
    Form.LevelEdit.setText(c.Level);
    Form.OkBitBtn.click();
    EXPECT_EQ(Shown(), c.Messages) << name;
    EXPECT_EQ(Form.isVisible(), !c.Messages.empty()) << name;
    if (c.Messages.empty()) {
      EXPECT_EQ(settings::ReadAudioConfig(Side), c.Stored) << name;
      EXPECT_EQ(SideSaves, 1) << name;
    } else {
      // Side started empty, so an empty tone_hz shows that a refused OK wrote no tone, even where
      // the tone itself was right.
      EXPECT_EQ(Side.Value("audio", "tone_hz"), "") << name;
      EXPECT_EQ(SideSaves, 0) << name;
      // A refused form is still open; closing it lets the next case begin with a new showing.
      Form.CancelBitBtn.click();
    }
  }
}

// A file's bad value is refused at OK until it is mended, then written over.
TEST_F(AudioDialogTest, AFilesBadValueIsRefusedUntilMended) {
  const std::pair<const char*, const char*> cases[] = {
      {"tone_hz", "Error: Tone : invalid number"},
      {"ramp_ms", "Error: Ramp : invalid number"},
      {"glide_ms", "Error: Glide : invalid number"},
      {"level", "Error: Level : invalid number"},
  };
  for (const auto& [key, message] : cases) {
    Side = {};
    SideSaves = 0;
    Box.Messages.clear();
    // 99999 is refused for each of the four keys. The other keys are missing and take their
    // defaults, so exactly one message is expected.
    Side.SetValue("audio", key, "99999");
    Form.show();
    Form.OkBitBtn.click();
    EXPECT_EQ(Shown(), std::vector<std::string>{message}) << key;
    EXPECT_TRUE(Form.isVisible());
    QLineEdit* edits[] = {&Form.ToneEdit, &Form.RampEdit, &Form.GlideEdit, &Form.LevelEdit};
    const auto mended = std::string(key) == "tone_hz" ? "1500" : std::string(key) == "level" ? "0.5" : "20";
    // The bad text itself tells which edit belongs to the key; the others keep the defaults they
    // were shown with.
    for (QLineEdit* edit : edits)
      if (edit->text() == "99999") edit->setText(mended);
    Form.OkBitBtn.click();
    EXPECT_FALSE(Form.isVisible()) << key;
    EXPECT_EQ(SideSaves, 1) << key;
    EXPECT_EQ(settings::ReadAudioChecked(Side).Problems, std::vector<settings::AudioProblem>{}) << key;
  }
}

// The ramp and the glide say what the text's elements limit them to, as they are typed.
TEST_F(AudioDialogTest, SaysWhatTheRampAndTheGlideAreLimitedTo) {
  // With 200 ms dots a ramp may last half a dot, 100 ms: the default 20 fits, 300 does not. No OK
  // is pressed, so the label has to follow the edit's text alone.
  Settings.DotLengthMs = 200;
  Form.show();
  EXPECT_TRUE(Form.ShapingLabel.isHidden()) << "20 ms fits 200 ms dots";
  Form.RampEdit.setText("300");
  EXPECT_FALSE(Form.ShapingLabel.isHidden());
  EXPECT_EQ(Form.ShapingLabel.text().toStdString(),
            "[audio] ramp_ms=300 is limited to 100 ms: half of the text's dots (200 ms)");
  Form.CancelBitBtn.click();
}

// The line that keys PTT: shown as stored, stored as chosen.
TEST_F(AudioDialogTest, ThePttLineChoice) {
  const std::pair<const char*, settings::AudioPtt> choices[] = {
      {"ptt", settings::AudioPtt::PttLine}, {"key", settings::AudioPtt::KeyLine}, {"none", settings::AudioPtt::None}};
  for (const auto& [word, ptt] : choices) {
    Side = {};
    Side.SetValue("audio", "ptt", word);
    Form.show();
    // The enum's value is used as the radio position, so the order of AudioPtt and the order of
    // the buttons have to change together.
    EXPECT_EQ(Form.PttRadioGroup.ItemIndex(), static_cast<int>(ptt)) << word;
    Form.CancelBitBtn.click();
  }
  Side = {};
  Form.show();
  EXPECT_EQ(Form.PttRadioGroup.ItemIndex(), 0) << "the PTT/DFCW line unless told otherwise";
  EXPECT_EQ(Form.PttRadioGroup.Item(1).text(), "key line");
  Form.OutputBox.setCurrentText("default");
  Form.PttRadioGroup.Item(1).click();
  Form.OkBitBtn.click();
  EXPECT_EQ(Side.Value("audio", "ptt"), "key");
  EXPECT_EQ(settings::ReadAudioConfig(Side).Ptt, settings::AudioPtt::KeyLine);
}

}  // namespace
}  // namespace vorel

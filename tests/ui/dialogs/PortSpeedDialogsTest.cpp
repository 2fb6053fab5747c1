/*
 * Drives the port dialog and the dot-length dialog through their controls and checks what each
 * leaves behind. A test fills the shared settings, run state and side configuration first and
 * shows the form after that, because the form takes its starting values from them when shown. It
 * then clicks or types, ends with OK, Cancel, Escape or a close command, and compares the stored
 * values. Opening and releasing a port goes through a recorder, which answers as told and keeps
 * the calls in order. One form object serves all showings of a test, so it has to be closed before
 * it can be shown afresh.
 */
#include "ui/dialogs/DialogFixture.h"
#include "settings/OutputConfig.h"
#include "ui/dialogs/TComForm.h"
#include "ui/dialogs/TSpeedForm.h"

namespace vorel::testing {
namespace {

using ui::TComForm;
using ui::TSpeedForm;
using Strings = std::vector<std::string>;

// The form is built on the fixture's Context once per test, and the tests change Context, Settings
// and Side afterwards. They therefore rely on the form looking these up when it is shown or
// accepted, not on construction.
class PortDialogTest : public DialogTest {
 protected:
  // From portNumber (open or not), item `chosen` and OK; the port opens as `open` says.
  void ChooseAndOk(std::uint8_t portNumber, bool portOpen, KeyFormRecorder::OpenResult open, int chosen) {
    // Port number and open state must stand before show(), which picks the selected item from
    // them; set later they would not reach the selection.
    Settings.PortNumber = portNumber;
    Run.PortOpen = portOpen;
    // Replacing the recorder whole sets its answer for this round and empties the call list, so a
    // table of cases can compare Calls without leftovers from the case before.
    KeyForm = {open, {}};
    Form.show();
    // The argument is a position in the group, not a port number: position 11 selects port 21.
    Form.SelectGroup.Item(chosen).click();
    Form.OkBitBtn.click();
  }
  TComForm Form{Context};
};

TEST_F(PortDialogTest, ActivationSelectsThePortListPosition) {
  struct Case {
    std::uint8_t PortNumber;
    int Position;
  };
  // Ports 0 to 9 sit at the position of the same number, while 20 and 21 follow directly at 10 and
  // 11. Keep the 21 case last: the check after the loop expects its position 11 to be still
  // selected.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{9, 9}, Case{20, 10}, Case{21, 11}}) {
    Settings.PortNumber = c.PortNumber;
    Form.show();
    EXPECT_EQ(Form.SelectGroup.ItemIndex(), c.Position) << int(c.PortNumber);
    EXPECT_EQ(Form.SelectGroup.Item(c.Position).text(),
              c.Position == 0 ? QString("None")
                              : QString::fromStdString(settings::SideConfig::PortName(c.PortNumber)));
    // Closing the form makes the next show() a new activation; on a form still visible it would do
    // nothing and the old selection would be checked again.
    Form.CancelBitBtn.click();
  }
  // A number only a damaged file holds keeps the last selection.
  Settings.PortNumber = 15;
  Form.show();
  EXPECT_EQ(Form.SelectGroup.ItemIndex(), 11);
}

// One press of OK: the state before, the item chosen, the key form's answer, then the calls and
// the state expected after. Calls name port numbers, so choosing position 11 is expected as "open
// 21".
struct SwitchCase {
  const char* Name;
  std::uint8_t PortNumber;
  bool PortOpen;
  int Chosen;  // SelectGroup position
  KeyFormRecorder::OpenResult Open;
  Strings Calls;
  std::uint8_t PortNumberAfter;
  bool PortOpenAfter;
};

// The release comes first and is not undone by what follows: from open COM1 to position 5 with a
// failing open, the calls are "release 1", "open 5" and no port is open at the end. Only an open
// port is released, so the cases that start closed have no release call.
TEST_F(PortDialogTest, OkReleasesTheOldPortThenOpensTheNew) {
  using R = KeyFormRecorder::OpenResult;
  const SwitchCase cases[] = {
      {"open COM1 to LPT2", 1, true, 11, R::Opens, {"release 1", "open 21"}, 21, true},
      {"the open port again", 3, true, 3, R::Opens, {}, 3, true},
      {"the same port, not open", 3, false, 3, R::Opens, {"open 3"}, 3, true},
      {"a closed port to COM2", 3, false, 2, R::Opens, {"open 2"}, 2, true},
      {"None while open", 4, true, 0, R::Opens, {"release 4"}, 0, false},
      {"None while closed", 4, false, 0, R::Opens, {}, 0, false},
      {"opening fails", 1, true, 5, R::Fails, {"release 1", "open 5"}, 5, false},  // kept for the next try
      {"warning declined", 0, false, 10, R::Declined, {"open 20"}, 20, false},
  };
  for (const SwitchCase& c : cases) {
    ChooseAndOk(c.PortNumber, c.PortOpen, c.Open, c.Chosen);
    EXPECT_EQ(KeyForm.Calls, c.Calls) << c.Name;
    EXPECT_EQ(Settings.PortNumber, c.PortNumberAfter) << c.Name;
    EXPECT_EQ(Run.PortOpen, c.PortOpenAfter) << c.Name;
    // The dialog closes in every case, a failed or declined opening included; the outcome shows
    // only in PortOpen.
    EXPECT_FALSE(Form.isVisible()) << c.Name;
  }
}

// Going from open port 1 to port 2 calls the key form twice, once to release and once to open.
// Both calls must still see the old line assignment, since the old port has to be let go with the
// lines it was opened with.
TEST_F(PortDialogTest, LineAssignmentIsStoredAfterThePortActions) {
  Settings.PortNumber = 1;
  Run.PortOpen = true;
  Form.show();
  Form.SelectGroup.Item(2).click();
  Form.SwapGroup.Item(1).click();
  std::vector<bool> swapDuring;
  // The hook samples the setting and then passes the call on to the recorder, so the dialog gets
  // its usual answer and the run state moves on as in the other tests.
  Context.ShowKeyForm = [&] {
    swapDuring.push_back(Settings.SwapLines);
    KeyForm.Show(Settings, Run);
  };
  Form.OkBitBtn.click();
  // Two entries, one for "release 1" and one for "open 2"; a third or a missing one would mean a
  // different sequence of calls.
  EXPECT_EQ(swapDuring, (std::vector<bool>{false, false}));
  EXPECT_TRUE(Settings.SwapLines);
}

// Touches the port, the line assignment and the device text before leaving, so each of them has a
// change that Cancel must drop. The device typed belongs to position 11, which is why LPT2 is the
// port looked up at the end.
TEST_F(PortDialogTest, CancelChangesNothing) {
  Settings.PortNumber = 1;
  Settings.SwapLines = true;
  Run.PortOpen = true;
  Form.show();
  Form.SelectGroup.Item(11).click();
  Form.SwapGroup.Item(0).click();
  Form.DeviceBox.setEditText("/dev/ttyUSB0");
  // Focus in the editable box means Escape is tried in the middle of a text edit, where the box
  // might keep the key for itself.
  Form.DeviceBox.setFocus();
  PressEscape(Form);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_TRUE(Run.DialogCancelled);
  EXPECT_TRUE(KeyForm.Calls.empty());
  EXPECT_EQ(Settings.PortNumber, 1);
  EXPECT_TRUE(Settings.SwapLines);
  EXPECT_EQ(Side.PortDevice("LPT2"), "/dev/parport1");
  EXPECT_EQ(SideSaves, 0);
}

// Device texts are edited per item and held until OK. COM2 gets a new path, COM3 is emptied and so
// falls back to /dev/ttyS2, and both go out in a single save.
TEST_F(PortDialogTest, EachItemShowsItsDeviceAndTheMappingIsKept) {
  Side.SetPortDevice("COM2", "/dev/ttyUSB0");
  Form.show();
  EXPECT_EQ(Form.SelectGroup.Item(1).toolTip(), "COM1 = /dev/ttyS0");
  EXPECT_EQ(Form.SelectGroup.Item(2).toolTip(), "COM2 = /dev/ttyUSB0");
  EXPECT_EQ(Form.SelectGroup.Item(11).toolTip(), "LPT2 = /dev/parport1");
  EXPECT_FALSE(Form.DeviceBox.isEnabled()) << "None has no device";

  Form.SelectGroup.Item(2).click();
  EXPECT_TRUE(Form.DeviceBox.isEnabled());
  EXPECT_EQ(Form.DeviceBox.currentText(), "/dev/ttyUSB0");
  Form.DeviceBox.setEditText(" /dev/serial/by-id/usb-FTDI-if00-port0 ");
  // The tooltip follows the typed text at once and without the blanks around it, before OK has
  // stored anything.
  EXPECT_EQ(Form.SelectGroup.Item(2).toolTip(), "COM2 = /dev/serial/by-id/usb-FTDI-if00-port0");
  // Moving on to another item must not lose the text just typed for COM2; it is checked in Side
  // after OK.
  Form.SelectGroup.Item(3).click();
  Form.DeviceBox.setEditText("");  // back to the default
  Form.OkBitBtn.click();

  EXPECT_EQ(Side.PortDevice("COM2"), "/dev/serial/by-id/usb-FTDI-if00-port0");
  EXPECT_EQ(Side.PortDevice("COM3"), "/dev/ttyS2");
  EXPECT_EQ(SideSaves, 1);
  EXPECT_EQ(KeyForm.Calls, (Strings{"open 3"}));

  Form.show();
  Form.OkBitBtn.click();
  EXPECT_EQ(SideSaves, 1) << "nothing changed, nothing written";
}

// The port number stays 1, which alone would cause no calls, as in the case of choosing the open
// port again. The changed device is what forces "release 1" and "open 1".
TEST_F(PortDialogTest, ANewDeviceForTheOpenPortReopensIt) {
  Settings.PortNumber = 1;
  Run.PortOpen = true;
  std::vector<std::string> deviceAtOpen;
  Context.ShowKeyForm = [&] {
    // The hook runs for the release too, so the mode is tested to sample the device only at the
    // open. By then Side must already hold the new path, or the port would reopen on the old
    // device.
    if (Run.KeyFormMode == settings::KeyFormMode::OpenPort) deviceAtOpen.push_back(Side.PortDevice("COM1"));
    KeyForm.Show(Settings, Run);
  };
  Form.show();
  Form.DeviceBox.setEditText("/dev/ttyACM0");
  Form.OkBitBtn.click();
  EXPECT_EQ(KeyForm.Calls, (Strings{"release 1", "open 1"}));
  EXPECT_EQ(deviceAtOpen, (Strings{"/dev/ttyACM0"}));
}

// Port 2 starts closed, so the first Enter opens it; the second and third showings find it open
// with nothing changed and add no call.
TEST_F(PortDialogTest, EnterInTheDeviceBoxPressesOkEachTime) {
  // The box swallowed Enter from its second showing on while its text stayed as it was.
  Settings.PortNumber = 2;
  for (int showing = 1; showing <= 3; ++showing) {
    Form.show();
    Form.DeviceBox.setFocus();
    PressEnter(Form);
    EXPECT_FALSE(Form.isVisible()) << showing;
    EXPECT_EQ(Form.result(), QDialog::Accepted) << showing;
    // Closes a form that Enter failed to close, so one failing round does not spoil the next.
    if (Form.isVisible()) Form.CancelBitBtn.click();
  }
  EXPECT_EQ(KeyForm.Calls, (Strings{"open 2"})) << "one OK per Enter, then the open port stays";
}

TEST_F(PortDialogTest, GpioIsTheLastItemAndTheOthersKeepTheirPositions) {
  Settings.PortNumber = settings::GpioPortNumber;
  Form.show();
  // None, ports 1 to 9, ports 20 and 21 and GPIO make 13 items. The test stops here on another
  // count, as the items are then read by position.
  ASSERT_EQ(Form.SelectGroup.Count(), 13);
  EXPECT_EQ(Form.SelectGroup.ItemIndex(), 12);
  EXPECT_EQ(Form.SelectGroup.Item(12).text(), "GPIO");
  EXPECT_EQ(Form.SelectGroup.Item(11).text(), "LPT2");
  EXPECT_EQ(Form.SelectGroup.Item(12).toolTip(), "GPIO = gpiochip0");
}

// The GPIO choice goes to vorel.ini; PortNumber holds it only in memory, so
// VOREL.SET keeps its COM and LPT numbers.
TEST_F(PortDialogTest, ChoosingGpioOrLeavingItIsKeptInVorelIni) {
  using R = KeyFormRecorder::OpenResult;
  constexpr std::uint8_t Gpio = settings::GpioPortNumber;
  // Saves is 1 where the choice moves to or away from GPIO, whether or not the opening succeeds,
  // and 0 where GPIO was chosen already.
  struct Case {
    const char* Name;
    std::uint8_t PortNumber;
    bool PortOpen;
    int Chosen;
    R Open;
    Strings Calls;
    std::uint8_t PortNumberAfter;
    bool GpioChosenAfter;
    int Saves;
  };
  const Case cases[] = {
      {"open COM1 to GPIO", 1, true, 12, R::Opens, {"release 1", "open 30"}, Gpio, true, 1},
      {"GPIO to LPT1", Gpio, true, 10, R::Opens, {"release 30", "open 20"}, 20, false, 1},
      {"GPIO again while open", Gpio, true, 12, R::Opens, {}, Gpio, true, 0},
      {"GPIO fails to open", 0, false, 12, R::Fails, {"open 30"}, Gpio, true, 1},  // kept for the next try
      {"GPIO declined", 0, false, 12, R::Declined, {"open 30"}, Gpio, true, 1},
      {"GPIO to None", Gpio, true, 0, R::Opens, {"release 30"}, 0, false, 1},
  };
  for (const Case& c : cases) {
    Side = {};
    // Two different line offsets must be stored beforehand, since OK refuses the GPIO item without
    // them and no call would be made. The chosen flag is then matched to the starting port, so
    // only the dialog's own change can cause a save.
    settings::WriteGpioLines(Side, 17, 27);
    settings::SetGpioPortChosen(Side, c.PortNumber == Gpio);
    SideSaves = 0;
    ChooseAndOk(c.PortNumber, c.PortOpen, c.Open, c.Chosen);
    EXPECT_EQ(KeyForm.Calls, c.Calls) << c.Name;
    EXPECT_EQ(Settings.PortNumber, c.PortNumberAfter) << c.Name;
    EXPECT_EQ(settings::GpioPortChosen(Side), c.GpioChosenAfter) << c.Name;
    EXPECT_EQ(SideSaves, c.Saves) << c.Name;
    // The number meant for the settings file is 0 while GPIO is chosen and the port's own number
    // otherwise: after "GPIO to LPT1" it is 20.
    EXPECT_EQ(settings::FilePortNumber(Settings.PortNumber), c.GpioChosenAfter ? 0 : c.PortNumberAfter) << c.Name;
  }
}

TEST_F(PortDialogTest, TheGpioItemsDeviceIsItsChip) {
  Side.SetValue("gpio", "chip", "gpiochip4");
  settings::WriteGpioLines(Side, 17, 27);
  Settings.PortNumber = settings::GpioPortNumber;
  Run.PortOpen = true;
  std::vector<std::string> chipAtOpen;
  Context.ShowKeyForm = [&] {
    // Reads the chip back from Side at the moment of opening: the edited gpiochip1 must be stored
    // before the lines are opened again.
    if (Run.KeyFormMode == settings::KeyFormMode::OpenPort) chipAtOpen.push_back(settings::ReadGpioConfig(Side).Chip);
    KeyForm.Show(Settings, Run);
  };
  Form.show();
  EXPECT_TRUE(Form.DeviceBox.isEnabled());
  EXPECT_EQ(Form.DeviceBox.currentText(), "gpiochip4");
  Form.DeviceBox.setEditText("gpiochip1");
  EXPECT_EQ(Form.SelectGroup.Item(12).toolTip(), "GPIO = gpiochip1");
  Form.OkBitBtn.click();
  EXPECT_EQ(KeyForm.Calls, (Strings{"release 30", "open 30"})) << "a new chip for the open lines reopens them";
  EXPECT_EQ(chipAtOpen, (Strings{"gpiochip1"}));
  EXPECT_EQ(Side.Value("ports", "GPIO"), "") << "the chip lives in [gpio], not among the ports";
  EXPECT_EQ(Side.PortDevice("COM1"), "/dev/ttyS0");
}

// The GPIO line offsets are set in the dialog, checked before anything opens;
// they are fields of the GPIO item only.
TEST_F(PortDialogTest, TheGpioLinesAreEditedInTheDialog) {
  // For a refused entry KeyAfter and PttAfter are empty because Side starts empty and nothing may
  // be written. An accepted offset is stored as a number, so "005" comes back as "5".
  struct Case {
    const char* Key;
    const char* Ptt;
    Strings Messages;
    const char* KeyAfter;  // [gpio] key= after OK
    const char* PttAfter;
    bool Opened;
  };
  const Case cases[] = {
      {"17", "27", {}, "17", "27", true},
      {"4", "005", {}, "4", "5", true},
      {"", "27", {"Error: GPIO line : invalid number (0 to 9999)"}, "", "", false},
      {"17", "x", {"Error: GPIO line : invalid number (0 to 9999)"}, "", "", false},
      {"22", "22", {"Error: GPIO lines : key and PTT/DFCW need two lines"}, "", "", false},
  };
  for (const Case& c : cases) {
    // Side is emptied so that offsets accepted in one case do not fill the fields of the next;
    // messages and calls are cleared because both are compared whole.
    Side = {};
    Settings.PortNumber = 0;
    Run.PortOpen = false;
    Box.Messages.clear();
    KeyForm.Calls.clear();
    Form.show();
    Form.SelectGroup.Item(12).click();
    EXPECT_TRUE(Form.KeyLineEdit.isEnabled());
    Type(Form.KeyLineEdit, c.Key);
    Type(Form.PttLineEdit, c.Ptt);
    Form.OkBitBtn.click();
    EXPECT_EQ(Shown(), c.Messages) << c.Key << " " << c.Ptt;
    EXPECT_EQ(Side.Value("gpio", "key"), c.KeyAfter) << c.Key << " " << c.Ptt;
    EXPECT_EQ(Side.Value("gpio", "ptt"), c.PttAfter) << c.Key << " " << c.Ptt;
    EXPECT_EQ(!KeyForm.Calls.empty(), c.Opened) << c.Key << " " << c.Ptt;
    EXPECT_EQ(Form.isVisible(), !c.Opened) << "a refused entry keeps the dialog open";
    // A refused entry leaves the form up, and only after Cancel does the next show() load the
    // emptied Side.
    if (Form.isVisible()) Form.CancelBitBtn.click();
  }
  Form.show();
  Form.SelectGroup.Item(1).click();
  EXPECT_FALSE(Form.KeyLineEdit.isEnabled()) << "COM1 has no GPIO lines";
  Form.CancelBitBtn.click();
}

// An emptied Device box shows the device it stands for.
TEST_F(PortDialogTest, AnEmptiedDeviceBoxShowsTheDefault) {
  Form.show();
  for (const auto& [position, device] : {std::pair{2, "/dev/ttyS1"}, std::pair{11, "/dev/parport1"},
                                         std::pair{12, "gpiochip0"}}) {
    Form.SelectGroup.Item(position).click();
    // The default is offered as placeholder text, which Qt draws only while the field is empty;
    // the text itself stays empty.
    Form.DeviceBox.setEditText(QString());
    EXPECT_EQ(Form.DeviceBox.lineEdit()->placeholderText(), QString(device) + " (default)");
  }
  Form.CancelBitBtn.click();
}

class SpeedDialogTest : public DialogTest {
 protected:
  TSpeedForm Form{Context};
};

// Entries are whole seconds and are stored as milliseconds, so "3599" becomes 3599000. The cases
// stand on both sides of each limit: 1 and 3599 pass, 0 and 3600 do not. An empty field is
// accepted and leaves the stored value alone.
TEST_F(SpeedDialogTest, DotLengthEntries) {
  // No accepted entry in the table gives 5000, so finding it afterwards proves that nothing was
  // stored.
  constexpr std::int32_t Before = 5000;
  struct Case {
    const char* Typed;
    std::int32_t Stored;  // Before: unchanged
    bool Refused;
    const char* ShownAfter;
  };
  const Case cases[] = {
      {"3599", 3599000, false, "3599"}, {"1", 1000, false, "1"},      {" 7 ", 7000, false, "7"},
      {"007", 7000, false, "007"},      {"", Before, false, ""},      {"3600", Before, true, "3600"},
      {"0", Before, true, "0"},         {"1.5", Before, true, "1.5"}, {"-5", Before, true, "-5"},
  };
  for (const Case& c : cases) {
    Settings.DotLengthMs = Before;
    Box.Messages.clear();
    Form.show();
    Type(Form.DotEdit, c.Typed);
    Form.OkBitBtn.click();
    EXPECT_EQ(Settings.DotLengthMs, c.Stored) << c.Typed;
    EXPECT_EQ(Form.DotEdit.text(), c.ShownAfter) << c.Typed;
    EXPECT_EQ(Form.isVisible(), c.Refused) << c.Typed;
    EXPECT_EQ(Shown(), c.Refused ? Strings{"Error: Dot length : invalid number (1 to 3599 s)"} : Strings{}) << c.Typed;
    if (c.Refused) {
      // After a refusal the focus is back in the field to be corrected. The close command is
      // refused as well while the entry is invalid, so Cancel is what ends the case.
      EXPECT_EQ(Form.focusWidget(), &Form.DotEdit) << c.Typed;
      EXPECT_EQ(Box.Messages[0].Color, transmit::ButtonFaceColor());
      EXPECT_FALSE(Box.Messages[0].WithCancel);
      EXPECT_FALSE(Form.close()) << "the close command waits for valid input";
      Form.CancelBitBtn.click();
    }
  }
}

TEST_F(SpeedDialogTest, ActivationShowsWholeSeconds) {
  // 2999 ms is cut to 2 whole seconds, not rounded to 3.
  Settings.DotLengthMs = 2999;
  Form.show();
  EXPECT_EQ(Form.DotEdit.text(), "2");
  EXPECT_FALSE(Run.DialogCancelled);
  Form.CancelBitBtn.click();
  Settings.DotLengthMs = 0;
  Form.show();
  EXPECT_EQ(Form.DotEdit.text(), "");
}

TEST_F(SpeedDialogTest, ZeroDotLengthLeavesTheFieldEmptyAndUnfocused) {
  struct Showing {
    std::int32_t DotLengthMs;
    const char* Shown;
    bool FieldFocused;
  };
  // After a showing that focused the field, too.
  for (const Showing s : {Showing{0, "", false}, Showing{4000, "4", true}, Showing{0, "", false}}) {
    Settings.DotLengthMs = s.DotLengthMs;
    Form.show();
    // Lets focus changes that were queued by show() take effect before they are checked.
    QApplication::processEvents();
    EXPECT_EQ(Form.DotEdit.text(), s.Shown) << s.DotLengthMs;
    EXPECT_EQ(Form.focusWidget() == &Form.DotEdit, s.FieldFocused) << s.DotLengthMs;
    Form.CancelBitBtn.click();
    ASSERT_FALSE(Form.isVisible());
  }
}

// The refused OK must leave no trace, so the Escape that follows still finds 4000 and counts as a
// cancel.
TEST_F(SpeedDialogTest, CancelAfterARefusedEntryKeepsTheDotLength) {
  Settings.DotLengthMs = 4000;
  Form.show();
  Type(Form.DotEdit, "x");
  Form.OkBitBtn.click();
  ASSERT_TRUE(Form.isVisible());
  PressEscape(Form);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Settings.DotLengthMs, 4000);
  EXPECT_TRUE(Run.DialogCancelled);
}

// Closing with the valid entry "9" succeeds but drops it: the dot length stays 4000 instead of
// 9000, and the run is not marked as cancelled either.
TEST_F(SpeedDialogTest, CloseCommandRunsNeitherOkNorCancel) {
  Settings.DotLengthMs = 4000;
  Form.show();
  Type(Form.DotEdit, "9");
  EXPECT_TRUE(Form.close());
  EXPECT_EQ(Settings.DotLengthMs, 4000);
  EXPECT_FALSE(Run.DialogCancelled);
}

}  // namespace
}  // namespace vorel::testing

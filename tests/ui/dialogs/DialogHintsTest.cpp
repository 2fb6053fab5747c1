// The hints of the settings dialogs, word for word and space for space, and
// no hint on a control that has none.
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>

#include "ui/dialogs/DialogFixture.h"
#include "ui/dialogs/TFSKForm.h"
#include "ui/dialogs/TRepeatForm.h"
#include "ui/dialogs/TSpeedForm.h"
#include "ui/dialogs/TStartTimeForm.h"
#include "ui/dialogs/TToneForm.h"
#include "ui/dialogs/TWarnForm.h"

namespace vorel::testing {
namespace {

// The six dialogs with hints on their controls.
struct Dialogs {
  // All six forms share the one context passed in, so a setting changed through it is seen by each
  // of them.
  explicit Dialogs(ui::DialogContext& context)
      : SpeedForm(context),
        RepeatForm(context),
        StartTimeForm(context),
        WarnForm(context),
        FSKForm(context),
        ToneForm(context) {}
  ui::TSpeedForm SpeedForm;
  ui::TRepeatForm RepeatForm;
  ui::TStartTimeForm StartTimeForm;
  ui::TWarnForm WarnForm;
  ui::TFSKForm FSKForm;
  ui::TToneForm ToneForm;
};

// Both tests read the same HintCases table. The first checks that each listed control has its
// hint, and the second that everything else has none, so a new hint in a dialog needs a new row
// here.
class DialogHintsTest : public DialogTest {
 protected:
  Dialogs Forms{Context};
};

// CONTROL fills the first two fields of a row, and the hint text follows as the third.
struct HintCase {
  const char* Control;
  // A function rather than a pointer, because the table is built before any dialog exists and
  // every test gets its own Dialogs object.
  std::function<QWidget&(Dialogs&)> Of;
  const char* Hint;
};

// A control of one of the dialogs, and its name for the failure message.
#define CONTROL(form, control) #form "." #control, [](Dialogs& d) -> QWidget& { return d.form.control; }

// A label and its edit field are separate rows where both carry the hint. Where just the edit is
// listed, as with StartEdit, the label has to stay without one.
const HintCase HintCases[] = {
    {CONTROL(SpeedForm, DotLabel), "Enter dot length in seconds (1-3600)"},
    {CONTROL(SpeedForm, DotEdit), "Enter dot length in seconds (1-3600)"},
    {CONTROL(RepeatForm, RepeatEdit),
     "Enter number of times that the text has to be repeated : 0 - 99  (0 = endless)"},
    {CONTROL(RepeatForm, IntervalEdit),
     "Enter interval in minutes  (0 = non-stop repeating, interval rounded up to the next minute)"},
    {CONTROL(StartTimeForm, StartEdit), "Enter start time (eg. : 14h21m30s = 142130)"},
    {CONTROL(WarnForm, WarnEdit), "enter alarm time in seconds ( max. 999)"},
    {CONTROL(FSKForm, FskRadioGroup), "select between normal and reverse FSK"},
    {CONTROL(FSKForm, GapLabel), "Key gap will be truncated to a multiple of 100ms"},
    {CONTROL(FSKForm, GapEdit), "Key gap will be truncated to a multiple of 100ms"},
    {CONTROL(ToneForm, ToneRadioGroup), "select sidetone"},
    {CONTROL(ToneForm, DotLabel), "select dot frequency (100Hz - 3000Hz)"},
    {CONTROL(ToneForm, DotEdit), "select dot frequency (100Hz - 3000Hz)"},
    {CONTROL(ToneForm, DashLabel), "select dash frequency (100 - 3000Hz)"},
    {CONTROL(ToneForm, DashEdit), "select dash frequency (100 - 3000Hz)"},
};

#undef CONTROL

TEST_F(DialogHintsTest, EachControlShowsItsHint) {
  for (const HintCase& c : HintCases) EXPECT_EQ(c.Of(Forms).toolTip(), c.Hint) << c.Control;
}

TEST_F(DialogHintsTest, NoOtherControlHasAHint) {
  // Widgets are told apart by address, since object names may be empty or repeated.
  std::set<const QWidget*> hinted;
  for (const HintCase& c : HintCases) hinted.insert(&c.Of(Forms));
  // The element type is spelled out because the six addresses have six different types, from which
  // no list type could be deduced.
  for (QWidget* dialog : std::initializer_list<QWidget*>{&Forms.SpeedForm, &Forms.RepeatForm, &Forms.StartTimeForm,
                                                         &Forms.WarnForm, &Forms.FSKForm, &Forms.ToneForm}) {
    // findChildren does not return the dialog itself, so its own tool tip is checked here.
    EXPECT_EQ(dialog->toolTip(), "") << dialog->windowTitle().toStdString();
    // The search is recursive and also finds widgets nested inside other controls. A child's
    // toolTip() does not take over its parent's text, so items below a hinted radio group still
    // count as having no hint.
    for (const QWidget* child : dialog->findChildren<QWidget*>()) {
      if (!hinted.contains(child)) {
        // Class name and object name are both printed, as a widget nobody named could not be found
        // from its object name alone.
        EXPECT_EQ(child->toolTip(), "") << dialog->windowTitle().toStdString() << ": "
                                        << child->metaObject()->className() << " "
                                        << child->objectName().toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace vorel::testing

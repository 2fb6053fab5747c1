/*
 * Runs the same button and keyboard checks over a table of settings dialogs. Each table row names
 * a dialog, its caption and a factory; the factory builds the dialog on the fixture's Context and
 * hands it back with pointers to its OK and Cancel buttons, so the tests need not know the form's
 * class. Each pass builds a new dialog, shows it, sends one key and looks at the clicks, the
 * visibility and the result.
 */
#include <QPushButton>
#include <functional>
#include <memory>

#include "ui/dialogs/DialogFixture.h"
#include "ui/dialogs/TComForm.h"
#include "ui/dialogs/TCwIdForm.h"
#include "ui/dialogs/TFSKForm.h"
#include "ui/dialogs/TQskForm.h"
#include "ui/dialogs/TRatioForm.h"
#include "ui/dialogs/TRepeatForm.h"
#include "ui/dialogs/TSelTextForm.h"
#include "ui/dialogs/TSpeedForm.h"
#include "ui/dialogs/TStartTimeForm.h"
#include "ui/dialogs/TSyncForm.h"
#include "ui/dialogs/TTextForm.h"
#include "ui/dialogs/TTimetableForm.h"
#include "ui/dialogs/TToneForm.h"
#include "ui/dialogs/TWarnForm.h"

namespace vorel::testing {
namespace {

// Dialog owns the form; Ok and Cancel point at members of that form and are valid only as long as
// Dialog holds it.
struct Made {
  std::unique_ptr<QDialog> Dialog;
  QPushButton* Ok;
  QPushButton* Cancel;
};

// TCwIdForm calls its OK button OK, the other forms OkBitBtn; if constexpr drops the branch whose
// member the form lacks. The button addresses survive the move, which hands over the pointer and
// leaves the form where it is.
template <class Form>
Made Make(ui::DialogContext& context) {
  auto form = std::make_unique<Form>(context);
  QPushButton* ok = nullptr;
  if constexpr (std::is_same_v<Form, ui::TCwIdForm>) {
    ok = &form->OK;
  } else {
    ok = &form->OkBitBtn;
  }
  QPushButton* cancel = &form->CancelBitBtn;
  return {std::move(form), ok, cancel};
}

struct Entry {
  const char* Name;
  const char* Caption;  // empty: set by the caller
  Made (*Create)(ui::DialogContext&);
};

// A dialog joins both tests by a row here. Its form must be constructible from the context alone,
// and its OK must accept the fixture's default settings.
const Entry Dialogs[] = {
    {"TComForm", "Select port", &Make<ui::TComForm>},
    {"TSpeedForm", "Dot length", &Make<ui::TSpeedForm>},
    {"TTextForm", "", &Make<ui::TTextForm>},
    {"TSelTextForm", "Select Text", &Make<ui::TSelTextForm>},
    {"TRepeatForm", "Repeat text", &Make<ui::TRepeatForm>},
    {"TStartTimeForm", "Start Time", &Make<ui::TStartTimeForm>},
    {"TSyncForm", "Synchronisation", &Make<ui::TSyncForm>},
    {"TWarnForm", "Alarm time", &Make<ui::TWarnForm>},
    {"TRatioForm", "Mode", &Make<ui::TRatioForm>},
    {"TFSKForm", "DFCW", &Make<ui::TFSKForm>},
    {"TQskForm", "QSK", &Make<ui::TQskForm>},
    {"TToneForm", "Sound", &Make<ui::TToneForm>},
    {"TCwIdForm", "CW identification", &Make<ui::TCwIdForm>},
    {"TTimetableForm", "Timetable", &Make<ui::TTimetableForm>},
};

TEST_F(DialogTest, OkIsTheDefaultButtonAndEscapePressesCancel) {
  for (const Entry& entry : Dialogs) {
    Made made = entry.Create(Context);
    EXPECT_EQ(made.Dialog->windowTitle(), entry.Caption) << entry.Name;
    EXPECT_TRUE(made.Ok->isDefault()) << entry.Name;
    EXPECT_FALSE(made.Cancel->isDefault()) << entry.Name;
    int cancelPresses = 0;
    // Counting the clicks tells a press of Cancel from a dialog that merely rejects itself on
    // Escape.
    QObject::connect(made.Cancel, &QPushButton::clicked, [&] { ++cancelPresses; });
    made.Dialog->show();
    PressEscape(*made.Dialog);
    EXPECT_EQ(cancelPresses, 1) << entry.Name;
    EXPECT_FALSE(made.Dialog->isVisible()) << entry.Name;
    EXPECT_EQ(made.Dialog->result(), QDialog::Rejected) << entry.Name;
  }
}

TEST_F(DialogTest, EnterPressesOk) {
  for (const Entry& entry : Dialogs) {
    Made made = entry.Create(Context);
    int okPresses = 0;
    QObject::connect(made.Ok, &QPushButton::clicked, [&] { ++okPresses; });
    made.Dialog->show();
    PressEnter(*made.Dialog);
    EXPECT_EQ(okPresses, 1) << entry.Name;
    EXPECT_FALSE(made.Dialog->isVisible()) << entry.Name;
    EXPECT_EQ(made.Dialog->result(), QDialog::Accepted) << entry.Name;
  }
}

}  // namespace
}  // namespace vorel::testing

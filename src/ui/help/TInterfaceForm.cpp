/*
 * Shows the schematic of the interface with its wiring notes centred below it, and an OK button.
 * All of it is set up once in the constructor, and nothing changes at later showings.
 */
#include "ui/help/TInterfaceForm.h"

#include <QTextBlockFormat>
#include <QTextCursor>

#include "ui/help/DialogLook.h"
#include "ui/help/Pictures.h"

namespace vorel::ui {
namespace {

constexpr const char* Wiring =
    "This interface is needed twice (one for keying and one\n"
    "for PTT/DFCW). Either a serial or parallel port can be used.\n"
    "Select the appropriate port via Setup -> Port\n"
    "Serial port :  RTS = key, DTR = PTT/DFCW (can be swapped)\n"
    "Parallel port : DB0 = key, DB1 = PTT/DFCW\n"
    "\n"
    "Serial port connections :\n"
    "D9   -> RTS = 7, DTR = 4, GND = 5\n"
    "D25 -> RTS = 4, DTR = 20, GND = 7\n"
    "\n"
    "Parallel port connections :\n"
    "DB0 = 2, DB1 = 3, GND = 18 to 25\n"
    "\n"
    "Components:\n"
    "R = 22k    C = 100p    D = 1N914 or eq.    T = BC547c or eq.\n"
    "(D is not required for parallel port interface)";

}  // namespace

TInterfaceForm::TInterfaceForm(QWidget* parent)
    : QDialog(parent), FLayout(this), Image1(SchematicResource(), this), Memo1(this), OkBitBtn(this) {
  setWindowTitle(QStringLiteral("Interface"));
  // The picture is stretched to this box, as its proportions are not kept here; another shape
  // would distort the drawing.
  Image1.setFixedSize(520, 193);
  Memo1.setReadOnly(true);
  QFont larger = Memo1.font();
  larger.setPointSizeF(larger.pointSizeF() * 1.15);
  Memo1.setFont(larger);
  Memo1.setFrameShape(QFrame::NoFrame);
  SetButtonFaceBase(Memo1);
  Memo1.setPlainText(QString::fromLatin1(Wiring));
  // Alignment belongs to the text blocks, one for each line, so it is applied once the text is in
  // place. Merging changes the alignment alone and leaves the blocks' other properties.
  QTextCursor all(Memo1.document());
  all.select(QTextCursor::Document);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  all.mergeBlockFormat(centred);
  SetUpBitBtn(OkBitBtn, BitBtnKind::Ok);
  OkBitBtn.setDefault(true);
  FLayout.setContentsMargins(0, 0, 0, 12);
  FLayout.addWidget(&Image1, 0, Qt::AlignHCenter);
  FLayout.addWidget(&Memo1, 1);
  FLayout.addWidget(&OkBitBtn, 0, Qt::AlignHCenter);
  connect(&OkBitBtn, &QPushButton::clicked, this, &QDialog::accept);
  // The width equals the picture's, which fills the window from side to side. Of the 620 in
  // height, picture, button and bottom margin take at least 233, and the text gets the rest.
  FixDialogSize(*this, {520, 620});
}

}  // namespace vorel::ui

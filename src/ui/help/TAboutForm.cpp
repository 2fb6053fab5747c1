/*
 * Builds the window that describes the program. The constructor joins the fixed text with the
 * version and date, puts it in a read-only memo above an OK button and fixes the window size;
 * after that, only the focus is set again at each showing.
 */
#include "ui/help/TAboutForm.h"

#include <QShowEvent>

#include "core/Version.h"
#include "transmit/Latin1.h"
#include "ui/help/DialogLook.h"

namespace vorel::ui {
namespace {

// Decoded as Latin-1, so a character typed here as several UTF-8 bytes would show as several
// characters. The closing empty line sets the version line apart.
constexpr const char* AboutText =
    "Vorel is primarily intended to be used for extreme narrowband transmissions on 136kHz\n"
    "\n"
    "Features : \n"
    "- Dot lengths between 1 second and 1 hour\n"
    "- QRSS and DFCW modes\n"
    "- PTT (or DFCW) and keying through a serial or parallel port, with a very simple interface\n"
    "- The DFCW tones also on the internal speaker, for modulating an SSB transmitter\n"
    "- 10 text buffers of 70 characters each\n"
    "- A repeat function that repeats any text once to endlessly, at a selectable interval\n"
    "- Transmission started immediately or at a given time\n"
    "- Works in a multitasking environment, beside receiving software\n"
    "- The characters A-Z, 0-9, ?, /, . and the prosigns AR, SK, BK, CT written as @, $, % and *\n"
    "- A test function for key and PTT/DFCW\n"
    "- A QSO mode for sharing the screen with receiving software\n"
    "- QSK, to listen during a QRSS transmission\n"
    "- A selectable dash/dot ratio, saving about 20 % of the time in QRSS\n"
    "- An acoustic alarm before the end of a transmission\n"
    "- A CW sidetone of 400 Hz or 800 Hz on the internal PC speaker\n"
    "- Start and end identification in CW at 6 to 15 WPM\n"
    "- Synchronisation to periods of 1, 2, 5, 10, 30 or 60 minutes\n"
    "\n"
    "Vorel is :\n"
    "- self-explanatory, with on-line help for every command under Help -> More about,\n"
    "  so no manual is needed\n"
    "- written in C++ with Qt for Linux; which device each port is, and where the sound goes,\n"
    "  is set in vorel.ini next to the settings file VOREL.SET\n"
    "- provided as is, without any warranty: you are responsible for what your transmitter sends\n"
    "\n";

}  // namespace

// The layout and widgets are members, so they are destroyed before the QDialog base and leave its
// child list by themselves; Qt does not delete them a second time.
TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent), FLayout(this), AboutMemo(this), OkBitBtn(this) {
  setWindowTitle(QStringLiteral("About Vorel"));
  AboutMemo.setReadOnly(true);
  AboutMemo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SetButtonFaceBase(AboutMemo);
  AboutMemo.setPlainText(QString::fromLatin1(AboutText) + QStringLiteral("Version ") +
                         transmit::FromLatin1(core::VersionText) + QStringLiteral(" (") +
                         transmit::FromLatin1(core::VersionDate) + QStringLiteral(")"));
  AboutMemo.document()->setDocumentMargin(8);
  // The text scrolls within this height instead of stretching the window.
  AboutMemo.setFixedHeight(640);
  SetUpBitBtn(OkBitBtn, BitBtnKind::Ok);
  OkBitBtn.setDefault(true);
  FLayout.setContentsMargins(0, 0, 0, 12);
  FLayout.addWidget(&AboutMemo);
  FLayout.addWidget(&OkBitBtn, 0, Qt::AlignHCenter);
  connect(&OkBitBtn, &QPushButton::clicked, this, &QDialog::accept);
  // The memo's 640, at least 28 for the button and 12 below it make 680, which leaves 15 of the
  // 695 for spacing. A larger font or button makes the window grow.
  FixDialogSize(*this, {792, 695});
}

void TAboutForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  OkBitBtn.setFocus();
}

}  // namespace vorel::ui

/*
 * Shows the logo, the version and a short notice on a white sunken panel above an OK button. The
 * constructor lays everything out and fixes the size; the version text and the focus are set at
 * each showing.
 */
#include "ui/help/TCopyrightForm.h"

#include "settings/KeyerSettings.h"
#include "ui/help/DialogLook.h"
#include "ui/help/Pictures.h"

namespace vorel::ui {
namespace {

// NoticeLabels holds one label for each of these lines, so a fourth line needs that array enlarged
// too: the constructor's loop runs over this one's size.
constexpr std::array<const char*, 3> Notice{
    "QRSS and DFCW keyer for the 136 kHz band",
    "Copyright (C) the Vorel developers",
    "Provided as is, without any warranty",
};

// A string_view need not end in a zero byte, so its length is passed along.
QString FromView(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TCopyrightForm::TCopyrightForm(QWidget* parent)
    : QDialog(parent),
      FLayout(this),
      CopyrightPanel(this),
      FPanelLayout(&CopyrightPanel),
      ProgramIcon(LogoResource(), &CopyrightPanel),
      VersionLabel(&CopyrightPanel),
      OKButton(this) {
  setWindowTitle(QStringLiteral("Copyright"));
  CopyrightPanel.setFrameShape(QFrame::Panel);
  CopyrightPanel.setFrameShadow(QFrame::Sunken);
  // Without this the panel would not paint its Window colour, and the white set below would not
  // show.
  CopyrightPanel.setAutoFillBackground(true);
  QPalette white = CopyrightPanel.palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  CopyrightPanel.setPalette(white);

  ProgramIcon.setFixedSize(103, 95);
  ProgramIcon.SetKeepAspectRatio(true);  // the logo's letters keep their shape
  QFont versionFont = VersionLabel.font();
  versionFont.setPointSizeF(versionFont.pointSizeF() * 1.5);
  versionFont.setBold(true);
  VersionLabel.setFont(versionFont);
  VersionLabel.setAlignment(Qt::AlignCenter);
  FPanelLayout.addWidget(&ProgramIcon, 0, 0);
  FPanelLayout.addWidget(&VersionLabel, 0, 1);
  for (std::size_t i = 0; i < Notice.size(); ++i) {
    QLabel& line = NoticeLabels[i];
    // Labels in an array are built without a parent, so they get the panel here.
    line.setParent(&CopyrightPanel);
    line.setText(QString::fromLatin1(Notice[i]));
    line.setAlignment(Qt::AlignCenter);
    line.setMinimumWidth(300);
    // Row 0 holds the logo and version, so notice 0 goes to row 1 and notice 2 to row 3, each
    // across both columns.
    FPanelLayout.addWidget(&line, static_cast<int>(i) + 1, 0, 1, 2, Qt::AlignHCenter);
  }
  FPanelLayout.setRowMinimumHeight(0, 110);

  SetUpBitBtn(OKButton, BitBtnKind::Ok);
  FLayout.setContentsMargins(8, 8, 8, 10);
  FLayout.setSpacing(10);
  // The stretch gives the panel the height left over by the button.
  FLayout.addWidget(&CopyrightPanel, 1);
  FLayout.addWidget(&OKButton, 0, Qt::AlignHCenter);
  connect(&OKButton, &QPushButton::clicked, this, &QDialog::accept);
  FixDialogSize(*this, {373, 273});
}

void TCopyrightForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TCopyrightForm::FormActivate() {
  VersionLabel.setText(QStringLiteral("V") + FromView(settings::VersionText) + QStringLiteral("  (") +
                       FromView(settings::VersionDate) + QStringLiteral(")"));
  OKButton.setFocus();
}

}  // namespace vorel::ui

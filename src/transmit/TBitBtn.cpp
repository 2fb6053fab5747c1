#include "transmit/TBitBtn.h"

#include <QStyle>

namespace vorel::transmit {

namespace {

struct KindLook {
  const char* Caption;
  QStyle::StandardPixmap Glyph;
  int Result;
};

KindLook LookOf(BitBtnKind kind) {
  switch (kind) {
    case BitBtnKind::Ok:
      return {"OK", QStyle::SP_DialogOkButton, 1};
    case BitBtnKind::Cancel:
      return {"Cancel", QStyle::SP_DialogCancelButton, 2};
    case BitBtnKind::Retry:
      return {"Retry", QStyle::SP_BrowserReload, 4};
  }
  return {"OK", QStyle::SP_DialogOkButton, 1};
}

}  // namespace

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
  // Enter presses the OK-kind button only, never one that just had the focus
  // (in the QSO window that would be Cancel).
  setAutoDefault(false);
  SetKind(BitBtnKind::Ok);
}

void ApplyBitBtnLook(QPushButton& button, BitBtnKind kind) {
  const KindLook look = LookOf(kind);
  button.setText(QString::fromLatin1(look.Caption));
  button.setIcon(button.style()->standardIcon(look.Glyph));
}

void TBitBtn::SetKind(BitBtnKind kind) {
  FKind = kind;
  ApplyBitBtnLook(*this, kind);
  setDefault(kind == BitBtnKind::Ok);
}

int TBitBtn::ModalResult() const { return LookOf(FKind).Result; }

}  // namespace vorel::transmit

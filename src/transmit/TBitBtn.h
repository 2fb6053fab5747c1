#pragma once

#include <QPushButton>

namespace vorel::transmit {

// The glyph kinds of a button. A kind fixes the glyph, the default caption
// and the modal result the button gives its window.
enum class BitBtnKind { Ok, Cancel, Retry };

// Gives any button the glyph and the default caption of a kind.
void ApplyBitBtnLook(QPushButton& button, BitBtnKind kind);

// A button with a glyph kind.
class TBitBtn : public QPushButton {
 public:
  explicit TBitBtn(QWidget* parent);

  // Sets the glyph and resets the caption to the kind's default ("OK",
  // "Cancel", "Retry"); kind OK makes it the window's default button (Enter).
  void SetKind(BitBtnKind kind);
  BitBtnKind Kind() const { return FKind; }
  // The result pressing the button gives the window: 1 OK, 2 Cancel, 4 Retry.
  int ModalResult() const;

 private:
  BitBtnKind FKind = BitBtnKind::Ok;
};

}  // namespace vorel::transmit

/*
 * Checks an edit box's whole text and capitalises it in place.
 */
#include "transmit/TEditLimits.h"

#include "core/Latin1Text.h"

namespace vorel::transmit {

QValidator::State TEditLimits::validate(QString& input, int& /*pos*/) const {
  if (input.size() > MaxLength && input != ProgramText) return Invalid;
  for (QChar& c : input) {
    // Must precede the narrowing to char below, which would turn U+0141 into 0x41, 'A'.
    if (c.unicode() > 0xFF) return Invalid;
    if (UpperCase)
      c = QChar(static_cast<unsigned char>(core::UpperCaseLatin1(static_cast<char>(c.unicode()))));
  }
  return Acceptable;
}

}  // namespace vorel::transmit

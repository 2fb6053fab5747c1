#include "transmit/TEditLimits.h"

namespace vorel::transmit {

QValidator::State TEditLimits::validate(QString& input, int& /*pos*/) const {
  if (input.size() > MaxLength && input != ProgramText) return Invalid;
  for (QChar& c : input) {
    if (c.unicode() > 0xFF) return Invalid;
    if (!UpperCase) continue;
    const QChar upper = c.toUpper();
    // ÿ and µ have capitals outside Latin-1: they stay as typed.
    if (upper.unicode() <= 0xFF) c = upper;
  }
  return Acceptable;
}

}  // namespace vorel::transmit

#include "ui/dialogs/TUpperCaseValidator.h"

namespace vorel::ui {

QValidator::State TUpperCaseValidator::validate(QString& input, int& /*pos*/) const {
  for (QChar& c : input) {
    if (c.unicode() > 0xFF) return Invalid;
    const QChar upper = c.toUpper();
    // ÿ and µ have capitals outside Latin-1: they stay as typed.
    if (upper.unicode() <= 0xFF) c = upper;
  }
  return Acceptable;
}

}  // namespace vorel::ui

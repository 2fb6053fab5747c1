#pragma once

#include <QValidator>

namespace vorel::transmit {

// What an edit box takes as typed: at most MaxLength characters, Latin-1 only
// (the stored texts hold one byte per character), letters made capitals when
// UpperCase. Text the program puts in with setText is not checked, so a
// longer value it shows stays as it is until the user edits it.
class TEditLimits : public QValidator {
 public:
  using QValidator::QValidator;

  int MaxLength = 32767;
  bool UpperCase = false;

  State validate(QString& input, int& pos) const override;
};

}  // namespace vorel::transmit

#pragma once

#include <QValidator>

namespace vorel::transmit {

// What an edit box takes as typed: at most MaxLength characters, Latin-1 only
// (the stored texts hold one byte per character), letters made capitals when
// UpperCase. The text the program last put in (ProgramText) stays valid even
// when it is longer, until the user edits it.
class TEditLimits : public QValidator {
 public:
  explicit TEditLimits(bool upperCase = false, QObject* parent = nullptr)
      : QValidator(parent), UpperCase(upperCase) {}

  int MaxLength = 32767;
  bool UpperCase = false;
  QString ProgramText;

  State validate(QString& input, int& pos) const override;
};

}  // namespace vorel::transmit

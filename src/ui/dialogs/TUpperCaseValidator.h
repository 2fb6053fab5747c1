#pragma once

#include <QValidator>

namespace vorel::ui {

// An edit box's forced upper case: letters become capitals as they are typed
// or pasted. Characters outside Latin-1 are refused, because the stored texts
// hold one byte per character and would otherwise receive a "?" in their place.
class TUpperCaseValidator : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

}  // namespace vorel::ui

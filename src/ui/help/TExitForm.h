#pragma once

#include <QLabel>

#include "ui/help/TAnswerForm.h"

namespace vorel::ui {

// Asks whether to leave the program. Cancel (also Enter and Escape, as
// Cancel has the focus) sets RunState::DialogCancelled; OK and the close
// command leave it false.
class TExitForm : public TAnswerForm {
 public:
  explicit TExitForm(settings::RunState& run, QWidget* parent = nullptr);

  QLabel ExitLabel;

 protected:
  void FormActivate() override;
};

}  // namespace vorel::ui

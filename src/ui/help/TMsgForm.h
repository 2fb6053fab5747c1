#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/KeyerSettings.h"
#include "transmit/IMessageBox.h"

namespace vorel::ui {

// The program's one message window, reused for every error, warning and
// confirmation. The answer is left in RunState::DialogCancelled.
class TMsgForm : public QDialog, public transmit::IMessageBox {
 public:
  explicit TMsgForm(settings::RunState& run, QWidget* parent = nullptr);

  // Shows text under caption on color (invalid = button face), modally;
  // with withCancel OK and Cancel, otherwise one centred OK.
  void ShowMessageBox(const QString& caption, const QString& text, const QColor& color,
                      bool withCancel) override;

 private:
  QVBoxLayout FLayout;
  QHBoxLayout FButtonRow;  // after FLayout: it must go first, FLayout does not own it then

 public:
  QLabel MsgLabel;
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;
  QPushButton Ok2BitBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormActivate();
  void CancelBitBtnClick();

  settings::RunState& FRun;
};

}  // namespace vorel::ui

#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <cstdint>

#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Setup > Text: the ten texts with their durations; the checked row is the
// text that Start sends.
class TSelTextForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TSelTextForm(DialogContext& context, QWidget* parent = nullptr);

  // A click on the caption or the text of row i (1 to 10) checks its radio button.
  void LabelClick(int row);
  void OkBitBtnClick();
  void CancelBitBtnClick();

  // Row i shows T<i>Label, Text<i>Label, T<i>RadioButton and Dur<i>Label.
  struct Row {
    QLabel TLabel;
    QLabel TextLabel;
    QRadioButton RadioButton;
    QLabel DurLabel;
  };

  QGridLayout Layout;
  std::array<Row, 10> Rows;  // Rows[0] is text 1
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::uint8_t FSavedSelectedText = 1;
};

}  // namespace vorel::ui

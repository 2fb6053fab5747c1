#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "ui/dialogs/TSettingsDialog.h"
#include "transmit/TEditLimits.h"

namespace vorel::ui {

// Setup > Repeat: how many times the text is sent (0 = endless) and the
// minutes from one start to the next (0 = non-stop).
class TRepeatForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TRepeatForm(DialogContext& context, QWidget* parent = nullptr);

  void OkBitBtnClick();
  void CancelBitBtnClick();

  QGridLayout Layout;

 private:
  transmit::TEditLimits FUpperCase{true};  // before the edit boxes, which hold it

 public:
  QLabel RepeatLabel;
  QLineEdit RepeatEdit;
  QLabel TimesLabel;
  QLabel IntervalLabel;
  QLineEdit IntervalEdit;
  QLabel MinutesLabel;
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;

 private:
  // Stores a digits-only field of 0 to 255 into a one-byte setting, or refuses it.
  void StoreByte(QLineEdit& field, std::uint8_t& setting, const char* unit, const QString& message);

  std::uint8_t FSavedRepeatCount = 0;
  std::uint8_t FSavedRepeatInterval = 0;
};

}  // namespace vorel::ui

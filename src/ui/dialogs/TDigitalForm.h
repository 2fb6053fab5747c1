#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <array>
#include <optional>

#include "digital/DigitalMode.h"
#include "ui/dialogs/TRadioGroup.h"
#include "ui/dialogs/TSettingsDialog.h"

namespace vorel::ui {

// Setup > Digital: the digital beacon of vorel.ini's [digital]: its mode, the
// message "CALL GRID DBM", the audio frequency the decoders report and the
// share of the periods sent. Each entry is checked as it is typed, by the
// rules the file is read with, and what is wrong stands in red under the
// entries. A value of the file that cannot be used is shown as written, so
// OK refuses it until it is mended. OK checks every entry (each wrong one
// says so), stores them and writes vorel.ini; Cancel changes nothing.
// Whether the beacon is sent instead of the Morse text is Setup > Mode's.
class TDigitalForm : public TSettingsDialog {
  Q_OBJECT

 public:
  explicit TDigitalForm(DialogContext& context, QWidget* parent = nullptr);

  void OkBitBtnClick();
  void CancelBitBtnClick();

  QGridLayout Layout;
  TRadioGroup ModeRadioGroup;  // the modes in the order of digital::AllDigitalModes
  QLabel CallLabel;
  QLineEdit CallEdit;
  QLabel GridLabel;
  QLineEdit GridEdit;
  QLabel DbmLabel;
  QLineEdit DbmEdit;
  QLabel AudioLabel;
  QLineEdit AudioEdit;
  QLabel ShareLabel;
  QLineEdit ShareEdit;
  QLabel MessageLabel;  // the message as it will be sent, or what stands in its way, in red
  QPushButton OkBitBtn;
  QPushButton CancelBitBtn;

 protected:
  void FormActivate() override;

 private:
  struct Entry {
    QLineEdit* Edit;
    QString Problem;  // "Call : ...", empty when the entry can be used
  };
  std::optional<digital::DigitalMode> ChosenMode() const;
  // Every entry with its problem, in the order of the dialog.
  std::array<Entry, 5> CheckEntries();
  void ShowChecks();
};

}  // namespace vorel::ui

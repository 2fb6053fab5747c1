#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "engine/IEngineHost.h"
#include "engine/KeyingEngine.h"
#include "engine/TransmissionState.h"
#include "hw/IClock.h"
#include "hw/IPort.h"
#include "hw/ISpeaker.h"
#include "hw/PhaseLockedTimer.h"
#include "settings/KeyerSettings.h"
#include "transmit/IMessageBox.h"
#include "transmit/TBitBtn.h"
#include "transmit/TEditLimits.h"

namespace vorel::transmit {

// The transmission window, KeyForm. A caller sets RunState::KeyFormMode (and
// StartNow for mode 0) and shows it modally; each showing's activation makes
// it one of five windows: 0 transmit, 1 open port, 2 release port,
// 3 transmitter test, 4 QSO. It drives the keying engine with its KeyTimer
// and is the engine's host. Every way of closing passes FormCloseQuery.
class TKeyForm : public QDialog, public engine::IEngineHost {
  Q_OBJECT

 public:
  TKeyForm(settings::KeyerSettings& settings, settings::RunState& run,
           engine::TransmissionState& state, hw::IPort& port, hw::ISpeaker& speaker,
           hw::IClock& clock, IMessageBox& messages, QWidget* parent = nullptr);
  ~TKeyForm() override;

  // Runs once per showing, in the mode KeyFormMode names.
  void FormActivate();
  // Cancel (modes 0, 3, 4) or OK (modes 1, 2): switches off and allows closing.
  void CancelBitBtnClick();
  // The window may close exactly when CloseAllowed is true.
  bool FormCloseQuery() const;
  // Stops both timers and puts back what the showing changed.
  void FormClose();
  void KeyTimerTimer();   // one engine tick
  void ShowTimerTimer();  // the caption clock

  // QSO mode (4).
  void TxBitBtnClick();
  void EditBitBtnClick();
  void TextEditKeyUp();
  void TextEditClick();

  // Transmitter test (3).
  void PushPttButtonClick();
  void ReleasePttButtonClick();
  void PushKeyButtonClick();
  void ReleaseKeyButtonClick();

  // The program's way out (a signal): ends whatever runs, with the key, the
  // tone and the PTT/DFCW line off, and closes the window if it is shown.
  void SwitchOffAndClose();

  // What the QSO edit box holds: 1 the line, 2 the dot length in s, 3 the start time.
  std::uint8_t QsoField() const { return FQsoField; }
  bool KeyTimerEnabled() const { return FKeyTimer.isActive(); }
  bool ShowTimerEnabled() const { return FShowTimer.isActive(); }

  // engine::IEngineHost
  void SetKeyTimerEnabled(bool enabled) override;
  void SetShowTimerEnabled(bool enabled) override;
  void SetCaption(std::string_view caption) override;
  void SetLabelText(engine::HostLabel label, std::string_view text) override;
  void SetLabelVisible(engine::HostLabel label, bool visible) override;
  void SetEditButtonEnabled(bool enabled) override;
  void CloseWindow() override;
  void QsoTransmissionEnded() override;
  void WaitMs(std::uint16_t ms) override;

  // Closes with result only when the close check allows it, running FormClose.
  void done(int result) override;

 private:
  TEditLimits FEditLimits;  // before TextEdit, which holds it

 public:
  // Controls, in drawing order: later ones lie over earlier ones, so
  // BlackLabel covers BlueLabel covers GrayLabel.
  QLabel TextLabel;
  QLabel SpeedLabel;
  QLabel GrayLabel;
  QLabel BlueLabel;
  QLabel MsgLabel;
  QLabel RepeatLabel;
  QLabel BlackLabel;
  QLabel TimeLabel;
  QLabel ReasonLabel;  // why a port could not be opened, under MsgLabel
  TBitBtn CancelBitBtn;
  QPushButton PushPttButton;
  QPushButton ReleasePttButton;
  QPushButton PushKeyButton;
  QPushButton ReleaseKeyButton;
  QLineEdit TextEdit;
  TBitBtn TxBitBtn;
  TBitBtn EditBitBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void PlaceControls();
  void ConnectHandlers();
  // A button's handler, then the modal result of its kind.
  void Press(TBitBtn& button, void (TKeyForm::*handler)());

  // The set-up of each mode, after the common part of the activation.
  void SetupTransmit();
  void SetupOpenPort();
  void SetupReleasePort();
  void SetupTest();
  void SetupQso();
  // The controls of the port windows (modes 1 and 2) under caption.
  void SetupPortWindow(const QString& kindCaption);
  void ShowFailureReason(const QString& reason);
  void HideFailureReason();
  void SetCancelKind(BitBtnKind kind, const QString& caption);

  // QSO mode.
  void ShowQsoField(std::uint8_t field);
  // Takes the speed field as EditBitBtn does; false when the entry was refused.
  bool TakeSpeedEntry();
  // Takes the start-time field; false when it holds no valid start time.
  bool TakeStartTimeEntry();
  void TakeTextEntry();
  void ShowDurationPreview();
  QString QsoCaption() const;
  QString ModeWord() const;  // "DFCW : " or "QRSS : "

  QLabel& LabelOf(engine::HostLabel label);
  // Sets a label's caption; labels without a fixed size fit their text.
  static void SetText(QLabel& label, const QString& text);
  static void SetShown(std::initializer_list<QWidget*> widgets, bool shown);
  std::string EditText() const;
  // Puts text into the edit box as the program's own, valid whatever its length.
  void PutEditText(const QString& text);
  // Trims the spaces off the edit box, puts the text back and returns it.
  std::string TrimEditText();
  QString Clock() const;  // the time of day, HH:MM:SS

  static constexpr int ClientWidth = 952;
  static constexpr int ClientHeight = 130;
  static constexpr int TickMs = 100;  // KeyTimer and ShowTimer

  settings::KeyerSettings& FSettings;
  settings::RunState& FRun;
  engine::TransmissionState& FState;
  hw::IPort& FPort;
  hw::IClock& FClock;
  IMessageBox& FMessages;
  hw::PhaseLockedTimer FKeyTimer;
  hw::PhaseLockedTimer FShowTimer;
  engine::KeyingEngine FEngine;
  std::uint8_t FQsoField = 1;
};

}  // namespace vorel::transmit

#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/TransmissionState.h"
#include "runtime/IRuntimeEvents.h"
#include "runtime/IRuntimeFactory.h"
#include "runtime/TimetableDriver.h"
#include "runtime/TransmitterRuntime.h"
#include "settings/KeyerSettings.h"
#include "timetable/TimetablePlan.h"
#include "transmit/IMessageBox.h"
#include "transmit/TBitBtn.h"
#include "transmit/TEditLimits.h"
#include "transmit/TLiveView.h"
#include "transmit/TTimelineStrip.h"

namespace vorel::transmit {

// The transmission window, KeyForm. A caller sets RunState::KeyFormMode (and
// StartNow for a transmission) and shows it modally; each showing's
// activation makes it one of five windows: transmit, open port, release port,
// transmitter test, QSO. It commands the transmitter runtime and shows what
// the runtime reports. Every way of closing passes FormCloseQuery. Given a
// Timetable, a transmit showing sends its slots one after the other through
// a timetable driver until Cancel.
class TKeyForm : public QDialog, public runtime::IRuntimeEvents, public runtime::ITimetableEvents {
  Q_OBJECT

 public:
  // factory: what the runtime is built from, for the timetable's own timer.
  TKeyForm(settings::KeyerSettings& settings, settings::RunState& run, runtime::TransmitterRuntime& runtime,
           runtime::IRuntimeFactory& factory, IMessageBox& messages, QWidget* parent = nullptr);
  ~TKeyForm() override;

  // Runs once per showing, in the mode KeyFormMode names.
  void FormActivate();
  // Cancel (transmit, test, QSO) or OK (the port windows): switches off and allows closing.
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

  // The timetable the next transmit showing sends in place of the settings'
  // one text, slot after slot until Cancel; that showing takes it.
  std::optional<timetable::Plan> Timetable;
  // The slot sending (or set up) and the next, while a timetable runs.
  std::optional<timetable::SlotView> SlotNow() const;
  std::optional<timetable::SlotView> SlotNext() const;

  // Told every lost line ("COM1 lost at 03:12:44: Input/output error"), so
  // the main window can show it too.
  std::function<void(const QString& message)> OnLinesLost;
  // Told when the lost lines are back.
  std::function<void()> OnLinesBack;

  // What the QSO edit box holds: 1 the line, 2 the dot length in s, 3 the start time.
  std::uint8_t QsoField() const { return FQsoField; }
  bool KeyTimerEnabled() const { return FRuntime.TicksActive(); }
  bool ShowTimerEnabled() const { return FRuntime.CaptionClockActive(); }

  // runtime::IRuntimeEvents
  void CaptionChanged(std::string_view caption) override;
  void TextChanged(engine::EngineText text, std::string_view value) override;
  void TextShown(engine::EngineText text, bool shown) override;
  void EditAllowed(bool allowed) override;
  void TransmissionEnded() override;
  void QsoLineEnded() override;
  void StartTimeCleared() override;
  void OutputFailed(const hw::LineResult& failure) override;
  void LinesLost(const hw::LineResult& failure, std::string_view message, bool waitsForThem) override;
  void LinesBack() override;
  void KeyingInterrupted(std::string_view message) override;
  void CaptionClockTick() override { ShowTimerTimer(); }
  // runtime::ITimetableEvents
  void SlotsChanged(const std::optional<timetable::SlotView>& current,
                    const std::optional<timetable::SlotView>& next) override;
  void SlotSkipped(std::string_view message) override;

  // Brings the live view up to date with the lines, the engine and the clock.
  // Runs at every event of the runtime and on its own timer while shown.
  void RefreshLiveView();
  // Lays the rows out from the font's metrics: every control whole, in the
  // rows' order, the window as wide as they need (never narrower than its
  // design width).
  void Relayout();

  // Closes with result only when the close check allows it, running FormClose.
  void done(int result) override;

  // Shows the grabber's picture of the transmission beside this window; the
  // Preview button offers it while a transmission waits for its start or
  // its synchronisation. No button when unset.
  std::function<void()> ShowPreview;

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
  QLabel SlotLabel;    // a timetable's slot sending: "Slot : QRSS3 at 14:00:00 UTC", or "Between slots"
  QLabel NextLabel;    // and the next: "next: FST4W-300 at 14:10:00 UTC"
  TBitBtn CancelBitBtn;
  QPushButton PushPttButton;
  QPushButton ReleasePttButton;
  QPushButton PushKeyButton;
  QPushButton ReleaseKeyButton;
  QLineEdit TextEdit;
  TBitBtn TxBitBtn;
  TBitBtn EditBitBtn;
  QPushButton PreviewButton;
  TTimelineStrip Timeline;  // below the bottom row in transmit and QSO modes
  TLiveView LiveView;       // below it in the keying modes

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
  void SetupTimetable(timetable::Plan plan);
  // The timetable's driver ends: no slot more, the runtime's events back to this window.
  void EndTimetable();
  // The speed label for what is sent: its mode and dot, or its digital mode and period.
  void ShowSpeed();
  void SetupOpenPort();
  void SetupReleasePort();
  void SetupTest();
  void SetupQso();
  // The controls of the port windows (modes 1 and 2) under caption.
  void SetupPortWindow(const QString& kindCaption);
  void ShowFailureReason(const QString& reason);
  void ShowLineFailure(const QString& message);  // in red, until the next showing
  void HideFailureReason();
  void SetCancelKind(BitBtnKind kind, const QString& caption);
  // The Preview button shows until the first transmission of the showing
  // begins; after that, not again (repeats included).
  void UpdatePreviewButton();

  // QSO mode.
  void ShowQsoField(std::uint8_t field);
  // Takes the speed field as EditBitBtn does; false when the entry was refused.
  bool TakeSpeedEntry();
  // Takes the start-time field; false when it holds no valid start time.
  bool TakeStartTimeEntry();
  void TakeTextEntry();
  void ShowDurationPreview();
  QString QsoCaption() const;
  QString ModeWord() const;  // engine::ModeWord

  QLabel& LabelOf(engine::EngineText text);
  // A progress text broken into the rows of the whole text, so the sent and
  // the current part break where the whole one does and lie over it.
  QString ProgressRows(engine::EngineText text, const QString& value);
  // Sets a label's caption; labels without a box of their own fit their text.
  void SetText(QLabel& label, const QString& text);
  // The status line, the port result and the reason keep a box of their own.
  bool HasBox(const QLabel& label) const;
  bool LiveViewShown() const;
  // The strip's plan: the next text's elements from a copy of the engine,
  // taken from the showing loop (never inside a delivered event) once the
  // start is near, kept until the text has ended; the cursor follows now.
  void UpdateTimeline(std::int32_t now);
  void PlanTimeline();
  // The live view's width at its widest texts, which the window keeps.
  int LiveViewWidth() const;
  static void SetShown(std::initializer_list<QWidget*> widgets, bool shown);
  std::string EditText() const;
  // Puts text into the edit box as the program's own, valid whatever its length.
  void PutEditText(const QString& text);
  // Trims the spaces off the edit box, puts the text back and returns it.
  std::string TrimEditText();
  QString Clock() const;  // the time of day, HH:MM:SS

  bool EngineMode() const;  // transmit, test or QSO: the engine runs
  // What the engine sends: the settings, or the slot's while a timetable runs.
  const settings::KeyerSettings& SentSettings() const { return FSlotSettings ? *FSlotSettings : FSettings; }

  static constexpr std::int64_t PlanAheadMs = 10 * 60'000;  // the strip plans a text this near
  static constexpr std::int64_t MaxTextMs = 3 * 3'600'000;  // and follows it this long at most
  static constexpr int ClientWidth = 952;
  static constexpr int ClientHeight = 130;

  settings::KeyerSettings& FSettings;
  settings::RunState& FRun;
  runtime::TransmitterRuntime& FRuntime;
  runtime::IRuntimeFactory& FFactory;
  engine::TransmissionState& FState;
  IMessageBox& FMessages;
  std::uint8_t FQsoField = 1;
  bool FAwaitingStart = false;  // a transmit showing whose first transmission has not begun

  // Where ReasonLabel stands: nowhere, under a port window's result, or in
  // red under the bottom row (a lost line).
  enum class ReasonPlace : std::uint8_t { None, UnderResult, UnderRow };
  ReasonPlace FReasonPlace = ReasonPlace::None;
  int FStatusWidth = 0;  // the status line's box: its longest text so far
  // Characters a row of the progress line holds, from the whole text's
  // length; 0: one row (every Morse text fits one).
  int FProgressRowChars = 0;
  bool FPlaced = false;  // centred once; then where it was left
  QTimer FLiveTimer;
  bool FLinesFailed = false;  // until the next showing or the lines are back
  bool FClockIsUtc = false;
  std::int32_t FHealthSecond = -1;  // the second of the time of day the health was last read in
  std::optional<std::int32_t> FTextEndMs;  // of the text being sent
  bool FTimelinePending = false;           // a plan asked for, to be taken from the loop
  std::optional<std::int32_t> FTimelineRetryMs;  // no plan was found: not asked again before
  // A timetable's run: its driver, its plan and the settings of the slot sending or next.
  std::unique_ptr<runtime::TimetableDriver> FDriver;
  timetable::Plan FPlan;
  std::optional<settings::KeyerSettings> FSlotSettings;
  bool FSlotSetUp = false;          // a slot was set up or sending when last told
  // The timetable is ending (Cancel, the closing, its driver by itself): the
  // end it tells closes nothing more.
  bool FTimetableStopping = false;
};

}  // namespace vorel::transmit

#include "transmit/TKeyForm.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <utility>

#include "core/TextConv.h"
#include "engine/Captions.h"
#include "settings/ClockConfig.h"
#include "transmit/Latin1.h"

namespace vorel::transmit {

namespace {

void Place(QWidget& widget, int x, int y, int width, int height) {
  widget.setGeometry(x, y, width, height);
}

void SetColor(QLabel& label, const QColor& color) {
  QPalette look = label.palette();
  look.setColor(QPalette::WindowText, color);
  label.setPalette(look);
}

}  // namespace

TKeyForm::TKeyForm(settings::KeyerSettings& settings, settings::RunState& run, runtime::TransmitterRuntime& runtime,
                   runtime::IRuntimeFactory& factory, IMessageBox& messages, QWidget* parent)
    : QDialog(parent),
      TextLabel(this),
      SpeedLabel(this),
      GrayLabel(this),
      BlueLabel(this),
      MsgLabel(this),
      RepeatLabel(this),
      BlackLabel(this),
      TimeLabel(this),
      ReasonLabel(this),
      SlotLabel(this),
      NextLabel(this),
      CancelBitBtn(this),
      PushPttButton(this),
      ReleasePttButton(this),
      PushKeyButton(this),
      ReleaseKeyButton(this),
      TextEdit(this),
      TxBitBtn(this),
      EditBitBtn(this),
      PreviewButton(this),
      Timeline(this),
      LiveView(this),
      FSettings(settings),
      FRun(run),
      FRuntime(runtime),
      FFactory(factory),
      FState(runtime.State()),
      FMessages(messages) {
  FRuntime.SetEvents(this);
  PlaceControls();
  ConnectHandlers();
  FormCreate();
  Relayout();
}

TKeyForm::~TKeyForm() {
  // Nothing more is told to a window on its way out, then its timers stop.
  EndTimetable();
  FRuntime.SetEvents(nullptr);
  FRuntime.StopTimers();
}

void TKeyForm::PlaceControls() {
  setFixedSize(ClientWidth, ClientHeight);
  // A transmission runs for hours in this window alone: it can be minimised
  // (its caption then reads "Vorel"), which a dialog's title bar does not offer.
  setWindowFlag(Qt::WindowMinimizeButtonHint);
  QFont look = font();
  look.setPixelSize(17);
  setFont(look);
  QPalette black = palette();
  black.setColor(QPalette::WindowText, Qt::black);
  setPalette(black);

  Place(TextLabel, 15, 55, 58, 35);
  Place(SpeedLabel, 15, 15, 66, 35);
  Place(GrayLabel, 100, 55, 0, 35);
  Place(BlueLabel, 100, 55, 0, 35);
  Place(MsgLabel, 80, 55, 854, 35);
  Place(RepeatLabel, 15, 95, 0, 35);
  Place(BlackLabel, 100, 55, 0, 35);
  Place(TimeLabel, 536, 95, 400, 35);
  Place(ReasonLabel, 15, 90, 922, 40);  // where Relayout puts it
  for (QLabel* label : {&TextLabel, &SpeedLabel, &GrayLabel, &BlueLabel, &MsgLabel, &RepeatLabel,
                        &BlackLabel, &TimeLabel, &ReasonLabel, &SlotLabel, &NextLabel}) {
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(false);  // transparent: the progress labels overlay
  }
  // Boxes keep their size when their caption changes (Relayout sizes the
  // status line's and the reason's); the rest fit their text.
  MsgLabel.setFixedSize(854, 35);
  MsgLabel.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  TimeLabel.setAlignment(Qt::AlignRight | Qt::AlignTop);
  ReasonLabel.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  ReasonLabel.setWordWrap(true);
  // The names let tests and accessibility tools find the controls.
  for (auto [widget, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
           {&TextLabel, "TextLabel"}, {&SpeedLabel, "SpeedLabel"}, {&GrayLabel, "GrayLabel"},
           {&BlueLabel, "BlueLabel"}, {&MsgLabel, "MsgLabel"}, {&RepeatLabel, "RepeatLabel"},
           {&BlackLabel, "BlackLabel"}, {&TimeLabel, "TimeLabel"}, {&ReasonLabel, "ReasonLabel"},
           {&SlotLabel, "SlotLabel"}, {&NextLabel, "NextLabel"},
           {&CancelBitBtn, "CancelBitBtn"}, {&PushPttButton, "PushPttButton"},
           {&ReleasePttButton, "ReleasePttButton"}, {&PushKeyButton, "PushKeyButton"},
           {&ReleaseKeyButton, "ReleaseKeyButton"}, {&TextEdit, "TextEdit"}, {&TxBitBtn, "TxBitBtn"},
           {&EditBitBtn, "EditBitBtn"}, {&PreviewButton, "PreviewButton"}, {&Timeline, "Timeline"},
           {&LiveView, "LiveView"}}) {
    widget->setObjectName(QString::fromLatin1(name));
  }
  SetColor(GrayLabel, QColor(128, 128, 128));
  SetColor(BlueLabel, QColor(0, 0, 255));
  SetColor(BlackLabel, Qt::black);
  SetText(TextLabel, QStringLiteral("Text : "));
  SetText(SpeedLabel, QStringLiteral("Speed :"));
  SetText(RepeatLabel, QStringLiteral("Repeat text :"));

  Place(CancelBitBtn, 427, 90, 100, 33);
  CancelBitBtn.SetKind(BitBtnKind::Cancel);
  Place(PushPttButton, 268, 8, 120, 33);
  PushPttButton.setText(QStringLiteral("Push PTT"));
  Place(ReleasePttButton, 268, 56, 120, 33);
  ReleasePttButton.setText(QStringLiteral("Release PTT"));
  Place(PushKeyButton, 564, 8, 120, 33);
  PushKeyButton.setText(QStringLiteral("Push key"));
  Place(ReleaseKeyButton, 564, 56, 120, 33);
  ReleaseKeyButton.setText(QStringLiteral("Release key"));
  for (QPushButton* button : {&PushPttButton, &ReleasePttButton, &PushKeyButton, &ReleaseKeyButton}) {
    button->setAutoDefault(false);
  }

  Place(TextEdit, 96, 8, 841, 29);
  TextEdit.setValidator(&FEditLimits);
  TextEdit.installEventFilter(this);
  Place(TxBitBtn, 283, 90, 100, 33);
  TxBitBtn.SetKind(BitBtnKind::Retry);
  TxBitBtn.setText(QStringLiteral("TX"));
  Place(EditBitBtn, 570, 90, 100, 33);
  EditBitBtn.SetKind(BitBtnKind::Retry);
  EditBitBtn.setText(QStringLiteral("Speed"));
  ShowQsoField(1);

  // Top right, where the transmit window shows nothing: the speed label is
  // on the left, the progress line and the bottom row below. Wide enough
  // for its caption in any font.
  PreviewButton.setText(QStringLiteral("Preview"));
  PreviewButton.setAutoDefault(false);  // Enter never opens it in place of Cancel
  const int previewWidth = std::max(100, PreviewButton.sizeHint().width());
  Place(PreviewButton, ClientWidth - 15 - previewWidth, 8, previewWidth, 33);
  PreviewButton.hide();

  Timeline.hide();
  LiveView.hide();
  SlotLabel.hide();
  NextLabel.hide();
  // The clock turns over on the second at most a tenth late.
  FLiveTimer.setInterval(100);
}

void TKeyForm::ConnectHandlers() {
  connect(&CancelBitBtn, &QPushButton::clicked, this, [this] { Press(CancelBitBtn, &TKeyForm::CancelBitBtnClick); });
  connect(&TxBitBtn, &QPushButton::clicked, this, [this] { Press(TxBitBtn, &TKeyForm::TxBitBtnClick); });
  connect(&EditBitBtn, &QPushButton::clicked, this, [this] { Press(EditBitBtn, &TKeyForm::EditBitBtnClick); });
  connect(&PushPttButton, &QPushButton::clicked, this, &TKeyForm::PushPttButtonClick);
  connect(&ReleasePttButton, &QPushButton::clicked, this, &TKeyForm::ReleasePttButtonClick);
  connect(&PushKeyButton, &QPushButton::clicked, this, &TKeyForm::PushKeyButtonClick);
  connect(&ReleaseKeyButton, &QPushButton::clicked, this, &TKeyForm::ReleaseKeyButtonClick);
  connect(&FLiveTimer, &QTimer::timeout, this, &TKeyForm::RefreshLiveView);
  connect(&PreviewButton, &QPushButton::clicked, this, [this] {
    if (ShowPreview) ShowPreview();
  });
}

void TKeyForm::Press(TBitBtn& button, void (TKeyForm::*handler)()) {
  (this->*handler)();
  done(button.ModalResult());
}

void TKeyForm::FormCreate() {
  FRun.PortOpen = false;
  TimeLabel.move(ClientWidth - 405, TimeLabel.y());
  FRuntime.SetCaptionClock(true);
}

void TKeyForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Restoring from the task bar shows the window again: that is no new showing.
  if (event->spontaneous()) return;
  // Centred the first time; later showings keep the place it was left at,
  // where the user may have moved it.
  if (!FPlaced) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
    FPlaced = true;
  }
  // Once the window is on screen, so the port warning comes up over it.
  QMetaObject::invokeMethod(this, &TKeyForm::FormActivate, Qt::QueuedConnection);
}

void TKeyForm::FormActivate() {
  FState.CloseAllowed = false;
  FState.SavedModeVariant = FSettings.ModeVariant;
  FState.SavedDfcwMode = FSettings.DfcwMode;
  FRuntime.Activate(FSettings);
  for (QLabel* label : {&GrayLabel, &BlueLabel, &BlackLabel, &MsgLabel, &TimeLabel}) {
    SetText(*label, QString());
  }
  HideFailureReason();
  PreviewButton.hide();
  SetShown({&SlotLabel, &NextLabel}, false);  // a timetable's set-up shows them
  FAwaitingStart = false;
  FTimetableStopping = false;
  FLinesFailed = false;
  FTextEndMs.reset();
  FStatusWidth = 0;
  FProgressRowChars = 0;
  FClockIsUtc = settings::ClockIsUtc(FRuntime.Config());
  FHealthSecond = -1;
  LiveView.setVisible(LiveViewShown());
  Timeline.ClearPlan();
  FTimelineRetryMs.reset();
  Timeline.setVisible(FRun.KeyFormMode == settings::KeyFormMode::Transmit || FRun.KeyFormMode == settings::KeyFormMode::Qso);
  LiveView.SetLinesOnly(FRun.KeyFormMode == settings::KeyFormMode::Test);
  if (LiveViewShown()) FLiveTimer.start();
  else FLiveTimer.stop();
  switch (FRun.KeyFormMode) {
    case settings::KeyFormMode::Transmit: SetupTransmit(); break;
    case settings::KeyFormMode::OpenPort: SetupOpenPort(); break;
    case settings::KeyFormMode::ReleasePort: SetupReleasePort(); break;
    case settings::KeyFormMode::Test: SetupTest(); break;
    case settings::KeyFormMode::Qso: SetupQso(); break;
  }
  RefreshLiveView();
  Relayout();
}

void TKeyForm::SetCancelKind(BitBtnKind kind, const QString& caption) {
  CancelBitBtn.SetKind(kind);
  CancelBitBtn.setText(caption);
  // The focus starts on the one button that makes the transmitter safe, and
  // shows there: no key then reaches a button that keys (Push key).
  CancelBitBtn.setFocusPolicy(Qt::StrongFocus);
  CancelBitBtn.setFocus(Qt::OtherFocusReason);
  // Enter presses Cancel only while it has the focus; the QSO window's edit
  // box keeps Enter for its own button.
  CancelBitBtn.setAutoDefault(kind == BitBtnKind::Cancel);
}

void TKeyForm::CancelBitBtnClick() {
  // A timetable ends as a whole: the slot under way, and no slot after it.
  if (FDriver) {
    FTimetableStopping = true;
    FDriver->Stop();
  }
  // In the keying modes everything goes off even without an open port: the
  // engine still drove the speaker, and a parallel port's lines switch all the same.
  if (FRun.PortOpen || EngineMode()) FRuntime.Cancel();
  EditBitBtn.setEnabled(true);
  FRun.DialogCancelled = true;
  FState.CloseAllowed = true;
}

bool TKeyForm::EngineMode() const {
  switch (FRun.KeyFormMode) {
    case settings::KeyFormMode::Transmit:
    case settings::KeyFormMode::Test:
    case settings::KeyFormMode::Qso: return true;
    case settings::KeyFormMode::OpenPort:
    case settings::KeyFormMode::ReleasePort: return false;
  }
  return false;
}

bool TKeyForm::FormCloseQuery() const { return FState.CloseAllowed; }

void TKeyForm::FormClose() {
  EndTimetable();
  FRuntime.StopTimers();
  FLiveTimer.stop();
  SetText(SpeedLabel, QStringLiteral("Speed :"));
  FSettings.ModeVariant = FState.SavedModeVariant;
  FSettings.DfcwMode = FState.SavedDfcwMode;
}

void TKeyForm::done(int result) {
  if (!FormCloseQuery()) return;
  FormClose();
  QDialog::done(result);
}

void TKeyForm::SwitchOffAndClose() {
  if (FDriver) {
    FTimetableStopping = true;
    FDriver->Stop();
  }
  FRuntime.Stop();
  FState.CloseAllowed = true;
  if (isVisible()) done(CancelBitBtn.ModalResult());
}

// Escape presses the Cancel-kind button; without one it does nothing.
void TKeyForm::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    if (CancelBitBtn.isVisible() && CancelBitBtn.Kind() == BitBtnKind::Cancel) CancelBitBtn.click();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TKeyForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &TextEdit) {
    if (event->type() == QEvent::KeyRelease) TextEditKeyUp();
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      TextEditClick();
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TKeyForm::KeyTimerTimer() { FRuntime.KeyTimerTimer(); }

bool TKeyForm::HasBox(const QLabel& label) const {
  return &label == &TimeLabel || &label == &ReasonLabel || &label == &MsgLabel;
}

void TKeyForm::SetText(QLabel& label, const QString& text) {
  if (label.text() == text) return;
  label.setText(text);
  if (!HasBox(label)) label.adjustSize();
  Relayout();
}

void TKeyForm::SetShown(std::initializer_list<QWidget*> widgets, bool shown) {
  for (QWidget* widget : widgets) widget->setVisible(shown);
}

std::string TKeyForm::EditText() const { return ToLatin1(TextEdit.text()); }

void TKeyForm::PutEditText(const QString& text) {
  FEditLimits.ProgramText = text;
  TextEdit.setText(text);
}

std::string TKeyForm::TrimEditText() {
  std::string text(core::TrimSpaces(EditText()));
  PutEditText(FromLatin1(text));
  return text;
}

QString TKeyForm::Clock() const {
  return QString::fromStdString(engine::CaptionTime(core::FormatTimeOfDayMs(FRuntime.TimeOfDayMs()), FRun.UtcTimes));
}

QString TKeyForm::ModeWord() const { return FromLatin1(engine::ModeWord(SentSettings())); }

}  // namespace vorel::transmit

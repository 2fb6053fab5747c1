/*
 * Turns the settings into a simulated transmission, draws its traces as a picture and puts
 * warnings or a refusal above it. Redraw() does the whole path: it picks the start, builds the
 * options, takes traces from the running engine's copy or a simulation, then writes the head lines
 * and paints. Paint() renders the stored traces only, so moving the cursor costs no new
 * simulation. FPlan decides whether the form's own start choice or a transmission already started
 * is drawn, and together with visibility it decides whether the one-second timer runs.
 */
#include "ui/preview/TPreviewForm.h"

#include <QPixmap>
#include <QShowEvent>
#include <array>

#include "core/TextConv.h"
#include "engine/NextStart.h"
#include "engine/StartChecks.h"
#include "preview/PreviewPlan.h"
#include "settings/AudioConfig.h"
#include "settings/PlannerWarnings.h"
#include "transmit/Latin1.h"
#include "transmit/LiveFacts.h"

namespace vorel::ui {

namespace {

constexpr std::int64_t DayMs = 86'400'000;
constexpr std::array<int, 8> FrameChoices{1, 2, 5, 10, 15, 20, 30, 60};
// 1040 - 40 = 1000 pixels, whatever size the window is given later; the scroll area takes up the
// difference.
constexpr int PictureWidthPx = TPreviewForm::DesignSize.width() - 40;

// The preview's raster as the window shows it: the same pixels.
QImage ToImage(const preview::Raster& raster) {
  QImage image(raster.Width(), raster.Height(), QImage::Format_RGB888);
  // A raster row is packed, but QImage pads its rows to a multiple of 4 bytes: at 1001 pixels,
  // 3003 bytes against 3004. One copy of the whole block would then shear the picture.
  const auto rowBytes = static_cast<std::size_t>(raster.Width()) * 3;
  for (int y = 0; y < raster.Height(); ++y)
    std::copy_n(raster.Bytes().data() + static_cast<std::size_t>(y) * rowBytes, rowBytes, image.scanLine(y));
  return image;
}

}  // namespace

// The settings, side configuration and clock are kept as references, so they must outlive the
// form. Nothing is drawn yet; the first show does that.
TPreviewForm::TPreviewForm(const settings::KeyerSettings& settings, const settings::SideConfig& side,
                           hw::IClock& clock, QWidget* parent)
    : QDialog(parent),
      FMainLayout(this),
      FrameLabel(QStringLiteral("&Frame"), this),
      FrameBox(this),
      StartLabel(QStringLiteral("&Start"), this),
      StartBox(this),
      WarningsLabel(this),
      PictureArea(this),
      PictureLabel(),
      CloseButton(QStringLiteral("&Close"), this),
      FSettings(settings),
      FSide(side),
      FClock(clock) {
  setObjectName(QStringLiteral("PreviewForm"));
  setWindowTitle(QStringLiteral("Preview"));
  for (int minutes : FrameChoices) FrameBox.addItem(QStringLiteral("%1 min.").arg(minutes), minutes);
  // The default has to be one of FrameChoices: findData() gives -1 for another number, which would
  // leave the box without a choice and FrameMinutes() at 0.
  FrameBox.setCurrentIndex(FrameBox.findData(settings::DefaultFrameMinutes));
  FrameLabel.setBuddy(&FrameBox);
  StartBox.addItem(QStringLiteral("now"));
  StartBox.addItem(QStringLiteral("at the start time (Start > Later)"));
  StartLabel.setBuddy(&StartBox);
  FControls.addWidget(&FrameLabel);
  FControls.addWidget(&FrameBox);
  FControls.addSpacing(16);
  FControls.addWidget(&StartLabel);
  FControls.addWidget(&StartBox);
  FControls.addStretch(1);
  FControls.addWidget(&CloseButton);

  WarningsLabel.setWordWrap(true);
  PictureLabel.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  PictureArea.setWidget(&PictureLabel);
  // The label keeps the size Paint() gives it, and the area scrolls over it instead of stretching
  // it.
  PictureArea.setWidgetResizable(false);
  PictureArea.setBackgroundRole(QPalette::Dark);
  FMainLayout.addLayout(&FControls);
  FMainLayout.addWidget(&WarningsLabel);
  FMainLayout.addWidget(&PictureArea, 1);
  resize(DesignSize);

  // Connected after the boxes are filled, so that filling them does not run Redraw() on a
  // half-built form.
  connect(&FrameBox, &QComboBox::currentIndexChanged, this, &TPreviewForm::Redraw);
  connect(&StartBox, &QComboBox::currentIndexChanged, this, &TPreviewForm::Redraw);
  connect(&CloseButton, &QPushButton::clicked, this, &QDialog::accept);
  FNowTimer.setInterval(1000);
  connect(&FNowTimer, &QTimer::timeout, this, &TPreviewForm::FollowNow);
}

std::int32_t TPreviewForm::FrameMinutes() const { return FrameBox.currentData().toInt(); }

// A spontaneous show comes from the window system, as when a minimized window is restored, and
// needs no new simulation.
void TPreviewForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) Redraw();  // the settings may have changed since
  UpdateNowTimer();
}

void TPreviewForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  UpdateNowTimer();
}

void TPreviewForm::UpdateNowTimer() {
  if (FPlan && isVisible()) {
    // Starting an active QTimer begins its interval anew, so a running one is left alone.
    if (!FNowTimer.isActive()) FNowTimer.start();
  } else {
    FNowTimer.stop();
  }
}

void TPreviewForm::FollowNow() {
  SetNow(FClock.NowMs());
  ShowHeadLines();
}

// Builds the text from FHeadLines without changing it, so each tick replaces the countdown instead
// of adding another line.
void TPreviewForm::ShowHeadLines() {
  QStringList lines = FHeadLines;
  // The cursor is now; the start the engine waits for is named above the frames.
  if (FNextStartMs) lines.prepend(QString::fromStdString(transmit::NextStartText(*FNextStartMs, FClock.NowMs())));
  WarningsLabel.setText(lines.join('\n'));
}

// The order matters: Redraw() reads FPlan and sets FRunStartMs, from which FollowNow() then counts
// the cursor.
void TPreviewForm::Plan(std::int32_t startMs, bool startNow) {
  FPlan = std::pair{startMs, startNow};
  Redraw();
  FollowNow();
  UpdateNowTimer();
}

// The cursor goes before Redraw(), whose Paint() would otherwise still draw it.
void TPreviewForm::ClearPlan() {
  FPlan.reset();
  FNowMs.reset();
  UpdateNowTimer();
  Redraw();
}

void TPreviewForm::Redraw() {
  const std::int32_t startMs = FPlan ? FPlan->first : FClock.NowMs();
  const bool startNow = FPlan ? FPlan->second : StartBox.currentIndex() == 0;
  StartBox.setEnabled(!FPlan);
  const std::int32_t frameMinutes = FrameMinutes();
  const std::int32_t startSeconds =
      startNow ? startMs / 1000 : core::TimeTextToSeconds(FSettings.StartTime.View());
  FRunStartMs = startMs;
  FOptions = preview::OptionsFor(FSettings, FSide, frameMinutes, startSeconds);
  FOptions.WidthPx = PictureWidthPx;

  // Cleared first, so that a refusal or a plain simulation shows no countdown left from an earlier
  // engine copy.
  FNextStartMs.reset();
  QStringList lines;
  const auto refusal = engine::StartRefusal(FSettings, true);
  // The picture is drawn on the sound card's frequencies: values that cannot sound draw nothing.
  const std::string audioRefusal = settings::AudioRefusal(settings::SideConfigFileName, FSide);
  // The digital beacon draws its message's symbols: none while [digital] stands in the way.
  QStringList digitalRefusal;
  if (FSettings.Digital && !FSettings.Digital->Message()) {
    for (const std::string& problem : FSettings.Digital->Problems) digitalRefusal << QString::fromStdString(problem);
  }
  if (refusal || !audioRefusal.empty() || !digitalRefusal.isEmpty()) {
    // One kind of refusal is shown at a time: the engine's first, then the sound card's, then the
    // digital beacon's.
    if (refusal) lines << transmit::FromLatin1(*refusal);
    else if (!audioRefusal.empty()) lines << QString::fromStdString(audioRefusal).split('\n');
    else lines << digitalRefusal;
    FTraces = preview::Traces{};
    FTraces.RunStartMs = FTraces.RunEndMs = startMs;
  } else {
    // Long enough for every frame drawn, after the wait for a delayed start.
    const auto waitFor = [](std::int64_t atMs, std::int64_t fromMs) { return ((atMs - fromMs) % DayMs + DayMs) % DayMs; };
    // With MaxFrames at 6 and frames of 10 minutes this is 7 * 10 * 60,000 = 4,200,000 ms.
    const std::int64_t framesMs = std::int64_t{FOptions.MaxFrames + 1} * frameMinutes * 60'000;
    const preview::PreviewMode mode = preview::ModeFor(FSettings, FSide);
    // The engine is asked only under a plan; when it returns no copy, the settings are simulated
    // instead.
    if (const std::unique_ptr<engine::EngineCopy> copy = FPlan && RunningEngine ? RunningEngine() : nullptr) {
      // The wait the engine itself counts down, whatever the settings say now.
      const std::optional<std::int32_t> next = engine::NextStartMs(copy->State(), FSettings, false);
      copy->RunUntil((next ? waitFor(*next, copy->StartMs()) : 0) + framesMs);
      FNextStartMs = next;
      FRunStartMs = copy->StartMs();
      FTraces = preview::TracesFor(FSettings, copy->Events(), copy->StartMs(), copy->ElapsedMs(), mode);
    } else {
      // The wait wraps over midnight: from 23:59 to 00:01 the difference is -86,280,000 ms, and
      // adding a day gives 120,000, two minutes.
      const std::int64_t waitMs = startNow ? 0 : waitFor(startSeconds * std::int64_t{1000}, startMs);
      FTraces = preview::SimulateTraces(FSettings, startMs, startNow, waitMs + framesMs, mode);
    }
  }
  for (const std::string& warning : FOptions.Warnings) lines << QString::fromLatin1(warning);
  const QString fits = FSettings.DigitalChosen() ? QStringLiteral("The beacon's four tones as they sound.")
                                                 : QStringLiteral("The text fits its frames.");
  FHeadLines = lines.isEmpty() ? QStringList{fits} : lines;
  ShowHeadLines();
  Paint();
}

void TPreviewForm::SetNow(std::int32_t timeOfDayMs) {
  // With a run from 23:50 (85,800,000) and a clock at 00:10 (600,000) the cursor is at 85,800,000
  // + 1,200,000 = 87,000,000, past one day and so on the same scale as the run.
  FNowMs = FRunStartMs + ((timeOfDayMs - FRunStartMs) % DayMs + DayMs) % DayMs;
  Paint();
}

void TPreviewForm::ClearNow() {
  FNowMs.reset();
  Paint();
}

// Layout and picture come from the same traces and options, so Layout() describes what Picture()
// shows.
void TPreviewForm::Paint() {
  FOptions.NowMs = FNowMs;
  FPictureLayout = preview::LayoutPreview(FTraces, FOptions);
  FImage = ToImage(preview::DrawPreview(FTraces, FOptions));
  PictureLabel.setPixmap(QPixmap::fromImage(FImage));
  PictureLabel.resize(FImage.size());
}

}  // namespace vorel::ui

#pragma once

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/LookAhead.h"
#include "hw/IClock.h"
#include "preview/PreviewPicture.h"
#include "preview/Traces.h"
#include "settings/KeyerSettings.h"
#include "settings/SideConfig.h"

namespace vorel::ui {

// The grabber's picture of the transmission the settings describe, with the
// planner's warnings: started now or at the start time (Start > Later), in
// frames of a few minutes. Redrawn from the settings each time it is shown
// or a choice in it changes, and when Redraw() is called; SetNow() puts a
// cursor on the instant a running transmission has reached.
class TPreviewForm : public QDialog {
 public:
  TPreviewForm(const settings::KeyerSettings& settings, const settings::SideConfig& side, hw::IClock& clock,
               QWidget* parent = nullptr);

  // Simulates the transmission again from the settings and draws it.
  void Redraw();
  // Draws the transmission started at startMs (time of day) now or at
  // StartTime, as the transmission window started it, instead of one
  // started when the picture is drawn. ClearPlan() goes back to that.
  // With RunningEngine set, what the running engine's copy will key from
  // the instant it is taken.
  void Plan(std::int32_t startMs, bool startNow);
  std::function<std::unique_ptr<engine::EngineCopy>()> RunningEngine;
  void ClearPlan();
  // The cursor at a time of day: the first instant at or after the plan's
  // start that has it. ClearNow() removes it.
  void SetNow(std::int32_t timeOfDayMs);
  void ClearNow();
  // While a planned transmission's picture is shown, the cursor follows the
  // clock every second; this is one such step.
  void FollowNow();
  bool FollowsNow() const { return FNowTimer.isActive(); }

  // Its size when nothing asks for less: the picture's width and a few frames.
  static constexpr QSize DesignSize{1040, 560};

  const QImage& Picture() const { return FImage; }
  const preview::PreviewLayout& Layout() const { return FPictureLayout; }
  const preview::Traces& Traces() const { return FTraces; }
  std::int32_t FrameMinutes() const;

 private:
  QVBoxLayout FMainLayout;
  QHBoxLayout FControls;

 public:
  QLabel FrameLabel;
  QComboBox FrameBox;
  QLabel StartLabel;
  QComboBox StartBox;  // 0 now, 1 at StartTime
  QLabel WarningsLabel;
  QScrollArea PictureArea;
  QLabel PictureLabel;  // after its scroll area, which then never deletes it
  QPushButton CloseButton;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Paint();
  void UpdateNowTimer();
  // The warnings, under the running transmission's next start with its countdown.
  void ShowHeadLines();

  const settings::KeyerSettings& FSettings;
  const settings::SideConfig& FSide;
  hw::IClock& FClock;
  std::optional<std::pair<std::int32_t, bool>> FPlan;
  std::int64_t FRunStartMs = 0;
  std::optional<std::int64_t> FNowMs;
  std::optional<std::int32_t> FNextStartMs;  // of a running transmission, time of day
  QStringList FHeadLines;
  preview::Traces FTraces;
  preview::PreviewOptions FOptions;
  preview::PreviewLayout FPictureLayout;
  QImage FImage;
  QTimer FNowTimer;
};

}  // namespace vorel::ui

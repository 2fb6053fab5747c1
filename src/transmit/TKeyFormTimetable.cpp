// A timetable in the transmit window: the slot sending and the next one on
// the top row, the live view of the slot sending, and between slots the
// driver's status. A slot's end is no end of the window's run: Cancel is.
#include "core/TextConv.h"
#include "transmit/Latin1.h"
#include "transmit/TKeyForm.h"

namespace vorel::transmit {

namespace {

QString UtcTime(std::int64_t utcMs) {
  constexpr std::int64_t DayMs = 86'400'000;
  return QString::fromStdString(core::FormatTimeOfDayMs(((utcMs % DayMs) + DayMs) % DayMs)) + QStringLiteral(" UTC");
}

}  // namespace

void TKeyForm::SetupTimetable(timetable::Plan plan) {
  FPlan = std::move(plan);
  FSlotSettings.reset();
  FSlotSetUp = false;
  FTimetableStopping = false;
  // Each slot is one transmission: no repeat to count.
  RepeatLabel.hide();
  SetShown({&SlotLabel, &NextLabel}, true);
  FDriver = std::make_unique<runtime::TimetableDriver>(FRuntime, FFactory, FPlan, *this, *this);
  FDriver->Start();
  SlotsChanged(FDriver->Current(), FDriver->Next());
}

void TKeyForm::EndTimetable() {
  if (!FDriver) return;
  // Stopped whoever ended it (it stops once): the end it tells closes nothing more.
  FTimetableStopping = true;
  FDriver->Stop();
  FDriver.reset();
  FSlotSettings.reset();
}

std::optional<timetable::SlotView> TKeyForm::SlotNow() const {
  return FDriver ? FDriver->Current() : std::nullopt;
}

std::optional<timetable::SlotView> TKeyForm::SlotNext() const {
  return FDriver ? FDriver->Next() : std::nullopt;
}

void TKeyForm::SlotsChanged(const std::optional<timetable::SlotView>& current,
                            const std::optional<timetable::SlotView>& next) {
  const bool slotEnded = FSlotSetUp && !current;
  FSlotSetUp = current.has_value();
  // The live view follows the slot set up or sending; between slots, the next one.
  const std::optional<timetable::SlotView>& shown = current ? current : next;
  if (shown && shown->Index < FPlan.Slots.size()) FSlotSettings = FPlan.Slots[shown->Index].Settings;
  if (current) {
    // Set up on lines opened again for it: a failure shown is of a slot before.
    FLinesFailed = false;
    SetText(SlotLabel, QStringLiteral("Slot : ") + QString::fromStdString(current->Label) + QStringLiteral(" at ") +
                           UtcTime(current->UtcMs));
  } else {
    SetText(SlotLabel, QStringLiteral("Between slots"));
  }
  if (slotEnded) {
    // The progress line of a slot that ended goes with it.
    for (QLabel* label : {&GrayLabel, &BlueLabel, &BlackLabel}) SetText(*label, QString());
    FTextEndMs.reset();
    FProgressRowChars = 0;
  }
  SetText(NextLabel, next ? QString::fromStdString(timetable::NextSlotText(*next)) : QString());
  ShowSpeed();
  RefreshLiveView();
}

void TKeyForm::SlotSkipped(std::string_view message) {
  ShowLineFailure(FromLatin1(message));
}

}  // namespace vorel::transmit

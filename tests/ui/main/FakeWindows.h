#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/KeyerSettings.h"
#include "ui/main/IProgramWindows.h"

namespace vorel::testing {

// Records the windows the main window shows; a test makes them act.
class FakeWindows : public ui::IProgramWindows {
 public:
  explicit FakeWindows(settings::RunState& run) : FRun(run) {}

  std::vector<std::string> Shown;  // "KeyForm 1", "window 13", "timetable 6 slots"
  std::optional<timetable::Plan> Timetable;  // the plan the transmission window was last given
  std::function<void()> OnKeyForm;
  std::function<void(ui::ProgramWindow)> OnWindow;
  // The text dialog: what it was given and what it hands back.
  std::function<std::string(std::string_view)> Edit = [](std::string_view text) { return std::string(text); };
  QString EditCaption;
  bool EditingIdTextDuringEdit = false;

  void ShowWindow(ui::ProgramWindow window) override {
    Shown.push_back("window " + std::to_string(static_cast<int>(window)));
    if (OnWindow) OnWindow(window);
  }
  void ShowKeyForm() override {
    Shown.push_back("KeyForm " + std::to_string(static_cast<int>(FRun.KeyFormMode)));
    if (OnKeyForm) OnKeyForm();
  }
  void ShowTimetable(const timetable::Plan& plan) override {
    Shown.push_back("timetable " + std::to_string(plan.Slots.size()) + " slots");
    Timetable = plan;
    if (OnKeyForm) OnKeyForm();
  }
  std::string EditText(const QString& caption, std::string_view text) override {
    Shown.push_back("text dialog");
    EditCaption = caption;
    EditingIdTextDuringEdit = FRun.EditingIdText;
    return Edit(text);
  }

 private:
  settings::RunState& FRun;
};

inline std::string WindowShown(ui::ProgramWindow window) {
  return "window " + std::to_string(static_cast<int>(window));
}

}  // namespace vorel::testing

#pragma once

// Tiny recorders for window tests: they stand in for the port, the speaker
// and the message window, so a test sees what a window asked of them.

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hw/IPort.h"
#include "hw/ISpeaker.h"
#include "settings/KeyerSettings.h"
#include "transmit/IMessageBox.h"

namespace vorel::testing {

class FakePort : public hw::IPort {
 public:
  bool OpenResult = true;
  bool ReleaseResult = true;
  std::string Reason = "/dev/ttyS0: no such device; check the device in vorel.ini";
  std::vector<std::string> Calls;  // "open COM1", "key on", "ptt off", "release", "base 2"

  bool OpenPort(bool parallel, std::uint8_t n) override {
    Calls.push_back(std::string("open ") + (parallel ? "LPT" : "COM") + std::to_string(n));
    return OpenResult;
  }
  bool ReleasePort() override {
    Calls.push_back("release");
    return ReleaseResult;
  }
  void SelectLptBase(std::uint8_t m) override { Calls.push_back("base " + std::to_string(m)); }
  std::string FailureReason() const override { return Reason; }
  void SetKeyLine(bool on) noexcept override { Calls.push_back(on ? "key on" : "key off"); }
  void SetPttLine(bool on) noexcept override { Calls.push_back(on ? "ptt on" : "ptt off"); }
};

class FakeSpeaker : public hw::ISpeaker {
 public:
  std::vector<std::string> Calls;  // "tone 800", "off", "chime"
  void SpeakerTone(std::uint16_t hz, std::int16_t ms) override {
    Calls.push_back("tone " + std::to_string(hz) + (ms >= 0 ? " for " + std::to_string(ms) : ""));
  }
  void SpeakerOff() noexcept override { Calls.push_back("off"); }
  void SpeakerChime() override { Calls.push_back("chime"); }
};

// Records each message and answers it: Cancel when AnswerCancel is set.
class FakeMessageBox : public transmit::IMessageBox {
 public:
  struct Message {
    QString Caption, Text;
    QColor Color;
    bool WithCancel;
  };
  explicit FakeMessageBox(settings::RunState& run) : FRun(run) {}
  bool AnswerCancel = false;
  std::function<void()> OnShow;  // runs while the "window" is open
  std::vector<Message> Messages;

  void ShowMessageBox(const QString& caption, const QString& text, const QColor& color,
                      bool withCancel) override {
    Messages.push_back({caption, text, color, withCancel});
    FRun.DialogCancelled = false;
    if (OnShow) OnShow();
    if (withCancel && AnswerCancel) FRun.DialogCancelled = true;
  }

 private:
  settings::RunState& FRun;
};

}  // namespace vorel::testing

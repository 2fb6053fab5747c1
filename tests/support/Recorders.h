#pragma once

// The one recorder of output changes for every test: the lines of a port,
// the tone, and a runtime factory that hands them out with a clock that moves
// only when told and timers that fire only by hand. Failures and delays can
// be injected into every switch.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SimClock.h"
#include "hw/IOutput.h"
#include "hw/ISpeaker.h"
#include "hw/IToneBackend.h"
#include "runtime/IRuntimeEvents.h"
#include "runtime/IRuntimeFactory.h"
#include "support/FakeClockHealth.h"

namespace vorel::testing {

// One switch as a recorder saw it.
struct SwitchRecord {
  std::int64_t AtMs;   // on the recorder's clock; 0 without one
  std::string Output;  // "COM1", "tone"
  std::string Call;    // "key on", "ptt off", "open COM1", "release", "tone 800", "off", "chime"
  bool Ok;
};

// Where recorders write, in the order the calls came, across outputs.
struct SwitchLog {
  std::vector<SwitchRecord> Records;
  std::function<std::int64_t()> Clock;
  // Injected into every recorded call: a delay (moving a clock), or a failure.
  std::function<void(std::string_view output, std::string_view call)> During;
  std::function<hw::LineResult(std::string_view output, std::string_view call)> Answer;

  hw::LineResult Note(const std::string& output, std::string call) {
    if (During) During(output, call);
    hw::LineResult result = Answer ? Answer(output, call) : hw::LineOk();
    Records.push_back({Clock ? Clock() : 0, output, std::move(call), result.Ok()});
    return result;
  }
  // The calls of one output ("" every output), in order.
  std::vector<std::string> Calls(std::string_view output = "") const {
    std::vector<std::string> calls;
    for (const SwitchRecord& r : Records)
      if (output.empty() || r.Output == output) calls.push_back(r.Call);
    return calls;
  }
};

// A switch that changed its line, at its instant: "key on", "ptt off".
struct LineEdge {
  std::int64_t AtMs;
  std::string Call;
  friend bool operator==(const LineEdge&, const LineEdge&) = default;
  friend void PrintTo(const LineEdge& e, std::ostream* os) { *os << e.AtMs << " " << e.Call; }
};

// The key and PTT switches of a log that changed a line (an opening's
// switch-off changes none), of one output ("" every output).
inline std::vector<LineEdge> LineEdges(const SwitchLog& log, std::string_view output = "") {
  std::vector<LineEdge> edges;
  bool key = false;
  bool ptt = false;
  for (const SwitchRecord& r : log.Records) {
    const bool isKey = r.Call.starts_with("key");
    if ((!output.empty() && r.Output != output) || !r.Ok || (!isKey && !r.Call.starts_with("ptt"))) continue;
    bool& line = isKey ? key : ptt;
    const bool on = r.Call.ends_with(" on");
    if (line == on) continue;
    line = on;
    edges.push_back({r.AtMs, r.Call});
  }
  return edges;
}

// A port's two lines.
class RecordingOutput final : public hw::IOutput {
 public:
  RecordingOutput(SwitchLog& log, std::string name) : FLog(log), FName(std::move(name)) {}
  bool OpenResult = true;
  bool CloseOk = true;
  std::string Reason = "/dev/ttyS0: no such device; check the device in vorel.ini";
  bool KeyOn = false;
  bool PttOn = false;
  // What CheckHeld answers, ok unless a test says otherwise (a line lost
  // while held). Not recorded: it is asked at every tick.
  std::function<hw::LineResult()> HeldAnswer;

  void Rename(std::string name) { FName = std::move(name); }
  std::string Name() const override { return FName; }
  bool Open() override {
    static_cast<void>(FLog.Note(FName, "open " + FName));
    return OpenResult;
  }
  std::string FailureReason() const override { return Reason; }
  void TakeRunSettings(const settings::KeyerSettings&) noexcept override {}
  hw::LineResult SetKeyLine(bool on) noexcept override { return Line(KeyOn, on, on ? "key on" : "key off"); }
  hw::LineResult SetPttLine(bool on) noexcept override { return Line(PttOn, on, on ? "ptt on" : "ptt off"); }
  hw::LineResult CheckHeld() noexcept override { return HeldAnswer ? HeldAnswer() : hw::LineOk(); }
  hw::LineResult Close() noexcept override {
    hw::LineResult result = FLog.Note(FName, "release");
    return CloseOk ? result : hw::LineFailure(FName, EIO);
  }

 private:
  hw::LineResult Line(bool& state, bool on, const char* call) {
    hw::LineResult result = FLog.Note(FName, call);
    if (result.Ok()) state = on;
    return result;
  }
  SwitchLog& FLog;
  std::string FName;
};

// The tone, as the speaker rules are asked for it.
class RecordingSpeaker final : public hw::ISpeaker {
 public:
  explicit RecordingSpeaker(SwitchLog& log) : FLog(log) {}
  hw::LineResult SpeakerTone(std::uint16_t hz, std::int16_t ms) override {
    return FLog.Note("tone", "tone " + std::to_string(hz) + (ms >= 0 ? " for " + std::to_string(ms) : ""));
  }
  hw::LineResult SpeakerOff() noexcept override { return FLog.Note("tone", "off"); }
  hw::LineResult SpeakerChime() override { return FLog.Note("tone", "chime"); }

 private:
  SwitchLog& FLog;
};

// The device under the speaker rules: "divisor 1491", "off", after a prefix
// where the log is shared with other devices. A chime's thread calls it too:
// the log is guarded, and a test waits for the calls it expects rather than
// for a time.
class RecordingToneBackend final : public hw::IToneBackend {
 public:
  RecordingToneBackend() : FLog(FOwnLog) {}  // a log of its own
  explicit RecordingToneBackend(std::vector<std::string>& log, std::string prefix = "")
      : FLog(log), FPrefix(std::move(prefix)) {}
  std::string Failing;  // a call that fails ("off"), with EIO

  hw::LineResult SetDivisor(std::uint16_t divisor) noexcept override {
    return Note("divisor " + std::to_string(divisor));
  }
  hw::LineResult Off() noexcept override { return Note("off"); }
  // The log once it has `calls` entries (after 10 s without them: as it is).
  std::vector<std::string> After(std::size_t calls) {
    std::unique_lock<std::mutex> lock(FMutex);
    FCalled.wait_for(lock, std::chrono::seconds(10), [&] { return FLog.size() >= calls; });
    return FLog;
  }

 private:
  hw::LineResult Note(const std::string& call) {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FLog.push_back(FPrefix + call);
    }
    FCalled.notify_all();
    return call == Failing ? hw::LineFailure("/dev/input/event9", EIO) : hw::LineOk();
  }

  std::vector<std::string> FOwnLog;
  std::vector<std::string>& FLog;
  std::string FPrefix;
  std::mutex FMutex;
  std::condition_variable FCalled;
};

// A runtime timer that fires only when a test says so.
class ManualTimer final : public runtime::IRuntimeTimer {
 public:
  void SetHandler(std::function<void()> handler) override { FHandler = std::move(handler); }
  void StartTicks() override { FTicking = true; }
  void StartOnce(std::uint32_t tickMs) override {
    FTicking = false;
    FOnce = true;
    Deadline = tickMs;
  }
  void Stop() override { FTicking = FOnce = false; }
  bool Active() const override { return FTicking || FOnce; }
  bool Ticking() const { return FTicking; }
  void Fire() {
    FOnce = false;
    if (FHandler) FHandler();
  }
  std::uint32_t Deadline = 0;

 private:
  std::function<void()> FHandler;
  bool FTicking = false;
  bool FOnce = false;
};

// Sleeping on a simulated clock moves it; the sleeps are kept in order.
class SimSleeper final : public hw::ISleeper {
 public:
  explicit SimSleeper(engine::SimClock& clock) : FClock(clock) {}
  std::vector<std::uint32_t> Sleeps;

  void SleepMs(std::uint32_t ms) override {
    Sleeps.push_back(ms);
    FClock.Advance(ms);
  }
  std::uint32_t Slept() const {
    std::uint32_t total = 0;
    for (std::uint32_t ms : Sleeps) total += ms;
    return total;
  }

 private:
  engine::SimClock& FClock;
};

// The parts of a runtime as recorders: every port opened is the one recorded
// port (named after the port asked for), the tone records into the same log.
class RecordingFactory final : public runtime::IRuntimeFactory {
 public:
  explicit RecordingFactory(std::int32_t startMs = 12 * 3'600'000) : SimClock(startMs) {
    Log.Clock = [this] { return SimClock.ElapsedMs(); };
  }
  engine::SimClock SimClock;
  SwitchLog Log;
  RecordingOutput Port{Log, "COM1"};
  std::vector<ManualTimer*> Timers;  // in the order the runtime asked for them: ticks, caption, deadline
  FakeClockHealth Health;  // synchronised until a test says otherwise

  hw::IClock& Clock() override { return SimClock; }
  hw::ISleeper& Sleeper() override { return FSleeper; }
  hw::IClockHealth& ClockHealth() override { return Health; }
  std::unique_ptr<hw::IOutput> NewPort(const settings::PortRef& port, const settings::SideConfig&) override;
  ManualTimer& KeyTicks() { return *Timers.at(0); }
  ManualTimer& CaptionTicks() { return *Timers.at(1); }
  ManualTimer& Wake() { return *Timers.at(2); }
  // Outputs a test adds beside the port, handed to the runtime at each opening.
  std::vector<std::function<std::unique_ptr<hw::IOutput>()>> Extra;
  std::vector<std::unique_ptr<hw::IOutput>> NewOutputs(const settings::SideConfig&) override {
    std::vector<std::unique_ptr<hw::IOutput>> outputs;
    for (const auto& make : Extra) outputs.push_back(make());
    return outputs;
  }
  runtime::ToneSource NewTone(const settings::SideConfig&) override {
    return {std::make_unique<RecordingSpeaker>(Log), {}};
  }
  std::unique_ptr<runtime::IRuntimeTimer> NewTimer() override {
    auto timer = std::make_unique<ManualTimer>();
    Timers.push_back(timer.get());
    return timer;
  }

 private:
  SimSleeper FSleeper{SimClock};
};

// The keying thread's loop over a recording factory's timers: whichever comes
// first of the deadline and the next 100 ms mark + guard, until untilMs on
// its clock or until neither is wanted.
inline void RunKeyingLoop(RecordingFactory& machine, std::int64_t untilMs) {
  engine::SimClock& clock = machine.SimClock;
  constexpr std::int64_t Interval = 100;
  constexpr std::int64_t Guard = 2;
  while (clock.ElapsedMs() < untilMs) {
    ManualTimer& wake = machine.Wake();
    const bool ticking = machine.KeyTicks().Ticking();
    if (!ticking && !wake.Active()) return;
    const std::int64_t sinceMark = ((clock.TimeOfDayMs() - Guard) % Interval + Interval) % Interval;
    const std::int64_t tickIn = Interval - sinceMark;
    const std::int64_t wakeIn = std::max<std::int64_t>(0, static_cast<std::int32_t>(wake.Deadline - clock.TickMs()));
    if (wake.Active() && (!ticking || wakeIn <= tickIn)) {
      clock.Advance(wakeIn);
      wake.Fire();
    } else {
      clock.Advance(tickIn);
      machine.KeyTicks().Fire();
    }
  }
}

// The recorders held by a factory that changes a part of them and hands the
// rest on: a base listed before runtime::ForwardingFactory, so they exist
// when it is given them.
struct RecordersInside {
  RecordingFactory Inner;
};

// A port handed out by the factory: the recorded port under the asked name.
class RecordedPort final : public hw::IOutput {
 public:
  RecordedPort(RecordingOutput& port, std::string name) : FPort(port), FName(std::move(name)) {}
  std::string Name() const override { return FName; }
  bool Open() override {
    FPort.Rename(FName);
    return FPort.Open();
  }
  std::string FailureReason() const override { return FPort.FailureReason(); }
  void TakeRunSettings(const settings::KeyerSettings& s) noexcept override { FPort.TakeRunSettings(s); }
  hw::LineResult SetKeyLine(bool on) noexcept override { return FPort.SetKeyLine(on); }
  hw::LineResult SetPttLine(bool on) noexcept override { return FPort.SetPttLine(on); }
  hw::LineResult CheckHeld() noexcept override { return FPort.CheckHeld(); }
  hw::LineResult Close() noexcept override { return FPort.Close(); }

 private:
  RecordingOutput& FPort;
  std::string FName;
};

inline std::unique_ptr<hw::IOutput> RecordingFactory::NewPort(const settings::PortRef& port,
                                                              const settings::SideConfig&) {
  return std::make_unique<RecordedPort>(Port, port.Name());
}

// What a window would be told by a runtime, as lines of text: "COM1 lost at
// 12:00:01: Input/output error, waiting", "back", "ended", "failed DEVICE: ERROR".
class RecordingView : public runtime::IRuntimeEvents {
 public:
  std::vector<std::string> Told;
  std::vector<hw::LineResult> Lost;  // the failures behind each lost line

  void CaptionChanged(std::string_view) override {}
  void TextChanged(engine::EngineText, std::string_view) override {}
  void TextShown(engine::EngineText, bool) override {}
  void EditAllowed(bool) override {}
  void TransmissionEnded() override { Told.push_back("ended"); }
  void QsoLineEnded() override {}
  void StartTimeCleared() override {}
  void OutputFailed(const hw::LineResult& f) override { Told.push_back("failed " + f.Device + ": " + f.Error); }
  void LinesLost(const hw::LineResult& failure, std::string_view message, bool waits) override {
    Lost.push_back(failure);
    Told.push_back(std::string(message) + (waits ? ", waiting" : ""));
  }
  void LinesBack() override { Told.push_back("back"); }
  void KeyingInterrupted(std::string_view message) override { Told.push_back(std::string(message)); }
  void CaptionClockTick() override {}
};

}  // namespace vorel::testing

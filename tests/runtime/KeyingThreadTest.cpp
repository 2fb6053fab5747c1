// The transmitter runtime on a keying thread of its own: the ticks and
// deadlines of its timerfds, Cancel while an identification is keyed, and
// what the engine tells arriving on the showing thread, in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "hw/SystemClock.h"
#include "hw/TickArming.h"
#include "runtime/ForwardingFactory.h"
#include "runtime/KeyingThread.h"
#include "runtime/TransmitterRuntime.h"
#include "settings/SideConfig.h"
#include "support/Recorders.h"
#include "support/Sanitizers.h"

namespace vorel::testing {
namespace {

using namespace std::chrono_literals;

std::int64_t RealtimeNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Every event a window is told, as text, and whether each came on the thread
// that made the runtime.
class LabelView final : public runtime::IRuntimeEvents {
 public:
  std::vector<std::string> Told;
  bool AllOnShowingThread = true;

  void CaptionChanged(std::string_view caption) override { Note("caption " + std::string(caption)); }
  void TextChanged(engine::EngineText text, std::string_view value) override {
    Note("text " + std::to_string(static_cast<int>(text)) + " " + std::string(value));
  }
  void TextShown(engine::EngineText text, bool shown) override {
    Note("shown " + std::to_string(static_cast<int>(text)) + (shown ? " on" : " off"));
  }
  void EditAllowed(bool allowed) override { Note(allowed ? "edit on" : "edit off"); }
  void TransmissionEnded() override { Note("ended"); }
  void QsoLineEnded() override { Note("qso ended"); }
  void StartTimeCleared() override { Note("start time cleared"); }
  void OutputFailed(const hw::LineResult& f) override { Note("failed " + f.Error); }
  void LinesLost(const hw::LineResult&, std::string_view message, bool) override { Note(std::string(message)); }
  void LinesBack() override { Note("back"); }
  void KeyingInterrupted(std::string_view message) override { Note(std::string(message)); }
  void CaptionClockTick() override { Note("clock"); }

 private:
  void Note(std::string what) {
    if (std::this_thread::get_id() != FShowing) AllOnShowingThread = false;
    Told.push_back(std::move(what));
  }
  std::thread::id FShowing = std::this_thread::get_id();
};

// The recorders with the runtime on a keying thread: the same hand-driven
// timers, fired on the keying thread through Call.
class ThreadedFactory final : public RecordersInside, public runtime::ForwardingFactory {
 public:
  ThreadedFactory() : ForwardingFactory(Inner) {}
  runtime::KeyingThread* Thread = nullptr;

  std::unique_ptr<runtime::IKeyingExecutor> NewExecutor() override {
    auto thread = std::make_unique<runtime::KeyingThread>([this] { return Inner.NewTimer(); });
    Thread = thread.get();
    return thread;
  }
};

settings::KeyerSettings IdentifiedText() {
  settings::KeyerSettings s;
  s.SetText(1, "EE");
  s.DotLengthMs = 1000;
  s.StartId.Enabled = true;
  s.StartId.Text = "TEST";
  s.StartId.Wpm = 12;  // keyed on deadlines
  s.SidetoneHz = 800;
  return s;
}

// One step of a hand-driven runtime: the pending deadline if there is one,
// else the next tick 100 ms on; false when no timer runs.
bool Step(RecordingFactory& m) {
  if (m.Wake().Active()) {
    m.SimClock.Advance(static_cast<std::int32_t>(m.Wake().Deadline - m.SimClock.TickMs()));
    m.Wake().Fire();
    return true;
  }
  if (!m.KeyTicks().Ticking()) return false;
  m.SimClock.Advance(100);
  m.KeyTicks().Fire();
  return true;
}

// COM1 opened and the text started now, the view listening.
void StartNow(runtime::TransmitterRuntime& runtime, LabelView& view, const settings::KeyerSettings& s) {
  runtime.SetEvents(&view);
  EXPECT_TRUE(runtime.OpenPort(settings::PortRef::Of(1)));
  runtime.Activate(s);
  runtime.SetupTransmit();
}

TEST(KeyingThread, TheLabelsOfARunArriveOnTheShowingThreadInOrder) {
  const settings::KeyerSettings s = IdentifiedText();
  settings::SideConfig side;

  // The same run on the caller's thread, as the tests drive it elsewhere.
  std::vector<std::string> expected;
  {
    RecordingFactory machine;
    settings::RunState run;
    run.StartNow = true;
    runtime::TransmitterRuntime runtime(machine, run, side);
    LabelView view;
    StartNow(runtime, view, s);
    for (int i = 0; i < 2000 && Step(machine); ++i) {
    }
    runtime.SetEvents(nullptr);
    expected = view.Told;
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected.back(), "ended");

  ThreadedFactory machine;
  settings::RunState run;
  run.StartNow = true;
  runtime::TransmitterRuntime runtime(machine, run, side);
  LabelView view;
  StartNow(runtime, view, s);
  const std::size_t toldBySetup = view.Told.size();
  EXPECT_GT(toldBySetup, 0u) << "a command's events come before it returns";
  bool running = true;
  machine.Thread->Call([&] { running = Step(machine.Inner); });
  EXPECT_EQ(view.Told.size(), toldBySetup) << "a tick's events wait for the showing thread's event loop";
  for (int i = 0; i < 2000 && running; ++i) {
    machine.Thread->Call([&] { running = Step(machine.Inner); });
    if (i % 50 == 0) QCoreApplication::processEvents();  // a GUI that looks in now and then
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(view.AllOnShowingThread);
  EXPECT_EQ(view.Told, expected);
  runtime.SetEvents(nullptr);
}

// The caption clock of a delayed start is the window's own: its timer is the
// showing thread's, started and stopped in order with what the engine tells,
// and its ticks reach the view there without going through the keying thread.
TEST(KeyingThread, TheCaptionClockTicksOnTheShowingThread) {
  ThreadedFactory machine;
  settings::RunState run;
  run.StartNow = false;
  settings::SideConfig side;
  runtime::TransmitterRuntime runtime(machine, run, side);
  LabelView view;
  settings::KeyerSettings s = IdentifiedText();
  s.StartId.Enabled = false;
  s.StartTime = "120002";  // two seconds after the recorders' clock starts
  StartNow(runtime, view, s);
  ManualTimer& caption = machine.Inner.CaptionTicks();
  EXPECT_TRUE(runtime.CaptionClockActive()) << "the wait for the start time shows the clock";
  EXPECT_TRUE(caption.Ticking());
  view.Told.clear();
  caption.Fire();  // on this thread
  EXPECT_EQ(view.Told, std::vector<std::string>{"clock"}) << "at once, not through the keying thread";
  bool running = true;
  for (int i = 0; i < 40 && running && runtime.CaptionClockActive(); ++i) {
    machine.Thread->Call([&] { running = Step(machine.Inner); });
  }
  EXPECT_FALSE(runtime.CaptionClockActive()) << "the start stops it";
  EXPECT_FALSE(caption.Ticking());
  EXPECT_TRUE(view.AllOnShowingThread);
  runtime.StopTimers();
  runtime.SetEvents(nullptr);
}

// The runtime on this machine's clock and timerfds, with recording outputs.
class SystemClockFactory final : public RecordersInside, public runtime::ForwardingFactory {
 public:
  SystemClockFactory() : ForwardingFactory(Inner) {}
  hw::IClock& Clock() override { return FClock; }
  hw::ISleeper& Sleeper() override { return FClock; }
  std::unique_ptr<runtime::IKeyingExecutor> NewExecutor() override {
    return std::make_unique<runtime::KeyingThread>(
        [this](std::uint32_t tickMs) { return FClock.MonotonicNsOfTick(tickMs); });
  }

 private:
  hw::SystemClock FClock;
};

TEST(KeyingThread, CancelDuringAnIdentificationReachesTheKeyingThreadWithinOneElement) {
  SystemClockFactory machine;
  std::mutex mutex;
  std::condition_variable keyed;
  int keyOns = 0;
  machine.Inner.Log.During = [&](std::string_view output, std::string_view call) {
    if (output != "COM1" || call != "key on") return;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      ++keyOns;
    }
    keyed.notify_all();
  };
  settings::RunState run;
  run.StartNow = true;
  settings::SideConfig side;
  runtime::TransmitterRuntime runtime(machine, run, side);
  ASSERT_TRUE(runtime.OpenPort(settings::PortRef::Of(1)));
  settings::KeyerSettings s = IdentifiedText();
  s.StartId.Text = "TEST TEST TEST";
  s.StartId.Wpm = 9;  // 133 ms dots, 400 ms dashes
  runtime.Activate(s);
  runtime.SetupTransmit();
  {
    // The identification's T, then into its E.
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(keyed.wait_for(lock, 5s, [&] { return keyOns >= 2; })) << "the identification never began";
  }
  std::this_thread::sleep_for(50ms);
  const auto before = std::chrono::steady_clock::now();
  runtime.Cancel();
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_LT(took, 133ms) << "within a dot of the identification";
  EXPECT_FALSE(machine.Inner.Port.KeyOn);
  EXPECT_FALSE(machine.Inner.Port.PttOn);
  std::this_thread::sleep_for(500ms);  // the rest of the identification's deadlines
  runtime.StopTimers();                // and everything it did is seen here
  EXPECT_EQ(keyOns, 2) << "nothing keyed after Cancel";
  EXPECT_FALSE(machine.Inner.Port.KeyOn);
}

// The timerfd timers themselves: ticks just after each mark + guard of the
// wall clock, never before it; a deadline never before the counter reaches it.
TEST(KeyingThread, TicksComeAfterEachMarkAndDeadlinesWhenTheCounterReachesThem) {
  hw::SystemClock clock;
  runtime::KeyingThread thread([&clock](std::uint32_t tickMs) { return clock.MonotonicNsOfTick(tickMs); });
  std::unique_ptr<runtime::IRuntimeTimer> timer = thread.NewTimer();
  std::mutex mutex;
  std::condition_variable fired;
  std::vector<std::int64_t> ticks;
  timer->SetHandler([&] {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      ticks.push_back(RealtimeNs());
    }
    fired.notify_all();
  });
  thread.Call([&] { timer->StartTicks(); });
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(fired.wait_for(lock, 3s, [&] { return ticks.size() >= 5; }));
  }
  thread.Call([&] { timer->Stop(); });
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const std::int64_t phase = ticks[i] % hw::TickIntervalNs;
    EXPECT_GE(phase, hw::TickGuardNs) << "tick " << i << " before its mark + guard";
    if (i > 0) {
      EXPECT_GT(ticks[i] / hw::TickIntervalNs, ticks[i - 1] / hw::TickIntervalNs) << "one tick a mark";
    }
  }

  std::uint32_t deadline = 0;
  std::uint32_t reached = 0;
  bool done = false;
  timer->SetHandler([&] {
    reached = clock.TickMs();
    {
      const std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    fired.notify_all();
  });
  thread.Call([&] {
    deadline = clock.TickMs() + 37;
    timer->StartOnce(deadline);
  });
  std::unique_lock<std::mutex> lock(mutex);
  ASSERT_TRUE(fired.wait_for(lock, 3s, [&] { return done; }));
  EXPECT_GE(static_cast<std::int32_t>(reached - deadline), 0);
  lock.unlock();
  timer.reset();
}

// A runtime on a keying thread of its own with hand-driven timers, keying
// a text started now, stepped on the keying thread until the key is on.
struct ThreadedRun {
  explicit ThreadedRun(const settings::KeyerSettings& s) {
    run.StartNow = true;
    StartNow(runtime, view, s);
    for (int tick = 0; tick < 30 && !runtime.KeyLineOn(); ++tick) StepOnKeyingThread();
  }
  ~ThreadedRun() { runtime.SetEvents(nullptr); }
  void StepOnKeyingThread() {
    machine.Thread->Call([this] { static_cast<void>(Step(machine.Inner)); });
  }

  ThreadedFactory machine;
  settings::RunState run;
  settings::SideConfig side;
  LabelView view;
  runtime::TransmitterRuntime runtime{machine, run, side};
};

settings::KeyerSettings Dots(const char* text, std::int32_t dotMs) {
  settings::KeyerSettings s;
  s.SetText(1, text);
  s.DotLengthMs = dotMs;
  return s;
}

// The loop's wait fails while a long dot is keyed: everything goes off, the
// view hears of it, and a later command fails instead of waiting forever.
TEST(KeyingThread, ALoopThatCannotGoOnSwitchesOffAndFailsItsCallers) {
  ThreadedRun r(Dots("E", 60'000));
  auto& [machine, run, side, view, runtime] = r;
  ASSERT_TRUE(runtime.KeyLineOn());
  machine.Thread->BreakNextWait(EBADF);
  for (int pass = 0; pass < 1000 && (view.Told.empty() || view.Told.back() != "ended"); ++pass) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_GE(view.Told.size(), 2u);
  EXPECT_THAT(view.Told[view.Told.size() - 2], ::testing::HasSubstr("epoll_wait failed: Bad file descriptor"));
  EXPECT_FALSE(runtime.KeyLineOn());
  EXPECT_FALSE(runtime.PttLineOn());
  EXPECT_THROW(runtime.Cancel(), runtime::KeyingStopped) << "no command waits for a loop that ended";
}

// A timer the kernel refuses (no descriptor left) is an error its caller
// gets, with the call and the reason; the loop goes on.
TEST(KeyingThread, ATimerTheKernelRefusesIsAnErrorTheCallerGets) {
  if (testing_support::UnderSanitizer) GTEST_SKIP() << "a sanitizer needs descriptors of its own";
  hw::SystemClock clock;
  runtime::KeyingThread thread([&clock](std::uint32_t tickMs) { return clock.MonotonicNsOfTick(tickMs); });
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  const int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit none = before;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);  // the next descriptor is refused
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  std::string what;
  try {
    static_cast<void>(thread.NewTimer());
  } catch (const runtime::KeyingStopped& e) {
    what = e.what();
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_THAT(what, ::testing::HasSubstr("timerfd_create failed: Too many open files"));
  EXPECT_NE(thread.NewTimer(), nullptr) << "the loop goes on";
}

// SIGINT between one tick's switch and the next: the guard holds everything
// off, and the ticks that still come before the stop key nothing.
TEST(KeyingThread, NoLineComesOnAfterTheGuardSwitchedOff) {
  ThreadedRun r(Dots("EEEEEEEEEE", 200));
  auto& [machine, run, side, view, runtime] = r;
  bool signalled = false;
  ASSERT_TRUE(runtime.WatchSignals([&](int) { signalled = true; }));
  ASSERT_TRUE(runtime.KeyLineOn());
  ::raise(SIGINT);
  for (int pass = 0; pass < 1000 && !signalled; ++pass) QCoreApplication::processEvents();
  ASSERT_TRUE(signalled);
  // The ticks go on (the owner has not stopped the engine yet): a dot each 400 ms.
  std::size_t before = 0;
  // Named in the captures: clang 14 captures no structured binding.
  machine.Thread->Call([&, &machine = machine] { before = machine.Inner.Log.Records.size(); });
  for (int tick = 0; tick < 20; ++tick) r.StepOnKeyingThread();
  machine.Thread->Call([&, &machine = machine] {
    EXPECT_FALSE(machine.Inner.Port.KeyOn);
    EXPECT_FALSE(machine.Inner.Port.PttOn);
    for (std::size_t i = before; i < machine.Inner.Log.Records.size(); ++i) {
      EXPECT_THAT(machine.Inner.Log.Records[i].Call, ::testing::Not(::testing::EndsWith(" on")));
    }
  });
  runtime.Stop();
}

}  // namespace
}  // namespace vorel::testing

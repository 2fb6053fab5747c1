#include "runtime/KeyingThread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "hw/TickArming.h"
#include "hw/TimerFd.h"

namespace vorel::runtime {

namespace {

// A runtime timer on the keying thread's loop: ticks from a CLOCK_REALTIME
// timerfd armed at each next mark + guard, a deadline from a CLOCK_MONOTONIC
// one armed at the instant the tick counter reaches it. Used on the keying
// thread only (its creation and destruction register with the loop there).
class LoopTimer final : public IRuntimeTimer {
 public:
  LoopTimer(KeyingThread& loop, std::function<std::int64_t(std::uint32_t)> monotonicNsOfTick)
      : FLoop(loop), FMonotonicNsOfTick(std::move(monotonicNsOfTick)) {
    FTickWatch = {FTicks.Fd(), [this] { TickWoke(); }};
    FOnceWatch = {FOnce.Fd(), [this] { OnceWoke(); }};
    FLoop.Add(FTickWatch);
    FLoop.Add(FOnceWatch);
  }
  ~LoopTimer() override {
    FLoop.Remove(FTickWatch);
    FLoop.Remove(FOnceWatch);
  }

  void SetHandler(std::function<void()> handler) override { FHandler = std::move(handler); }
  void StartTicks() override {
    StopAll();
    FTicking = true;
    ArmTick();
  }
  void StartOnce(std::uint32_t tickMs) override {
    StopAll();
    FOnceArmed = FOnce.ArmAt(FMonotonicNsOfTick(tickMs));
    // A deadline the kernel would not take is due now rather than never.
    if (!FOnceArmed) FOnceArmed = FOnce.ArmAt(1);
  }
  void Stop() override { StopAll(); }
  bool Active() const override { return FTicking || FOnceArmed; }

 private:
  void StopAll() {
    ++FGeneration;
    FTicking = false;
    FOnceArmed = false;
    FTicks.Disarm();
    FOnce.Disarm();
  }
  void ArmTick() {
    // Refused only with a clock step in flight: read it away and arm again.
    // Should that fail too, the ticks stop and the watchdog switches off.
    if (FTicks.ArmAt(hw::NextTickNs(FTicks.NowNs()))) return;
    static_cast<void>(FTicks.Read());  // the step is what the next tick finds out
    FTicking = FTicks.ArmAt(hw::NextTickNs(FTicks.NowNs()));
  }
  void TickWoke() {
    // A step of the clock wakes the timer at once: the tick runs now, and the
    // engine finds the step on the clock it reads.
    if (FTicks.Read() == hw::TimerFd::Wake::Nothing || !FTicking) return;
    const std::uint64_t generation = FGeneration;
    if (FHandler) FHandler();
    // After the handler, so a tick missed while it ran is skipped, not made up;
    // unless the handler stopped or restarted the timer itself.
    if (FTicking && generation == FGeneration) ArmTick();
  }
  void OnceWoke() {
    if (FOnce.Read() != hw::TimerFd::Wake::Expired || !FOnceArmed) return;
    FOnceArmed = false;
    if (FHandler) FHandler();
  }

  KeyingThread& FLoop;
  std::function<std::int64_t(std::uint32_t)> FMonotonicNsOfTick;
  hw::TimerFd FTicks{CLOCK_REALTIME};
  hw::TimerFd FOnce{CLOCK_MONOTONIC};
  KeyingThread::Watch FTickWatch;
  KeyingThread::Watch FOnceWatch;
  std::function<void()> FHandler;
  bool FTicking = false;
  bool FOnceArmed = false;
  std::uint64_t FGeneration = 0;
};

// The keying thread takes no asynchronous signal: Ctrl-C and SIGTERM go to
// the showing thread, whose guard switches off and ends the program.
void BlockAsynchronousSignals() {
  sigset_t set;
  sigfillset(&set);
  for (const int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) sigdelset(&set, synchronous);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

std::string AskForRealTimePriority(int priority) {
  sched_param param{};
  param.sched_priority = priority;
  const int error = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param);
  const std::string wanted = "SCHED_FIFO " + std::to_string(priority);
  if (error == 0) return "real-time priority (" + wanted + ")";
  rlimit limit{};
  std::string allowed;
  if (::getrlimit(RLIMIT_RTPRIO, &limit) == 0) {
    allowed = ", RLIMIT_RTPRIO " + (limit.rlim_cur == RLIM_INFINITY ? std::string("unlimited")
                                                                     : std::to_string(limit.rlim_cur));
  }
  return "normal priority (SCHED_OTHER): " + wanted + " refused (" + std::strerror(error) + allowed + ")";
}

std::string ProbeRealTimePriority() {
  std::string answer;
  std::thread asking([&answer] { answer = AskForRealTimePriority(KeyingThread::RealTimePriority); });
  asking.join();
  return answer;
}

KeyingThread::KeyingThread(std::function<std::int64_t(std::uint32_t)> monotonicNsOfTick)
    : FMonotonicNsOfTick(std::move(monotonicNsOfTick)) {
  Start();
}

KeyingThread::KeyingThread(std::function<std::unique_ptr<IRuntimeTimer>()> newTimer)
    : FNewTimer(std::move(newTimer)) {
  Start();
}

void KeyingThread::Start() {
  FShowing = std::make_unique<QObject>();
  FEpoll = hw::UniqueFd(::epoll_create1(EPOLL_CLOEXEC));
  FWake = hw::UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  FWakeWatch = {FWake.Get(), [this] { RunJobs(); }};
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = &FWakeWatch;
  ::epoll_ctl(FEpoll.Get(), EPOLL_CTL_ADD, FWake.Get(), &event);
  bool started = false;
  FThread = std::thread([this, &started] {
    BlockAsynchronousSignals();
    ::pthread_setname_np(::pthread_self(), "vorel-keying");
    const std::string policy = AskForRealTimePriority(RealTimePriority);
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FPolicy = policy;
      started = true;
    }
    FDone.notify_all();
    Loop();
  });
  std::unique_lock<std::mutex> lock(FMutex);
  FDone.wait(lock, [&started] { return started; });
}

KeyingThread::~KeyingThread() {
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FStop = true;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(FWake.Get(), &one, sizeof one);
  FThread.join();
  FShowing.reset();  // what was still on its way to the showing thread is dropped with it
}

void KeyingThread::Loop() {
  std::array<epoll_event, 8> events{};
  for (;;) {
    const int ready = ::epoll_wait(FEpoll.Get(), events.data(), static_cast<int>(events.size()), -1);
    if (ready < 0 && errno != EINTR) return;
    // The timers first, the jobs last: a job may remove a timer whose
    // readiness is still in this batch.
    bool jobs = false;
    for (int i = 0; i < ready; ++i) {
      auto* watch = static_cast<Watch*>(events[static_cast<std::size_t>(i)].data.ptr);
      if (watch == &FWakeWatch) jobs = true;
      else watch->Readable();
    }
    if (jobs) RunJobs();
    const std::lock_guard<std::mutex> lock(FMutex);
    if (FStop && FJobs.empty()) return;
  }
}

void KeyingThread::RunJobs() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t read = ::read(FWake.Get(), &count, sizeof count);
  for (;;) {
    Job* job = nullptr;
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      if (FJobs.empty()) return;
      job = FJobs.front();
      FJobs.pop_front();
    }
    std::exception_ptr failure;
    try {
      (*job->Work)();
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      job->Failure = failure;
      job->Done = true;
    }
    FDone.notify_all();
  }
}

void KeyingThread::Call(const std::function<void()>& work) {
  if (OnKeyingThread()) {
    work();
    return;
  }
  Job job{&work, false, nullptr};
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FJobs.push_back(&job);
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(FWake.Get(), &one, sizeof one);
  std::unique_lock<std::mutex> lock(FMutex);
  FDone.wait(lock, [&job] { return job.Done; });
  if (job.Failure) std::rethrow_exception(job.Failure);
}

void KeyingThread::ToShowingThread(std::function<void()> work) {
  QMetaObject::invokeMethod(FShowing.get(), std::move(work), Qt::QueuedConnection);
}

std::unique_ptr<IRuntimeTimer> KeyingThread::NewTimer() {
  std::unique_ptr<IRuntimeTimer> timer;
  Call([&] { timer = FNewTimer ? FNewTimer() : std::make_unique<LoopTimer>(*this, FMonotonicNsOfTick); });
  return timer;
}

void KeyingThread::Add(Watch& watch) {
  Call([&] {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = &watch;
    ::epoll_ctl(FEpoll.Get(), EPOLL_CTL_ADD, watch.Fd, &event);
  });
}

void KeyingThread::Remove(Watch& watch) {
  Call([&] { ::epoll_ctl(FEpoll.Get(), EPOLL_CTL_DEL, watch.Fd, nullptr); });
}

}  // namespace vorel::runtime

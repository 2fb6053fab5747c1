/*
 * One thread sleeps in epoll_wait on an eventfd and the registered watches, and runs timer
 * handlers and queued jobs in turn. Call puts a job from its own stack into FJobs, writes the
 * eventfd and blocks on FDone until the loop has marked it done; exceptions travel back the same
 * way. FMutex guards the queue, the job results and the stop flag. When waiting fails, Break fails
 * the queued jobs and FBroken turns later calls away.
 */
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

#include "runtime/LoopTimer.h"

namespace vorel::runtime {

namespace {

// Reads errno, so it has to run before another system call can overwrite it.
std::string SystemFailure(const char* call) { return std::string("the keying loop's ") + call + " failed: " + std::strerror(errno); }

// The keying thread takes no asynchronous signal: Ctrl-C and SIGTERM go to
// the showing thread, whose guard switches off and ends the program.
void BlockAsynchronousSignals() {
  sigset_t set;
  sigfillset(&set);
  // These signals come from the thread's own faults; on Linux a blocked one kills the process
  // without running its handler, so they stay open.
  for (const int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) sigdelset(&set, synchronous);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

std::string AskForRealTimePriority(int priority) {
  sched_param param{};
  param.sched_priority = priority;
  // The pthread call returns its error number instead of setting errno, hence strerror(error)
  // below.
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
  // The answer is written by reference from the other thread; the join makes it complete before it
  // is returned.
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

// Each early return leaves FBroken set and no thread running: Call from another thread then throws
// KeyingStopped, and the destructor skips the join.
void KeyingThread::Start() {
  FShowing = std::make_unique<QObject>();
  FEpoll = hw::UniqueFd(::epoll_create1(EPOLL_CLOEXEC));
  if (!FEpoll) {
    FBroken = SystemFailure("epoll_create1");
    return;
  }
  FWake = hw::UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!FWake) {
    FBroken = SystemFailure("eventfd");
    return;
  }
  FWakeWatch = {FWake.Get(), [this] { RunJobs(); }};
  epoll_event event{};
  event.events = EPOLLIN;
  // The loop gets this pointer back with the event, so a Watch must keep its address for as long
  // as it is registered.
  event.data.ptr = &FWakeWatch;
  if (::epoll_ctl(FEpoll.Get(), EPOLL_CTL_ADD, FWake.Get(), &event) != 0) {
    FBroken = SystemFailure("epoll_ctl");
    return;
  }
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
  // The wait keeps the local flag alive until the thread has set it, and has FPolicy written
  // before the constructor returns, so SchedulingPolicy can read it without the lock.
  FDone.wait(lock, [&started] { return started; });
}

KeyingThread::~KeyingThread() {
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FStop = true;
  }
  WakeLoop();
  if (FThread.joinable()) FThread.join();
  FShowing.reset();  // what was still on its way to the showing thread is dropped with it
}

void KeyingThread::WakeLoop() noexcept {
  const std::uint64_t one = 1;
  // Fails only when the count would overflow: the loop is woken already then.
  [[maybe_unused]] const ssize_t written = ::write(FWake.Get(), &one, sizeof one);
}

void KeyingThread::BreakNextWait(int error) {
  // Stored before the wake, so the loop finds the error when its wait returns.
  FWaitFailure.store(error);
  WakeLoop();
}

void KeyingThread::Loop() {
  std::array<epoll_event, 8> events{};
  for (;;) {
    int ready = ::epoll_wait(FEpoll.Get(), events.data(), static_cast<int>(events.size()), -1);
    if (const int injected = FWaitFailure.exchange(0); injected != 0) {
      ready = -1;
      errno = injected;
    }
    // An interrupted wait is no failure: ready is -1, the loop over events runs zero times and the
    // next wait follows.
    if (ready < 0 && errno != EINTR) {
      Break(SystemFailure("epoll_wait"));
      return;
    }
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
    // Stopping waits for an empty queue, so jobs handed over before the destructor still run.
    if (FStop && FJobs.empty()) return;
  }
}

void KeyingThread::Break(const std::string& reason) {
  std::deque<Job*> waiting;
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    // Set under the same lock that empties the queue: a Call either has its job in the swapped
    // list and sees it fail, or finds FBroken and throws. None can queue a job that nobody would
    // run.
    FBroken = reason;
    waiting.swap(FJobs);
    for (Job* job : waiting) {
      job->Failure = std::make_exception_ptr(KeyingStopped(reason));
      job->Done = true;
    }
    if (FOnStopped) ToShowingThread([onStopped = FOnStopped, reason] { onStopped(reason); });
  }
  FDone.notify_all();
}

void KeyingThread::WhenStopped(std::function<void(const std::string& reason)> onStopped) {
  const std::lock_guard<std::mutex> lock(FMutex);
  FOnStopped = std::move(onStopped);
}

void KeyingThread::RunJobs() {
  std::uint64_t count = 0;
  // One read resets the count, so three writes may cost a single wake. It comes before the queue
  // is emptied: a job added later makes the eventfd readable again and is not missed.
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
      // Kept for the caller, where Call rethrows it; the loop itself goes on with the next job.
      failure = std::current_exception();
    }
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      job->Failure = failure;
      // Once Done is set and the lock released, the caller may return and its Job vanish from the
      // stack, so the pointer is not used after this block.
      job->Done = true;
    }
    FDone.notify_all();
  }
}

void KeyingThread::Call(const std::function<void()>& work) {
  // A call from the keying thread itself runs at once; queued, it would wait for a loop that is
  // busy waiting for it.
  if (OnKeyingThread()) {
    work();
    return;
  }
  Job job{&work, false, nullptr};
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    if (!FBroken.empty()) throw KeyingStopped(FBroken);
    FJobs.push_back(&job);
  }
  WakeLoop();
  std::unique_lock<std::mutex> lock(FMutex);
  FDone.wait(lock, [&job] { return job.Done; });
  if (job.Failure) std::rethrow_exception(job.Failure);
}

void KeyingThread::ToShowingThread(std::function<void()> work) {
  // Queued delivery returns without waiting for the work, which runs later in the event loop of
  // the thread FShowing lives on.
  QMetaObject::invokeMethod(FShowing.get(), std::move(work), Qt::QueuedConnection);
}

std::unique_ptr<IRuntimeTimer> KeyingThread::NewTimer() {
  std::unique_ptr<IRuntimeTimer> timer;
  // LoopTimer's constructor registers its watches through Add, whose nested Call runs directly
  // because this is already the keying thread.
  Call([&] { timer = FNewTimer ? FNewTimer() : std::make_unique<LoopTimer>(*this, FMonotonicNsOfTick); });
  return timer;
}

void KeyingThread::Add(Watch& watch) {
  Call([&] {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = &watch;
    // Thrown inside the job, so it reaches the thread that called Add.
    if (::epoll_ctl(FEpoll.Get(), EPOLL_CTL_ADD, watch.Fd, &event) != 0) throw KeyingStopped(SystemFailure("epoll_ctl"));
  });
}

void KeyingThread::Remove(Watch& watch) noexcept {
  // Gone with the loop when it broke; a descriptor it never took is no error to tell.
  try {
    Call([&] { static_cast<void>(::epoll_ctl(FEpoll.Get(), EPOLL_CTL_DEL, watch.Fd, nullptr)); });
  } catch (const KeyingStopped&) {
  }
}

}  // namespace vorel::runtime

#include "runtime/BoundedOpen.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace vorel::runtime {
namespace {

// What the opening thread and the waiting one share; the last of the two to
// let go of it frees it.
struct Opening {
  std::mutex Mutex;
  std::condition_variable Done;
  std::unique_ptr<hw::IOutput> Output;  // guarded by Mutex once the thread runs
  bool Finished = false;
  bool Opened = false;
  bool Abandoned = false;  // the waiter gave up: the thread closes what it opened
};

void RunOpening(const std::shared_ptr<Opening>& opening, hw::IOutput& output) {
  const bool opened = output.Open();
  std::unique_lock lock(opening->Mutex);
  opening->Finished = true;
  opening->Opened = opened;
  if (!opening->Abandoned) {
    opening->Done.notify_one();
    return;
  }
  std::unique_ptr<hw::IOutput> late = std::move(opening->Output);
  lock.unlock();
  if (opened) static_cast<void>(late->Close());  // nobody is left to hear how it went
}

}  // namespace

BoundedOpening OpenWithin(std::unique_ptr<hw::IOutput>& output, std::chrono::milliseconds bound) {
  auto opening = std::make_shared<Opening>();
  hw::IOutput& device = *output;
  const std::string name = device.Name();
  opening->Output = std::move(output);
  try {
    std::thread([opening, &device] { RunOpening(opening, device); }).detach();
  } catch (const std::system_error& e) {
    output = std::move(opening->Output);
    return {false, name + ": cannot open it: no thread to open it on (" + e.what() + ")"};
  }

  std::unique_lock lock(opening->Mutex);
  if (opening->Done.wait_for(lock, bound, [&] { return opening->Finished; })) {
    output = std::move(opening->Output);
    if (opening->Opened) return {true, {}};
    return {false, output->FailureReason()};
  }
  opening->Abandoned = true;
  const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(bound).count();
  return {false, name + ": no answer within " + std::to_string(static_cast<int>(seconds + 0.5)) +
                     " s while opening; is the device, or the program behind it (a sound server, rigctld), running?"};
}

}  // namespace vorel::runtime

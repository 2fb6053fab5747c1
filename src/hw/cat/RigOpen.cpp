/*
 * Puts a time limit on opening a rig by running the opening on a detached thread while the caller
 * waits on a condition variable. Both threads share one attempt record, and its mutex settles who
 * owns the rig: a helper that finishes in time hands it to the caller, while one that finishes
 * after the caller gave up closes it itself. Opening also runs under a fixed numeric locale.
 */
#include "hw/cat/RigOpen.h"

#include <clocale>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "hw/cat/HamlibMessages.h"

namespace vorel::hw::cat {

namespace {

// One opening on its helper, and whether its caller still waits for it.
struct OpenAttempt {
  std::mutex Mutex;
  std::condition_variable Done;
  bool Finished = false;
  bool Abandoned = false;
  RIG* Rig = nullptr;
  std::string Reason;
};

}  // namespace

RIG* OpenWithin(std::chrono::milliseconds bound, const std::string& device,
                std::function<RIG*(std::string& reason)> open, std::string& reason, bool& late) {
  late = false;
  // Shared ownership, because the detached helper can outlive this call and still needs the mutex.
  auto attempt = std::make_shared<OpenAttempt>();
  std::thread helper;
  try {
    helper = std::thread([attempt, open = std::move(open)] {
      // Waiting for this lock counts against the caller's bound, so an earlier opening that still
      // hangs can make this one late too.
      const std::lock_guard<std::mutex> hamlib(HamlibCalls());
      std::string why;
      RIG* rig = open(why);
      const std::lock_guard<std::mutex> lock(attempt->Mutex);
      if (attempt->Abandoned) {
        if (rig != nullptr) {
          rig_close(rig);
          rig_cleanup(rig);
        }
        return;
      }
      attempt->Rig = rig;
      attempt->Reason = std::move(why);
      attempt->Finished = true;
      attempt->Done.notify_all();
    });
  } catch (const std::system_error& error) {
    reason = device + ": the opening cannot start: " + error.what();
    return nullptr;
  }
  helper.detach();
  std::unique_lock<std::mutex> lock(attempt->Mutex);
  if (!attempt->Done.wait_for(lock, bound, [&] { return attempt->Finished; })) {
    attempt->Abandoned = true;
    late = true;
    return nullptr;
  }
  reason = std::move(attempt->Reason);
  return attempt->Rig;
}

int OpenRig(RIG* rig) {
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because the next setlocale call may invalidate the string.
  const std::string saved = current != nullptr ? current : "C";
  std::setlocale(LC_NUMERIC, "C");
  const int code = rig_open(rig);
  std::setlocale(LC_NUMERIC, saved.c_str());
  return code;
}

}  // namespace vorel::hw::cat

#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "engine/TransmissionState.h"
#include "runtime/IRuntimeEvents.h"

namespace vorel::runtime {

// What the engine tells on the keying thread, on its way to the showing
// thread in order, each piece with the state as it was when told. The queue
// is the only thing the two threads share here, and its mutex guards it.
class EventRelay {
 public:
  struct Message {
    engine::TransmissionState State;
    std::function<void(IRuntimeEvents&)> Event;  // none: the state alone
    std::optional<bool> CaptionClock;            // the caption clock started or stopped
  };

  // Keying thread: one more message.
  void Post(Message message) {
    const std::lock_guard<std::mutex> lock(FMutex);
    FQueue.push_back(std::move(message));
  }
  // Showing thread: every message posted so far, in order, one at a time:
  // a handler that runs a command meanwhile delivers the rest itself.
  void Deliver(const std::function<void(Message&)>& handle) {
    for (;;) {
      Message message;
      {
        const std::lock_guard<std::mutex> lock(FMutex);
        if (FQueue.empty()) return;
        message = std::move(FQueue.front());
        FQueue.pop_front();
      }
      handle(message);
    }
  }

 private:
  std::mutex FMutex;
  std::deque<Message> FQueue;  // guarded by FMutex
};

}  // namespace vorel::runtime

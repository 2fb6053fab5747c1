/*
 * Switches and checks a rig's PTT on a dedicated thread, so that callers only leave requests
 * behind. A request raises FAsked under FMutex and wakes Run, which copies the shared state, talks
 * to the rig with FMutex released, then stores the outcome and advances FHandled. Waiting callers
 * compare the two counters. Stop places a last request for PTT off and joins the thread.
 */
#include "hw/cat/RigWorker.h"

#include <hamlib/rig.h>

#include <utility>

#include "hw/cat/HamlibMessages.h"

namespace vorel::hw::cat {

namespace {

std::string WithDetail(std::string words, const HamlibCapture& capture) {
  const std::string detail = capture.Detail();
  return detail.empty() ? words : words + " (" + detail + ")";
}

}  // namespace

RigWorker::RigWorker(s_rig* rig, std::string device)
    : FRig(rig), FDevice(std::move(device)), FThread([this] { Run(); }) {}

RigWorker::~RigWorker() {
  static_cast<void>(Stop());
}

void RigWorker::AskPtt(bool on) noexcept {
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    // Repeating the current wish is no new request, and once stopping has begun nothing may
    // replace the final PTT off.
    if (FStopping || on == FWanted) return;
    FWanted = on;
    ++FAsked;
  }
  FChanged.notify_all();
}

LineResult RigWorker::Failure() const noexcept {
  const std::lock_guard<std::mutex> lock(FMutex);
  return FFailure;
}

bool RigWorker::Settle(std::chrono::milliseconds bound) noexcept {
  std::unique_lock<std::mutex> lock(FMutex);
  // The count is fixed here, so requests made during the wait do not prolong it.
  const std::uint64_t asked = FAsked;
  return FChanged.wait_for(lock, bound, [&] { return FHandled >= asked || FStopped; });
}

std::optional<bool> RigWorker::ReadPtt(std::chrono::milliseconds bound) noexcept {
  std::unique_lock<std::mutex> lock(FMutex);
  if (FStopping) return std::nullopt;
  FReadWanted = true;
  // Clears the previous answer, so a failed reading cannot return an old one.
  FRead.reset();
  const std::uint64_t asked = ++FAsked;
  FChanged.notify_all();
  if (!FChanged.wait_for(lock, bound, [&] { return FHandled >= asked || FStopped; })) return std::nullopt;
  return FRead;
}

LineResult RigWorker::Stop() noexcept {
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    if (!FStopping) {
      FStopping = true;
      FWanted = false;
      // Counted like any other request, so Run wakes at once instead of at its next check.
      ++FAsked;
    }
  }
  FChanged.notify_all();
  if (FThread.joinable()) FThread.join();
  const std::lock_guard<std::mutex> lock(FMutex);
  // An empty FConfirmed does not equal false, so an unknown PTT is reported as a failure; a
  // confirmed off gives Ok even if something failed earlier.
  if (FConfirmed == false) return LineOk();
  return FFailure.Ok() ? LineResult{FDevice, "PTT not known to be off", {}} : FFailure;
}

void RigWorker::Note(const LineResult& result) {
  // Keeps the first failure, as later ones may only follow from it.
  if (FFailure.Ok() && !result.Ok()) FFailure = result;
}

void RigWorker::Run() noexcept {
  std::unique_lock<std::mutex> lock(FMutex);
  auto nextCheck = std::chrono::steady_clock::now() + CheckEvery;
  for (;;) {
    FChanged.wait_until(lock, nextCheck, [&] { return FHandled != FAsked; });
    const bool asked = FHandled != FAsked;
    const std::uint64_t upTo = FAsked;
    const bool wanted = FWanted;
    const bool read = std::exchange(FReadWanted, false);
    const bool stopping = FStopping;
    const std::optional<bool> confirmed = FConfirmed;
    lock.unlock();

    // The rig gets a command only when its PTT must change; a request that
    // came and went while the last command ran costs nothing.
    std::unique_lock<std::mutex> hamlib(HamlibCalls());
    std::optional<LineResult> sent;
    // An empty confirmed differs from both values, so after a failure the next request is always
    // sent. If PTT is off and on and off again are asked during one rig call, FAsked goes from 4
    // to 6, and a single pass finds off already confirmed and sends nothing.
    if (asked && confirmed != wanted) sent = SendPtt(wanted);
    std::optional<bool> readPtt;
    LineResult checked;
    if (read) {
      HamlibCapture capture;
      ptt_t ptt = RIG_PTT_OFF;
      if (rig_get_ptt(FRig, RIG_VFO_CURR, &ptt) == RIG_OK) readPtt = ptt != RIG_PTT_OFF;
    } else if (!asked && confirmed == true) {
      checked = CheckPtt();
    }
    hamlib.unlock();

    lock.lock();
    if (sent) {
      FConfirmed = sent->Ok() ? std::optional<bool>(wanted) : std::nullopt;
      Note(*sent);
    }
    // After a failed check the state is unknown, which ends the periodic checks and makes a later
    // PTT off go out.
    if (!checked.Ok()) FConfirmed.reset();
    Note(checked);
    if (read) FRead = readPtt;
    // Set to the count copied before the rig call, so a request that arrived meanwhile stays open
    // and the next wait returns immediately.
    if (asked) FHandled = upTo;
    nextCheck = std::chrono::steady_clock::now() + CheckEvery;
    if (stopping && FHandled == FAsked) {
      FStopped = true;
      FChanged.notify_all();
      return;
    }
    FChanged.notify_all();
  }
}

LineResult RigWorker::SendPtt(bool on) noexcept {
  HamlibCapture capture;
  if (const int code = rig_set_ptt(FRig, RIG_VFO_CURR, on ? RIG_PTT_ON : RIG_PTT_OFF); code != RIG_OK)
    return {
        FDevice, "PTT " + std::string(on ? "on" : "off") + ": " + WithDetail(HamlibWords(code), capture), {}};
  return LineOk();
}

LineResult RigWorker::CheckPtt() noexcept {
  HamlibCapture capture;
  ptt_t ptt = RIG_PTT_OFF;
  if (const int code = rig_get_ptt(FRig, RIG_VFO_CURR, &ptt); code != RIG_OK)
    return {FDevice, "no answer to the PTT check: " + WithDetail(HamlibWords(code), capture), {}};
  // Another program sharing the rig, or the rig itself, ended the transmission.
  if (ptt == RIG_PTT_OFF) return {FDevice, "PTT found off while held on", {}};
  return LineOk();
}

}  // namespace vorel::hw::cat

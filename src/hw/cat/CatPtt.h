#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "hw/IOutput.h"
#include "hw/cat/RigWorker.h"
#include "settings/OutputConfig.h"

struct s_rig;  // Hamlib's RIG, kept out of every other header

namespace vorel::hw::cat {

// PTT through the rig's CAT port, by Hamlib ([cat] in vorel.ini): directly
// on a serial device, or through rigctld (model 2) shared with other
// programs. Only PTT is switched; the key stays on the port, the GPIO lines
// or the audio, and Hamlib's own keyer is never used, since a rig keyer
// cannot send elements seconds long.
//
// In DFCW the PTT/DFCW line picks the frequency, so it never reaches the
// rig's PTT: there the rig's PTT follows the key line instead, and the rig
// transmits exactly while an element is keyed. The key line is what puts a
// DFCW transmitter on the air, and it is the one line every way out lifts
// first; a PTT held over a whole text would need the end of the
// transmission, which no output is told. Frequency switchings while the key
// is down (gapless elements) leave the rig transmitting.
//
// Hamlib's calls block; every one is bounded by a short read timeout and no
// retry, and once the rig is open they run on a worker of their own: a
// switch hands the PTT over and returns at once, and the rig's answers come
// back as the result of a later switch or of CheckHeld. A rig or rigctld that
// stops answering is a failure within about a second, not a late port line.
class CatPtt final : public IOutput {
 public:
  explicit CatPtt(settings::CatConfig config);
  ~CatPtt() override;
  CatPtt(const CatPtt&) = delete;
  CatPtt& operator=(const CatPtt&) = delete;

  std::string Name() const override { return "rig"; }
  // rig_init and rig_open, then PTT off: a rig that cannot take that, or
  // that is not reached within OpenWaitMs, is refused here.
  bool Open() override;
  std::string FailureReason() const override { return FReason; }
  // QRSS or DFCW: which line the rig's PTT follows from now on.
  void TakeRunSettings(const settings::KeyerSettings& settings) noexcept override;
  LineResult SetKeyLine(bool on) noexcept override;  // DFCW: rig_set_ptt; QRSS: nothing
  LineResult SetPttLine(bool on) noexcept override;  // QRSS: rig_set_ptt; DFCW: nothing
  // Checks that what is held on still is (a lost line, a dead rig); cheap enough for every tick.
  LineResult CheckHeld() noexcept override;
  // PTT off unless the rig confirmed it off already, then rig_close and
  // rig_cleanup; a PTT not known to be off is in the result.
  LineResult Close() noexcept override;

  // Waits until the rig has been sent every switch so far (for tests and
  // callers that may wait); false when it did not answer in time.
  bool Settle() noexcept;
  // The rig's own answer to "is PTT on?"; nothing when none is open or it cannot say.
  std::optional<bool> PttOn() noexcept;

  // Read timeout of every Hamlib call, in ms.
  static constexpr int TimeoutMs = 500;
  // How long Open waits for the rig to be reached: Hamlib itself tries a
  // missing serial device for about 2 s.
  static constexpr int OpenWaitMs = 6 * TimeoutMs;

 private:
  std::string DeviceName() const;  // "rig localhost:4532", as a failed switch names it
  LineResult SetRigPtt(bool on) noexcept;

  settings::CatConfig FConfig;
  s_rig* FRig = nullptr;
  std::unique_ptr<RigWorker> FWorker;  // while FRig is open
  std::atomic<bool> FDfcw = false;     // the rig's PTT follows the key line; a watchdog may switch too
  std::string FReason;
};

// The rig's PTT as [cat] in vorel.ini asks for it; nothing without rig= or with
// ptt=none. An unusable [cat] still gives an output, whose Open says why.
std::unique_ptr<IOutput> CatPttFromConfig(const settings::SideConfig& config);

}  // namespace vorel::hw::cat

#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "hw/ToneOutput.h"
#include "hw/UniqueFd.h"

namespace vorel::hw {

// The kernel's PC-speaker input device (pcspkr, snd-pcsp): EV_SND / SND_TONE events.
class EvdevTone final : public IToneBackend {
 public:
  explicit EvdevTone(UniqueFd fd) : FFd(std::move(fd)) {}
  ~EvdevTone() override { Off(); }
  void SetDivisor(std::uint16_t divisor) noexcept override;
  void Off() noexcept override;

 private:
  void Send(int hz) noexcept;
  UniqueFd FFd;
};

// Event devices that can sound a tone: the by-path *spkr* links first, then
// every eventN whose SND capability has SND_TONE. Nothing is opened.
std::vector<std::string> PcSpeakerCandidates(const std::filesystem::path& devInput = "/dev/input",
                                             const std::filesystem::path& sysInput = "/sys/class/input");

// The first candidate that opens and really takes SND_TONE.
ToneOutput OpenPcSpeaker(const std::vector<std::string>& candidates = PcSpeakerCandidates());

}  // namespace vorel::hw

#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "hw/tone/ToneOutput.h"
#include "hw/UniqueFd.h"

namespace vorel::hw::tone {

// The kernel's PC-speaker input device (pcspkr, snd-pcsp): EV_SND / SND_TONE events.
class EvdevTone final : public IToneBackend {
 public:
  EvdevTone(UniqueFd fd, std::string path) : FFd(std::move(fd)), FPath(std::move(path)) {}
  ~EvdevTone() override { static_cast<void>(Off()); }
  LineResult SetDivisor(std::uint16_t divisor) noexcept override;
  LineResult Off() noexcept override;

 private:
  LineResult Send(int hz) noexcept;
  UniqueFd FFd;
  std::string FPath;
};

// Event devices that can sound a tone: the by-path *spkr* links first, then
// every eventN whose SND capability has SND_TONE. Nothing is opened.
std::vector<std::string> PcSpeakerCandidates(const std::filesystem::path& devInput = "/dev/input",
                                             const std::filesystem::path& sysInput = "/sys/class/input");

// The first candidate that opens and really takes SND_TONE.
ToneOutput OpenPcSpeaker(const std::vector<std::string>& candidates = PcSpeakerCandidates());

}  // namespace vorel::hw::tone

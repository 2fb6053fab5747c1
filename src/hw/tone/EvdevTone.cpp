/*
 * Finds input devices that can sound a tone and plays on one by writing sound events whose value
 * is in Hz, zero for silence. Candidates are gathered from directory names and sysfs alone;
 * opening then asks each device for its capabilities, sends a silencing event as a trial write and
 * keeps the first that passes. Callers speak in timer divisors, which are turned back into Hz
 * before sending.
 */
#include "hw/tone/EvdevTone.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <fstream>
#include <system_error>

#include "hw/DeviceError.h"
#include "hw/tone/Speaker.h"

namespace vorel::hw::tone {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t LongBits = sizeof(unsigned long) * CHAR_BIT;

// The bitmap is an array of unsigned long: EV_SND is 18, so it is bit 18 of word 0. The caller
// must keep bit inside the array.
bool TestBit(const unsigned long* bits, unsigned bit) {
  return (bits[bit / LongBits] >> (bit % LongBits)) & 1UL;
}

// Asks the opened device itself, as sysfs may be missing or stale.
bool TakesTone(int fd) {
  // The extra word makes room for bit EV_MAX itself, since the division rounds down.
  std::array<unsigned long, EV_MAX / LongBits + 1> types{};
  std::array<unsigned long, SND_MAX / LongBits + 1> sounds{};
  return ::ioctl(fd, EVIOCGBIT(0, sizeof(types)), types.data()) >= 0 && TestBit(types.data(), EV_SND) &&
         ::ioctl(fd, EVIOCGBIT(EV_SND, sizeof(sounds)), sounds.data()) >= 0 &&
         TestBit(sounds.data(), SND_TONE);
}

// sysfs writes a capability as hex words, most significant first; SND fits the last one.
bool SysfsHasTone(const fs::path& capabilityFile) {
  std::ifstream in(capabilityFile);
  std::string word, last;
  while (in >> word) last = word;
  // A missing or empty file leaves no word and counts as having no tone.
  if (last.empty()) return false;
  // strtoul reports overflow through errno and does not reset it on success, so an older error
  // must be cleared first.
  errno = 0;
  const unsigned long bits = std::strtoul(last.c_str(), nullptr, 16);
  // SND_TONE is 2, so a last word of "6" (binary 110) passes and "2" (binary 10) does not.
  return errno == 0 && ((bits >> SND_TONE) & 1UL) != 0;
}

std::vector<fs::path> SortedEntries(const fs::path& dir) {
  std::vector<fs::path> entries;
  std::error_code ec;
  // With the error_code forms a missing directory gives an empty list instead of an exception.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path());
  // Directory order is unspecified; sorting makes the choice repeatable. It sorts as text, so
  // event10 comes before event2.
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

LineResult EvdevTone::Send(int hz) noexcept {
  input_event event{};
  event.type = EV_SND;
  event.code = SND_TONE;
  event.value = hz;
  const ssize_t written = ::write(FFd.Get(), &event, sizeof(event));
  if (written == static_cast<ssize_t>(sizeof(event))) return LineOk();
  // A short write sets no errno, so it is reported as EIO.
  return LineFailure(FPath, written < 0 ? errno : EIO);
}

LineResult EvdevTone::SetDivisor(std::uint16_t divisor) noexcept {
  // Zero means silence here too, and must not reach the division below.
  if (divisor == 0) return Off();
  // The driver turns Hz back into the same divisor; rounding keeps it exact.
  return Send(static_cast<int>((SpeakerClockHz + divisor / 2u) / divisor));
}

LineResult EvdevTone::Off() noexcept { return Send(0); }

std::vector<std::string> PcSpeakerCandidates(const fs::path& devInput, const fs::path& sysInput) {
  std::vector<std::string> found;
  // A by-path link and its eventN node resolve to the same name, so the device is listed once, at
  // its earlier place. A path that cannot be resolved is kept as given.
  const auto add = [&](const fs::path& device) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(device, ec);
    const std::string name = (ec ? device : real).string();
    if (std::find(found.begin(), found.end(), name) == found.end()) found.push_back(name);
  };
  for (const fs::path& link : SortedEntries(devInput / "by-path"))
    if (link.filename().string().find("spkr") != std::string::npos) add(link);
  for (const fs::path& node : SortedEntries(sysInput)) {
    const std::string name = node.filename().string();
    if (name.rfind("event", 0) == 0 && SysfsHasTone(node / "device" / "capabilities" / "snd"))
      add(devInput / name);
  }
  return found;
}

ToneOutput OpenPcSpeaker(const std::vector<std::string>& candidates) {
  ToneOutput out{nullptr, "pcspeaker", {}, {}};
  for (const std::string& path : candidates) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    OpenResult result = fd ? OpenResult{} : ResultFromErrno(errno);
    if (result.Ok() && !TakesTone(fd.Get())) result = {DeviceError::WrongKind, {}};
    if (result.Ok()) {
      out.Backend = std::make_unique<EvdevTone>(std::move(fd), path);
      if (const LineResult off = out.Backend->Off(); !off.Ok()) {
        // Destroying the backend also closes the descriptor before the next candidate is tried.
        out.Backend.reset();
        out.Problem = off.Device + ": " + off.Error;
        continue;
      }
      out.Device = path;
      out.Problem.clear();
      return out;
    }
    if (out.Problem.empty()) out.Problem = DescribeFailure(path, result, DeviceKind::PcSpeaker, {});
  }
  // An empty candidate list arrives here with no reason from the loop.
  if (out.Problem.empty())
    out.Problem = "no PC-speaker input device; load the pcspkr module (sudo modprobe pcspkr)";
  return out;
}

}  // namespace vorel::hw::tone

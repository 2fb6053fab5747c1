// vorel-cli probe: which devices and tone outputs this user can use. Devices
// are only looked at (stat, access, sysfs), never opened: opening a serial
// port raises DTR and RTS and can key the transmitter.

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "cli/Command.h"
#include "cli/ProbeAudio.h"
#include "cli/ProbeOutputs.h"
#include "hw/DeviceError.h"
#include "hw/KernelClockHealth.h"
#include "hw/lines/DeviceCandidates.h"
#include "hw/lines/DeviceNumbers.h"
#include "hw/tone/ToneOutput.h"
#include "settings/ClockConfig.h"

namespace vorel::cli {

namespace {

namespace fs = std::filesystem;

// A pseudo-terminal, a console or /dev/null in place of a serial port: its
// numbers say so, and opening it to ask would be no answer (a pty takes the
// modem-line calls and switches nothing).
bool HasNoModemLines(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  return hw::lines::HasNoModemLines(hw::lines::FamilyOf(major(st.st_rdev), minor(st.st_rdev)));
}

// "ok" or the one-line reason why this user cannot use the device.
std::string DeviceStatus(const std::string& path, hw::DeviceKind kind, std::string_view portName) {
  hw::OpenResult result = hw::CheckDeviceAccess(path, kind);
  if (result.Ok() && kind == hw::DeviceKind::Serial && hw::lines::NoUartBehind(path))
    result = {hw::DeviceError::NotFound, {}};
  if (result.Ok() && kind == hw::DeviceKind::Serial && HasNoModemLines(path))
    return path + " has no RTS/DTR control lines";
  return result.Ok() ? "ok" : hw::DescribeFailure(path, result, kind, portName);
}

std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 1, ' ');
}

void PrintPorts(CommandContext& c) {
  std::vector<std::string> names;
  for (int n = 1; n <= 9; ++n) names.push_back("COM" + std::to_string(n));
  names.insert(names.end(), {"LPT1", "LPT2"});
  std::size_t width = 0;
  for (const std::string& name : names) width = std::max(width, c.Side.PortDevice(name).size() + 2);

  c.Out << "Ports ([ports] in " << c.SideConfigPath.string() << "):\n";
  for (const std::string& name : names) {
    const std::string path = c.Side.PortDevice(name);
    const auto kind = name.starts_with("LPT") ? hw::DeviceKind::Parallel : hw::DeviceKind::Serial;
    c.Out << "  " << name << "  " << Padded(path, width) << DeviceStatus(path, kind, name) << '\n';
  }
}

void PrintToneOutputs(CommandContext& c) {
  std::map<std::string, hw::tone::ToneOutput, std::less<>> tried;
  c.Out << "Tone outputs:\n";
  for (const char* name : {"pcspeaker", "console", "none"}) {
    hw::tone::ToneOutput& out = tried[name] = hw::tone::TryToneOutput(name);
    const std::string what = out.Backend ? (out.Device.empty() ? "ok" : out.Device + ": ok") : out.Problem;
    c.Out << "  " << Padded(name, 11) << what << '\n';
  }
  // The choice the programs will make, from the outputs just tried.
  const std::string choice = c.Side.SoundOutput();
  const hw::tone::ToneOutput chosen = hw::tone::ChooseToneOutput(choice, [&](std::string_view name) {
    const auto found = tried.find(name);
    return std::move(found->second);
  });
  c.Out << "  [sound] output=" << choice << " uses " << chosen.Name << '\n';
}

void PrintCandidates(CommandContext& c, const char* title, const std::vector<std::string>& devices,
                     hw::DeviceKind kind) {
  c.Out << title << ":\n";
  if (devices.empty()) c.Out << "  none found\n";
  for (const std::string& path : devices) {
    std::error_code ec;
    const fs::path target = fs::is_symlink(path, ec) ? fs::canonical(path, ec) : fs::path();
    const std::string shown = target.empty() ? path : path + " -> " + target.string();
    c.Out << "  " << Padded(shown, 16) << DeviceStatus(path, kind, {}) << '\n';
  }
}

// What a start at a time of day can rely on: the kernel's synchronisation
// state and the zone the times are told in.
void PrintClock(CommandContext& c) {
  hw::KernelClockHealth kernel;
  const hw::ClockHealthState state = kernel.Read();
  c.Out << "Clock:\n  " << hw::DescribeClockHealth(state);
  // Whole milliseconds rounded up, as the health itself says them.
  const auto ms = [](std::int64_t us) { return us <= 0 ? 0 : (us + 999) / 1000; };
  if (state.Known) {
    c.Out << " (estimated error " << ms(state.EstimatedErrorUs) << " ms, at most " << ms(state.MaxErrorUs)
          << " ms)";
  }
  c.Out << "\n  [clock] time=" << (settings::ClockIsUtc(c.Side) ? "utc: times of day are UTC"
                                                               : "local: times of day are local time")
        << '\n';
}

int RunProbe(CommandContext& c) {
  PrintPorts(c);
  PrintToneOutputs(c);
  PrintAudioDevices(c);
  PrintCandidates(c, "Serial devices present (candidates for COM1 to COM9 in [ports])",
                  hw::lines::SerialDeviceCandidates(), hw::DeviceKind::Serial);
  PrintCandidates(c, "Parallel devices present (candidates for LPT1 and LPT2 in [ports])",
                  hw::lines::ParallelDeviceCandidates(), hw::DeviceKind::Parallel);
  PrintRigControl(c);
  PrintGpio(c);
  PrintClock(c);
  return ExitOk;
}

}  // namespace

Command ProbeCommand() {
  return {
      .Name = "probe",
      .Summary =
          "the device behind COM1 to COM9, LPT1 and LPT2 and whether you may use it, the tone\n"
          "      outputs that work, the serial and parallel devices present (nothing is opened), whether\n"
          "      rigctld answers (never PTT), the GPIO chips and lines with who holds them, and whether\n"
          "      the clock is synchronised",
      .Options = {},
      .ArgumentsUsage = "",
      .MaxArguments = 0,
      .Run = RunProbe,
  };
}

}  // namespace vorel::cli

/*
 * Reports what the [cat] settings select and how far it can be reached, stopping early when a
 * configuration problem or a missing rig leaves nothing more to tell. Otherwise a rig that was
 * asked gets its answer printed, and a device path that was not asked gets an access check.
 */
#include "cli/ProbeOutputs.h"
#include "hw/DeviceError.h"
#include "hw/cat/RigProbe.h"

namespace vorel::cli {

void PrintRigControl(CommandContext& c) {
  const settings::CatConfig cat = settings::ReadCatConfig(c.Side);
  // Comes before the checks on cat because the heading needs the Hamlib version even when the
  // settings are refused.
  const hw::cat::RigProbe probe = hw::cat::ProbeRig(cat);
  c.Out << "Rig control ([cat] in " << c.SideConfigPath.string() << ", " << probe.HamlibVersion << "):\n";
  if (!cat.Problem.empty()) {
    c.Out << "  " << cat.Problem << '\n';
    return;
  }
  if (cat.RigModel == 0) {
    c.Out << "  no rig= (PTT stays on the port)\n";
    return;
  }
  // Empty or zero settings are shown as words in brackets: a SpeedBaud of 0 prints "speed=(the
  // rig's)".
  c.Out << "  rig=" << cat.RigModel << " ("
        << (probe.ModelName.empty() ? std::string("not known to Hamlib") : probe.ModelName)
        << ")  device=" << (cat.Device.empty() ? std::string("(none)") : cat.Device)
        << "  speed=" << (cat.SpeedBaud > 0 ? std::to_string(cat.SpeedBaud) : std::string("(the rig's)"))
        << "  ptt=" << (cat.Ptt == settings::CatPttMode::Cat ? "cat" : "none") << '\n';
  if (probe.Asked) {
    c.Out << "  rigctld at " << cat.Device << ": " << (probe.Answered ? "answers, " : "does not answer: ")
          << probe.Answer << '\n';
  } else if (!cat.Device.empty() && cat.Device.front() == '/') {
    // A serial rig: looked at only, as the ports are.
    const hw::OpenResult access = hw::CheckDeviceAccess(cat.Device, hw::DeviceKind::Serial);
    c.Out << "  " << cat.Device << ": "
          << (access.Ok() ? std::string("ok (not opened)")
                          : hw::DescribeFailure(cat.Device, access, hw::DeviceKind::Serial, {}))
          << '\n';
  }
}

}  // namespace vorel::cli

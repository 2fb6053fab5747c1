#include "hw/cat/CatPtt.h"

#include <hamlib/rig.h>

#include <memory>
#include <mutex>
#include <vector>

#include "hw/cat/HamlibMessages.h"
#include "hw/cat/RigOpen.h"

namespace vorel::hw::cat {

namespace {

// Sets one of Hamlib's configuration values by name; 0 or Hamlib's code.
int SetConf(RIG* rig, const char* name, const std::string& value) {
  const token_t token = rig_token_lookup(rig, name);
  if (token == RIG_CONF_END) return -RIG_EINVAL;
  return rig_set_conf(rig, token, value.c_str());
}

std::string WithDetail(std::string words, const HamlibCapture& capture) {
  const std::string detail = capture.Detail();
  return detail.empty() ? words : words + " (" + detail + ")";
}

// rig_init and rig_open as [cat] says, then PTT off; the rig, or nothing with
// the reason. Runs on a helper thread: Hamlib's messages are captured there.
RIG* OpenHamlibRig(const settings::CatConfig& config, std::string& reason) {
  HamlibCapture capture;
  const std::string model = "rig model " + std::to_string(config.RigModel);
  RIG* rig = rig_init(static_cast<rig_model_t>(config.RigModel));
  if (rig == nullptr) {
    reason = model + " is not known to Hamlib (rigctl --list shows the models)";
    return nullptr;
  }
  const std::string name = model + " (" + rig->caps->mfg_name + " " + rig->caps->model_name + ")";
  const std::string where = name + (config.Device.empty() ? "" : " at " + config.Device);
  const auto refuse = [&](std::string why) -> RIG* {
    reason = std::move(why);
    rig_cleanup(rig);
    return nullptr;
  };
  // Hamlib's default device of a serial rig is /dev/ttyS0, and opening a tty
  // raises its DTR and RTS: a serial rig is only opened on a device named here.
  if (config.Device.empty() && rig->caps->port_type == RIG_PORT_SERIAL)
    return refuse("vorel.ini [cat] has no device= for " + name + ": name its serial device");

  const rig_caps* caps = rig->caps;
  if (config.SpeedBaud > 0 && caps->port_type == RIG_PORT_SERIAL &&
      (config.SpeedBaud < caps->serial_rate_min || config.SpeedBaud > caps->serial_rate_max))
    return refuse("vorel.ini [cat] speed=" + std::to_string(config.SpeedBaud) + ": " + name + " takes " +
                  std::to_string(caps->serial_rate_min) + " to " + std::to_string(caps->serial_rate_max) +
                  " baud");

  struct Setting {
    const char* Name;
    std::string Value;
    const char* Key;  // the vorel.ini key it comes from, for the reason
  };
  std::vector<Setting> conf = {{"timeout", std::to_string(CatPtt::TimeoutMs), nullptr},
                               {"retry", "0", nullptr}};
  if (!config.Device.empty()) conf.push_back({"rig_pathname", config.Device, "device"});
  if (config.SpeedBaud > 0) conf.push_back({"serial_speed", std::to_string(config.SpeedBaud), "speed"});
  // A rig whose model names no PTT method (the dummy) gets the CAT command.
  if (config.Ptt == settings::CatPttMode::Cat && rig->state.pttport.type.ptt == RIG_PTT_NONE)
    conf.push_back({"ptt_type", "RIG", nullptr});
  for (const Setting& s : conf) {
    if (const int code = SetConf(rig, s.Name, s.Value); code != RIG_OK) {
      const std::string what = s.Key ? std::string("vorel.ini [cat] ") + s.Key + "=" + s.Value : s.Name;
      return refuse(name + ": " + what + ": " + WithDetail(HamlibWords(code), capture));
    }
  }

  if (const int code = OpenRig(rig); code != RIG_OK) {
    std::string why = where + ": " + WithDetail(HamlibWords(code), capture);
    if (config.RigModel == settings::RigctldModel) why += "; is rigctld running there?";
    return refuse(std::move(why));
  }
  if (config.Ptt == settings::CatPttMode::Cat) {
    if (const int code = rig_set_ptt(rig, RIG_VFO_CURR, RIG_PTT_OFF); code != RIG_OK) {
      reason = where + ": PTT off: " + WithDetail(HamlibWords(code), capture);
      rig_close(rig);
      rig_cleanup(rig);
      return nullptr;
    }
  }
  return rig;
}

}  // namespace

CatPtt::CatPtt(settings::CatConfig config) : FConfig(std::move(config)) {
  SilenceHamlib();
}

CatPtt::~CatPtt() {
  // The way out that nobody can be told of; Close is where the result is checked.
  static_cast<void>(Close());
}

std::string CatPtt::DeviceName() const {
  return FConfig.Device.empty() ? "rig model " + std::to_string(FConfig.RigModel) : "rig " + FConfig.Device;
}

bool CatPtt::Open() {
  // A rig still held is let go first; a refused PTT off of that one is made
  // good by the PTT off this opening sends, or the opening fails on it.
  static_cast<void>(Close());
  FReason.clear();
  if (!FConfig.Problem.empty()) {
    FReason = FConfig.Problem;
    return false;
  }
  if (FConfig.RigModel <= 0) {
    FReason = "vorel.ini [cat] has no rig=: give Hamlib's model number (2 for rigctld)";
    return false;
  }
  bool late = false;
  std::string reason;
  RIG* rig = OpenWithin(
      std::chrono::milliseconds(OpenWaitMs), DeviceName(),
      [config = FConfig](std::string& why) { return OpenHamlibRig(config, why); }, reason, late);
  if (late) {
    FReason = DeviceName() + ": no answer within " + std::to_string(OpenWaitMs / 1000) + " s" +
              (FConfig.RigModel == settings::RigctldModel ? "; is rigctld running there?" : "");
    return false;
  }
  if (rig == nullptr) {
    FReason = std::move(reason);
    return false;
  }
  FRig = rig;
  FWorker = std::make_unique<RigWorker>(rig, DeviceName());
  return true;
}

void CatPtt::TakeRunSettings(const settings::KeyerSettings& settings) noexcept {
  // A change of rule starts from PTT off, so nothing the other rule switched
  // on stays on; the runtime's next switch-off tells of a rig that refuses.
  if (settings.DfcwMode != FDfcw.load()) static_cast<void>(SetRigPtt(false));
  FDfcw.store(settings.DfcwMode);
}

LineResult CatPtt::SetKeyLine(bool on) noexcept {
  return FDfcw ? SetRigPtt(on) : LineOk();
}

LineResult CatPtt::SetPttLine(bool on) noexcept {
  return FDfcw ? LineOk() : SetRigPtt(on);
}

LineResult CatPtt::SetRigPtt(bool on) noexcept {
  if (!FWorker || FConfig.Ptt != settings::CatPttMode::Cat) return LineOk();
  FWorker->AskPtt(on);
  return CheckHeld();
}

LineResult CatPtt::CheckHeld() noexcept {
  if (!FWorker) return LineOk();
  LineResult failure = FWorker->Failure();
  if (!failure.Ok()) failure.Output = Name();
  return failure;
}

bool CatPtt::Settle() noexcept {
  return !FWorker || FWorker->Settle(std::chrono::milliseconds(4 * TimeoutMs));
}

std::optional<bool> CatPtt::PttOn() noexcept {
  if (!FWorker) return std::nullopt;
  return FWorker->ReadPtt(std::chrono::milliseconds(4 * TimeoutMs));
}

LineResult CatPtt::Close() noexcept {
  if (FRig == nullptr) return LineOk();
  // When PTT off fails here nothing more can be tried: a lost rigctld has
  // already dropped its connection, and a lost serial rig drops PTT when its
  // port closes only if its PTT rides on the port. The rig is let go anyway.
  LineResult result = LineOk();
  if (FConfig.Ptt == settings::CatPttMode::Cat) result = FWorker->Stop();
  FWorker.reset();
  if (!result.Ok()) result.Output = Name();
  const std::lock_guard<std::mutex> hamlib(HamlibCalls());
  HamlibCapture capture;
  const int closed = rig_close(FRig);
  rig_cleanup(FRig);
  FRig = nullptr;
  if (result.Ok() && closed != RIG_OK)
    result = {DeviceName(), "close: " + WithDetail(HamlibWords(closed), capture), Name()};
  return result;
}

std::unique_ptr<IOutput> CatPttFromConfig(const settings::SideConfig& config) {
  settings::CatConfig cat = settings::ReadCatConfig(config);
  if (!cat.PttWanted()) return nullptr;
  return std::make_unique<CatPtt>(std::move(cat));
}

}  // namespace vorel::hw::cat

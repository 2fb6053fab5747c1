/*
 * Reports what Hamlib knows of the configured rig model and, for rigctld alone, whether a
 * connection answers a frequency query. The result is filled in stages, and an early return leaves
 * the later fields at their defaults. The connection is opened through OpenWithin with a read
 * timeout and no retries, and it is closed again before the result goes back.
 */
#include "hw/cat/RigProbe.h"

#include <hamlib/rig.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "hw/cat/CatPtt.h"
#include "hw/cat/HamlibMessages.h"
#include "hw/cat/RigOpen.h"

namespace vorel::hw::cat {

namespace {

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

RigProbe ProbeRig(const settings::CatConfig& config) {
  SilenceHamlib();
  RigProbe probe;
  probe.HamlibVersion = Trimmed(hamlib_version2 != nullptr ? hamlib_version2 : "Hamlib");
  if (config.RigModel <= 0) return probe;
  {
    // Released at the end of this block, before OpenWithin: its helper takes the same mutex and
    // would otherwise wait until the bound passed.
    const std::lock_guard<std::mutex> hamlib(HamlibCalls());
    RIG* rig = rig_init(static_cast<rig_model_t>(config.RigModel));
    if (rig == nullptr) return probe;
    probe.ModelName = std::string(rig->caps->mfg_name) + " " + rig->caps->model_name;
    rig_cleanup(rig);
  }
  if (config.RigModel != settings::RigctldModel) return probe;

  probe.Asked = true;
  bool late = false;
  std::string reason;
  RIG* rig = OpenWithin(
      std::chrono::milliseconds(CatPtt::OpenWaitMs), "rig " + config.Device,
      [config](std::string& why) -> RIG* {
        // Created inside the lambda because a capture collects only the messages of its own
        // thread, here the helper.
        HamlibCapture capture;
        RIG* opened = rig_init(static_cast<rig_model_t>(config.RigModel));
        if (opened == nullptr) return nullptr;
        int code = rig_set_conf(opened, rig_token_lookup(opened, "rig_pathname"), config.Device.c_str());
        // The first code other than RIG_OK skips the remaining steps and is the one reported.
        if (code == RIG_OK)
          code = rig_set_conf(opened, rig_token_lookup(opened, "timeout"),
                              std::to_string(CatPtt::TimeoutMs).c_str());
        if (code == RIG_OK) code = rig_set_conf(opened, rig_token_lookup(opened, "retry"), "0");
        if (code == RIG_OK) code = OpenRig(opened);
        if (code == RIG_OK) return opened;
        const std::string detail = capture.Detail();
        why = HamlibWords(code) + (detail.empty() ? "" : " (" + detail + ")");
        rig_cleanup(opened);
        return nullptr;
      },
      reason, late);
  if (late) {
    probe.Answer = "nothing within " + std::to_string(CatPtt::OpenWaitMs / 1000) + " s";
    return probe;
  }
  if (rig == nullptr) {
    probe.Answer = std::move(reason);
    return probe;
  }
  const std::lock_guard<std::mutex> hamlib(HamlibCalls());
  freq_t frequency = 0;
  if (const int asked = rig_get_freq(rig, RIG_VFO_CURR, &frequency); asked == RIG_OK) {
    probe.Answered = true;
    // The cast drops the decimals to_string prints for a floating-point value, so 145000000.0
    // reads 145000000.
    probe.Answer = "frequency " + std::to_string(static_cast<std::int64_t>(frequency)) + " Hz";
  } else {
    probe.Answer = "connected, but the frequency question failed: " + HamlibWords(asked);
  }
  rig_close(rig);
  rig_cleanup(rig);
  return probe;
}

}  // namespace vorel::hw::cat

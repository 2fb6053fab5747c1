/*
 * Fills a RigProbe in stages and returns early, the remaining fields at their defaults, when no
 * model is set or rig_init gives no rig. Only the rigctld model is configured, opened and asked;
 * any other is named from its capabilities and released again.
 */
#include "hw/cat/RigProbe.h"

#include <hamlib/rig.h>

#include <cstdint>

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
  HamlibCapture capture;
  RIG* rig = rig_init(static_cast<rig_model_t>(config.RigModel));
  if (rig == nullptr) return probe;
  probe.ModelName = std::string(rig->caps->mfg_name) + " " + rig->caps->model_name;
  if (config.RigModel == settings::RigctldModel) {
    probe.Asked = true;
    // Each step runs only if the one before succeeded, so code keeps the first failure and a
    // partly configured rig is never opened.
    int code = rig_set_conf(rig, rig_token_lookup(rig, "rig_pathname"), config.Device.c_str());
    if (code == RIG_OK)
      code = rig_set_conf(rig, rig_token_lookup(rig, "timeout"), std::to_string(CatPtt::TimeoutMs).c_str());
    if (code == RIG_OK) code = rig_set_conf(rig, rig_token_lookup(rig, "retry"), "0");
    if (code == RIG_OK) code = OpenRig(rig);
    if (code != RIG_OK) {
      const std::string detail = capture.Detail();
      probe.Answer = HamlibWords(code) + (detail.empty() ? "" : " (" + detail + ")");
    } else {
      freq_t frequency = 0;
      if (const int asked = rig_get_freq(rig, RIG_VFO_CURR, &frequency); asked == RIG_OK) {
        probe.Answered = true;
        // The cast drops the fraction: to_string on the floating-point value would print
        // 145000000.000000.
        probe.Answer = "frequency " + std::to_string(static_cast<std::int64_t>(frequency)) + " Hz";
      } else {
        probe.Answer = "connected, but the frequency question failed: " + HamlibWords(asked);
      }
      rig_close(rig);
    }
  }
  // Pairs with rig_init whether or not the rig was opened; rig_close above runs only after a
  // successful open.
  rig_cleanup(rig);
  return probe;
}

}  // namespace vorel::hw::cat

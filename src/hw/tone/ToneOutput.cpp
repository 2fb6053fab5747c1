/*
 * Picks the backend that makes the tones and falls back to a silent one, so a choice yields
 * something to call even when no device opens. Trying one output may give a null backend and a
 * reason; choosing replaces the null with silence and carries the reason along.
 */
#include "hw/tone/ToneOutput.h"

#include "hw/tone/ConsoleTone.h"
#include "hw/tone/EvdevTone.h"

namespace vorel::hw::tone {

namespace {

// Reports success for each call, so callers need no special case for silence.
class SilentTone final : public IToneBackend {
 public:
  LineResult SetDivisor(std::uint16_t) noexcept override { return LineOk(); }
  LineResult Off() noexcept override { return LineOk(); }
};

ToneOutput Silence(std::string problem) {
  return {std::make_unique<SilentTone>(), "none", {}, std::move(problem)};
}

}  // namespace

ToneOutput TryToneOutput(std::string_view name) {
  if (name == "pcspeaker") return OpenPcSpeaker();
  if (name == "console") return OpenConsoleBeep();
  if (name == "none") return Silence({});
  return {nullptr,
          std::string(name),
          {},
          std::string(name) + ": no such tone output; use auto, pcspeaker, console or none"};
}

ToneOutput ChooseToneOutput(std::string_view choice,
                            const std::function<ToneOutput(std::string_view)>& tryOutput) {
  if (choice == "none") return Silence({});
  // An output asked for by name is not replaced by the other device when it fails.
  if (choice == "pcspeaker" || choice == "console") {
    ToneOutput wanted = tryOutput(choice);
    return wanted.Backend ? std::move(wanted) : Silence(std::move(wanted.Problem));
  }
  // auto: the input device first, as it also works from a desktop session.
  ToneOutput speaker = tryOutput("pcspeaker");
  if (speaker.Backend) return speaker;
  ToneOutput console = tryOutput("console");
  if (console.Backend) return console;
  // The reason kept is the input device's, as the first preference; the console's is dropped.
  return Silence(std::move(speaker.Problem));
}

ToneOutput OpenToneOutput(std::string_view choice) {
  return ChooseToneOutput(choice, TryToneOutput);
}

}  // namespace vorel::hw::tone

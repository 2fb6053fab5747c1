#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "hw/IToneBackend.h"

namespace vorel::hw::tone {

// A tone output of this machine, as opened.
struct ToneOutput {
  std::unique_ptr<IToneBackend> Backend;  // null when it could not be opened
  std::string Name;                       // "pcspeaker", "console" or "none"
  std::string Device;                     // what it writes to; empty for none
  std::string Problem;                    // one line: why it is not used, and what to do
};

// Opens one output by its vorel.ini name: "pcspeaker" (the kernel's PC-speaker
// input device), "console" (the console beep) or "none" (silence).
ToneOutput TryToneOutput(std::string_view name);

// Opens the output [sound] output= asks for. "auto" takes the first of
// pcspeaker and console that opens. When nothing opens, the result is silent
// (Name "none", Backend set) and Problem says why the wanted output failed.
ToneOutput OpenToneOutput(std::string_view choice);

// OpenToneOutput's choice over any way of trying one output by name.
ToneOutput ChooseToneOutput(std::string_view choice,
                            const std::function<ToneOutput(std::string_view)>& tryOutput);

}  // namespace vorel::hw::tone

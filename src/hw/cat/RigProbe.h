#pragma once

#include <string>

#include "settings/OutputConfig.h"

namespace vorel::hw::cat {

struct RigProbe {
  std::string HamlibVersion;  // "Hamlib 4.5.4 ..."
  std::string ModelName;      // "Hamlib NET rigctl"; empty for a model Hamlib does not know
  bool Asked = false;         // rigctld was asked; other rigs are never opened here
  bool Answered = false;
  std::string Answer;  // "frequency 145000000 Hz", or why it did not answer
};

// What Hamlib makes of [cat], and whether rigctld answers a question that
// changes nothing (its frequency). Never PTT, not even off: rigctld may be
// shared with a program that is transmitting. A rig on a serial port is not
// opened at all, since opening a tty raises its DTR and RTS.
RigProbe ProbeRig(const settings::CatConfig& config);

}  // namespace vorel::hw::cat

#pragma once

#include <QWidget>

#include "hw/ClockHealth.h"

namespace vorel::transmit {

// Whether a start on a time of day may go ahead on this clock. Only a clock
// known to run free asks ("Start anyway?"); an unknown state (no kernel
// answer) is no reason to stop a start the program always made.
bool StartOnThisClock(QWidget* parent, const hw::ClockHealthState& state);

}  // namespace vorel::transmit

/*
 * Maps each engine state to its name through a switch over the enumerators. The views point at
 * string literals, so callers may keep them without owning anything. The simulator puts these
 * names into its "state ..." log lines, so a changed spelling changes the log.
 */
#include "engine/TransmissionState.h"

namespace vorel::engine {

std::string_view EngineStateName(EngineState state) {
  switch (state) {
    case EngineState::Idle: return "Idle";
    case EngineState::WaitStartTime: return "WaitStartTime";
    case EngineState::Transmitting: return "Transmitting";
    case EngineState::Stopping: return "Stopping";
    case EngineState::Starting: return "Starting";
    case EngineState::WaitNextTransmission: return "WaitNextTransmission";
    case EngineState::StartIdDecision: return "StartIdDecision";
    case EngineState::StopIdDecision: return "StopIdDecision";
    case EngineState::SendingId: return "SendingId";
    case EngineState::BeginTransmission: return "BeginTransmission";
    case EngineState::WaitIdStart: return "WaitIdStart";
    case EngineState::WaitSync: return "WaitSync";
    case EngineState::PrepareFirstElement: return "PrepareFirstElement";
    case EngineState::CarrierHoldBegin: return "CarrierHoldBegin";
    case EngineState::CarrierHoldWait: return "CarrierHoldWait";
    case EngineState::DigitalWait: return "DigitalWait";
    case EngineState::DigitalPtt: return "DigitalPtt";
    case EngineState::DigitalSending: return "DigitalSending";
    case EngineState::DigitalEnding: return "DigitalEnding";
  }
  // Reached when the value matches no enumerator, which a cast from a number can produce; a new
  // state without a case above ends here too.
  return "?";
}

}  // namespace vorel::engine

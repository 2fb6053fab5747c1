#pragma once

#include <cstdint>
#include <string_view>

namespace vorel::engine {

// The labels of the transmission window that the engine writes.
enum class HostLabel : std::uint8_t { Gray, Blue, Black, Time, Repeat };

// What the engine asks of the window it runs in. The transmission window
// implements it with widgets and timers; the simulator and the CLI with a
// virtual clock or a terminal.
class IEngineHost {
 public:
  virtual ~IEngineHost() = default;
  virtual void SetKeyTimerEnabled(bool enabled) = 0;   // the engine's 100 ms tick
  virtual void SetShowTimerEnabled(bool enabled) = 0;  // the caption clock
  virtual void SetCaption(std::string_view caption) = 0;
  virtual void SetLabelText(HostLabel label, std::string_view text) = 0;
  virtual void SetLabelVisible(HostLabel label, bool visible) = 0;
  virtual void SetEditButtonEnabled(bool enabled) = 0;
  // The transmission has ended (CloseAllowed is already true): close the window.
  virtual void CloseWindow() = 0;
  // A QSO transmission has ended: TX button back to "TX" and shown.
  virtual void QsoTransmissionEnded() = 0;
  // Waits ms milliseconds on the tick counter, letting the GUI process its
  // pending messages (Cancel can be pressed meanwhile).
  virtual void WaitMs(std::uint16_t ms) = 0;
};

}  // namespace vorel::engine

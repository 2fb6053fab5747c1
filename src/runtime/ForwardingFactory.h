#pragma once

#include "runtime/IRuntimeFactory.h"

namespace vorel::runtime {

// A factory that hands every part on from another one: the base of those that
// change a part or two and keep the rest, the keying thread included.
class ForwardingFactory : public IRuntimeFactory {
 public:
  explicit ForwardingFactory(IRuntimeFactory& inner) : FInner(inner) {}
  hw::IClock& Clock() override { return FInner.Clock(); }
  hw::ISleeper& Sleeper() override { return FInner.Sleeper(); }
  hw::IClockHealth& ClockHealth() override { return FInner.ClockHealth(); }
  std::unique_ptr<hw::IOutput> NewPort(const settings::PortRef& port, const settings::SideConfig& config) override {
    return FInner.NewPort(port, config);
  }
  std::vector<std::unique_ptr<hw::IOutput>> NewOutputs(const settings::SideConfig& config) override {
    return FInner.NewOutputs(config);
  }
  ToneSource NewTone(const settings::SideConfig& config) override { return FInner.NewTone(config); }
  std::unique_ptr<IRuntimeTimer> NewTimer() override { return FInner.NewTimer(); }
  std::function<std::int64_t(std::uint32_t)> MonotonicNsOfTick() override { return FInner.MonotonicNsOfTick(); }
  std::function<std::int64_t()> WatchdogClock() override { return FInner.WatchdogClock(); }
  std::function<void(std::string_view)> WatchdogGiveUp() override { return FInner.WatchdogGiveUp(); }
  std::unique_ptr<IKeyingExecutor> NewExecutor() override { return FInner.NewExecutor(); }

 private:
  IRuntimeFactory& FInner;
};

}  // namespace vorel::runtime

#pragma once

// Recorders below the line driver: the serial and parallel devices write what
// was asked of them into one log, and the parallel registers live per path.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "hw/IDeviceFactory.h"

namespace vorel::testing {

struct Registers {
  std::uint8_t Data = 0;
  std::uint8_t Control = 0;
};

struct DeviceBench {
  std::vector<std::string> Log;                  // "open /dev/ttyS0", "rts on", "write data 0xf1", ...
  std::map<std::string, hw::OpenResult> Refuse;  // paths whose open fails, and how
  std::map<std::string, Registers> Ports;        // parallel registers by device path
};

inline std::string Hex(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof(text), "0x%02x", value);
  return text;
}

class FakeSerial final : public hw::ISerialDevice {
 public:
  explicit FakeSerial(DeviceBench& bench) : FBench(bench) {}
  hw::OpenResult Open(const std::string& path) override {
    FBench.Log.push_back("open " + path);
    if (const auto refused = FBench.Refuse.find(path); refused != FBench.Refuse.end()) return refused->second;
    FOpen = true;
    return {};
  }
  void ClearRtsDtr() noexcept override { FBench.Log.push_back("rts+dtr off"); }
  void SetRts(bool on) noexcept override { FBench.Log.push_back(on ? "rts on" : "rts off"); }
  void SetDtr(bool on) noexcept override { FBench.Log.push_back(on ? "dtr on" : "dtr off"); }
  bool Close() noexcept override {
    FBench.Log.push_back("close");
    FOpen = false;
    return true;
  }
  int Handle() const noexcept override { return FOpen ? 7 : -1; }

 private:
  DeviceBench& FBench;
  bool FOpen = false;
};

class FakeParallel final : public hw::IParallelDevice {
 public:
  explicit FakeParallel(DeviceBench& bench) : FBench(bench) {}
  hw::OpenResult Open(const std::string& path) override {
    FBench.Log.push_back("claim " + path);
    if (const auto refused = FBench.Refuse.find(path); refused != FBench.Refuse.end()) return refused->second;
    FPath = path;
    return {};
  }
  std::optional<std::uint8_t> ReadData() noexcept override {
    FBench.Log.push_back("read data");
    return Regs().Data;
  }
  void WriteData(std::uint8_t value) noexcept override {
    FBench.Log.push_back("write data " + Hex(value));
    Regs().Data = value;
  }
  std::optional<std::uint8_t> ReadControl() noexcept override {
    FBench.Log.push_back("read control");
    return Regs().Control;
  }
  void WriteControl(std::uint8_t value) noexcept override {
    FBench.Log.push_back("write control " + Hex(value));
    Regs().Control = value;
  }
  bool Close() noexcept override {
    FBench.Log.push_back("release " + FPath);
    FPath.clear();
    return true;
  }
  int Handle() const noexcept override { return FPath.empty() ? -1 : 9; }

 private:
  Registers& Regs() { return FBench.Ports[FPath]; }
  DeviceBench& FBench;
  std::string FPath;
};

class FakeDevices final : public hw::IDeviceFactory {
 public:
  explicit FakeDevices(DeviceBench& bench) : FBench(bench) {}
  std::unique_ptr<hw::ISerialDevice> NewSerial() override { return std::make_unique<FakeSerial>(FBench); }
  std::unique_ptr<hw::IParallelDevice> NewParallel() override {
    return std::make_unique<FakeParallel>(FBench);
  }

 private:
  DeviceBench& FBench;
};

}  // namespace vorel::testing

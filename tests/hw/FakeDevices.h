#pragma once

// Recorders below the line driver: the serial and parallel devices write what
// was asked of them into one log, and the parallel registers live per path.

#include <cstdio>
#include <map>
#include <string_view>
#include <string>
#include <vector>

#include "hw/lines/IDeviceFactory.h"

namespace vorel::testing {

struct Registers {
  std::uint8_t Data = 0;
  std::uint8_t Control = 0;
};

struct DeviceBench {
  std::vector<std::string> Log;                  // "open /dev/ttyS0", "rts on", "write data 0xf1", ...
  std::map<std::string, hw::OpenResult> Refuse;  // paths whose open fails, and how
  std::map<std::string, Registers> Ports;        // parallel registers by device path
  std::map<std::string, int> Fail;               // calls ("rts on", "write data") that fail, with their errno

  // Logs a call and answers it: 0, or the errno it is set to fail with.
  int Note(std::string call, std::string_view failKey = {}) {
    const auto failing = Fail.find(std::string(failKey.empty() ? std::string_view(call) : failKey));
    Log.push_back(std::move(call));
    return failing == Fail.end() ? 0 : failing->second;
  }
};

inline std::string Hex(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof(text), "0x%02x", value);
  return text;
}

class FakeSerial final : public hw::lines::ISerialDevice {
 public:
  explicit FakeSerial(DeviceBench& bench) : FBench(bench) {}
  hw::OpenResult Open(const std::string& path) override {
    FBench.Log.push_back("open " + path);
    if (const auto refused = FBench.Refuse.find(path); refused != FBench.Refuse.end()) return refused->second;
    FOpen = true;
    return {};
  }
  int ClearRtsDtr() noexcept override { return FBench.Note("rts+dtr off"); }
  int SetRts(bool on) noexcept override { return FBench.Note(on ? "rts on" : "rts off"); }
  int SetDtr(bool on) noexcept override { return FBench.Note(on ? "dtr on" : "dtr off"); }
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

class FakeParallel final : public hw::lines::IParallelDevice {
 public:
  explicit FakeParallel(DeviceBench& bench) : FBench(bench) {}
  hw::OpenResult Open(const std::string& path, hw::lines::ClaimWait wait) override {
    FBench.Log.push_back("claim " + path + (wait == hw::lines::ClaimWait::None ? " without waiting" : ""));
    if (const auto refused = FBench.Refuse.find(path); refused != FBench.Refuse.end()) return refused->second;
    FPath = path;
    return {};
  }
  int ReadData(std::uint8_t& value) noexcept override {
    value = Regs().Data;
    return FBench.Note("read data");
  }
  int WriteData(std::uint8_t value) noexcept override {
    const int error = FBench.Note("write data " + Hex(value), "write data");
    if (error == 0) Regs().Data = value;
    return error;
  }
  int ReadControl(std::uint8_t& value) noexcept override {
    value = Regs().Control;
    return FBench.Note("read control");
  }
  int WriteControl(std::uint8_t value) noexcept override {
    const int error = FBench.Note("write control " + Hex(value), "write control");
    if (error == 0) Regs().Control = value;
    return error;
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

class FakeDevices final : public hw::lines::IDeviceFactory {
 public:
  explicit FakeDevices(DeviceBench& bench) : FBench(bench) {}
  std::unique_ptr<hw::lines::ISerialDevice> NewSerial() override { return std::make_unique<FakeSerial>(FBench); }
  std::unique_ptr<hw::lines::IParallelDevice> NewParallel() override {
    return std::make_unique<FakeParallel>(FBench);
  }

 private:
  DeviceBench& FBench;
};

}  // namespace vorel::testing

#pragma once

// Recorders below the line driver: the serial and parallel devices write what
// was asked of them into one log, and the parallel registers live per path.

#include <sys/ioctl.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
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
  int StuckLines = 0;                            // TIOCM_RTS/TIOCM_DTR of a serial device that never fall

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

// Keeps its RTS and DTR as a port does: both up after the open, changed only
// by calls that succeed.
class FakeSerial final : public hw::lines::ISerialDevice {
 public:
  explicit FakeSerial(DeviceBench& bench) : FBench(bench) {}
  hw::OpenResult Open(const std::string& path) override {
    FBench.Log.push_back("open " + path);
    if (const auto refused = FBench.Refuse.find(path); refused != FBench.Refuse.end()) return refused->second;
    FOpen = true;
    FLines = TIOCM_RTS | TIOCM_DTR;
    return {};
  }
  int ClearRtsDtr() noexcept override { return Switch("rts+dtr off", TIOCM_RTS | TIOCM_DTR, false); }
  int SetRts(bool on) noexcept override { return Switch(on ? "rts on" : "rts off", TIOCM_RTS, on); }
  int SetDtr(bool on) noexcept override { return Switch(on ? "dtr on" : "dtr off", TIOCM_DTR, on); }
  int SetHangUpOnClose() noexcept override { return FBench.Note("hupcl"); }
  int ReadModemLines(int& bits) noexcept override {
    const int error = FBench.Note("get");
    if (error == 0) bits = FLines | FBench.StuckLines;
    return error;
  }
  bool Close() noexcept override {
    FBench.Log.push_back("close");
    FOpen = false;
    return true;
  }
  int Handle() const noexcept override { return FOpen ? 7 : -1; }

 private:
  int Switch(std::string call, int lines, bool on) noexcept {
    const int error = FBench.Note(std::move(call));
    if (error == 0) FLines = on ? (FLines | lines) : (FLines & ~lines);
    return error;
  }

  DeviceBench& FBench;
  bool FOpen = false;
  int FLines = 0;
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

#include "hw/cat/HamlibMessages.h"

#include <hamlib/rig.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace vorel::hw::cat {

namespace {

thread_local HamlibCapture* Current = nullptr;

constexpr std::size_t MaxMessages = 16;  // an open retries a few times; the first words matter

int Collect(enum rig_debug_level_e level, rig_ptr_t, const char* format, va_list arguments) {
  if (Current == nullptr || level > RIG_DEBUG_WARN) return 0;
  std::array<char, 512> text{};
  std::vsnprintf(text.data(), text.size(), format, arguments);
  Current->Add(text.data());
  return 0;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

std::mutex& HamlibCalls() {
  static std::mutex calls;
  return calls;
}

void SilenceHamlib() {
  static std::once_flag once;
  std::call_once(once, [] {
    rig_set_debug_callback(Collect, nullptr);
    rig_set_debug(RIG_DEBUG_WARN);
  });
}

HamlibCapture::HamlibCapture() : FOuter(Current) {
  SilenceHamlib();
  Current = this;
}

HamlibCapture::~HamlibCapture() {
  Current = FOuter;
}

void HamlibCapture::Add(std::string message) {
  if (FMessages.size() < MaxMessages) FMessages.push_back(Trimmed(std::move(message)));
}

std::string HamlibCapture::Detail() const {
  // The system's reason where one is given ("Network error 111: Connection
  // refused", "Unable to open /dev/ttyUSB0 - No such file or directory"),
  // else Hamlib's last word.
  for (const std::string& message : FMessages) {
    for (const char* cause : {"error", "Unable", "cannot", "refused", "denied", "No such"}) {
      if (message.find(cause) != std::string::npos) return message;
    }
  }
  return FMessages.empty() ? std::string() : FMessages.back();
}

std::string HamlibWords(int code) {
  const char* words = rigerror2(code);
  return words == nullptr ? std::string("error ") + std::to_string(code) : Trimmed(words);
}

}  // namespace vorel::hw::cat

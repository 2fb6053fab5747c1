#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace vorel::hw::cat {

// Hamlib writes its warnings and errors to stderr unless told otherwise. Once
// this is set up, they go nowhere but into a capture open on the calling
// thread, where they give the detail behind Hamlib's short error words
// ("IO error" because "Connection refused").
void SilenceHamlib();

// Collects Hamlib's warnings and errors on this thread while it lives.
class HamlibCapture {
 public:
  HamlibCapture();
  ~HamlibCapture();
  HamlibCapture(const HamlibCapture&) = delete;
  HamlibCapture& operator=(const HamlibCapture&) = delete;

  // The message that says most about why the last call failed, or "".
  std::string Detail() const;

  void Add(std::string message);

 private:
  std::vector<std::string> FMessages;
  HamlibCapture* FOuter;
};

// Hamlib keeps state of its own for all rigs (its message buffers), so calls
// on different threads (the rig's worker, an opening that is still trying)
// take turns: every Hamlib call holds this.
std::mutex& HamlibCalls();

// Hamlib's words for a result code, without its trailing newline.
std::string HamlibWords(int code);

}  // namespace vorel::hw::cat

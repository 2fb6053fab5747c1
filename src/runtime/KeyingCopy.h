#pragma once

namespace vorel::runtime {

// A value the showing thread owns (the window's RunState) as the keying
// thread sees it: a copy of its own, brought in with every command and
// handed back as the command returns, so no original is ever read or
// written by two threads. Between commands the keying thread works on the
// copy alone.
template <typename T>
class KeyingCopy {
 public:
  explicit KeyingCopy(T& original) : FOriginal(original), FCopy(original) {}
  KeyingCopy(const KeyingCopy&) = delete;
  KeyingCopy& operator=(const KeyingCopy&) = delete;

  // Keying thread: what the engine reads and writes.
  T& Copy() { return FCopy; }
  // Showing thread, as a command is handed over: the original as it is now.
  T Original() const { return FOriginal; }
  // Showing thread, once the command has run: what it made of the copy.
  void HandBack(const T& copy) { FOriginal = copy; }

 private:
  T& FOriginal;
  T FCopy;
};

}  // namespace vorel::runtime

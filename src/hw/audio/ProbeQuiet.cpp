#include "hw/audio/ProbeQuiet.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <unistd.h>

namespace vorel::hw::audio {

namespace {

void Discard(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// ALSA has no call that reads its handler back; passing none restores its default.
ProbeQuiet::ProbeQuiet() {
  snd_lib_error_set_handler(Discard);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;  // then the messages show, which harms nothing
  FSavedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (FSavedStderr >= 0 && dup2(null, STDERR_FILENO) < 0) {
    close(FSavedStderr);
    FSavedStderr = -1;
  }
  close(null);
}

ProbeQuiet::~ProbeQuiet() {
  if (FSavedStderr >= 0) {
    dup2(FSavedStderr, STDERR_FILENO);
    close(FSavedStderr);
  }
  snd_lib_error_set_handler(nullptr);
}

}  // namespace vorel::hw::audio

/*
 * Opens a rig between two process-wide locale switches, with the old name copied because a later
 * setlocale may invalidate the returned string.
 */
#include "hw/cat/RigOpen.h"

#include <clocale>
#include <string>

namespace vorel::hw::cat {

int OpenRig(RIG* rig) {
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  std::setlocale(LC_NUMERIC, "C");
  const int code = rig_open(rig);
  std::setlocale(LC_NUMERIC, saved.c_str());
  return code;
}

}  // namespace vorel::hw::cat

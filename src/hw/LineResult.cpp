/*
 * Builds failed results; errno 0 gets a text too, because an empty Error means success.
 */
#include "hw/LineResult.h"

#include <cstring>

namespace vorel::hw {

LineResult LineFailure(std::string device, int error) {
  return {std::move(device), error == 0 ? std::string("unknown error") : std::string(std::strerror(error))};
}

}  // namespace vorel::hw

#pragma once

#include <cstdlib>
#include <string>

namespace vorel::service {

// An environment variable's value; empty when it is not set.
inline std::string EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace vorel::service

#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "settings/SideConfig.h"
#include "support/TempDir.h"

namespace vorel::testing_support {

// vorel.ini of this text, as the program loads it from a file.
inline settings::SideConfig SideConfigOf(const std::string& text) {
  TempDir dir;
  std::ofstream(dir / "vorel.ini") << text;
  settings::SideConfig config;
  EXPECT_TRUE(config.Load(dir / "vorel.ini"));
  return config;
}

}  // namespace vorel::testing_support

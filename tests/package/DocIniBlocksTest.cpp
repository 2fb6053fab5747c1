// Every vorel.ini example of the README and docs/, copied as it stands into a
// vorel.ini, reads as its text says: each value is the one written before
// its comment, and the sections that check their values find none unusable.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "settings/OutputConfig.h"
#include "settings/SideConfig.h"
#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using vorel::settings::SideConfig;

struct Block {
  std::string Where;  // file:line of the opening fence
  std::string Text;
};

std::vector<Block> IniBlocks() {
  std::vector<fs::path> pages{fs::path(VOREL_SOURCE_DIR) / "README.md"};
  for (const auto& entry : fs::directory_iterator(fs::path(VOREL_SOURCE_DIR) / "docs")) {
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  }
  std::vector<Block> blocks;
  for (const fs::path& page : pages) {
    std::istringstream in(vorel::testing_support::ReadFile(page));
    std::string line;
    Block* open = nullptr;
    for (int number = 1; std::getline(in, line); ++number) {
      if (open == nullptr && line == "```ini") {
        blocks.push_back({page.filename().string() + ":" + std::to_string(number), ""});
        open = &blocks.back();
      } else if (open != nullptr && line == "```") {
        open = nullptr;
      } else if (open != nullptr) {
        open->Text += line + "\n";
      }
    }
  }
  return blocks;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// What a reader of the page takes for the value: the text after '=', up to
// the blank before a ';' or '#' comment.
std::string WrittenValue(const std::string& afterEquals) {
  for (std::size_t at = 1; at < afterEquals.size(); ++at) {
    const bool blankBefore = afterEquals[at - 1] == ' ' || afterEquals[at - 1] == '\t';
    if (blankBefore && (afterEquals[at] == ';' || afterEquals[at] == '#')) return Trimmed(afterEquals.substr(0, at));
  }
  return Trimmed(afterEquals);
}

TEST(DocIniBlocks, EveryExampleReadsAsWritten) {
  const std::vector<Block> blocks = IniBlocks();
  ASSERT_GE(blocks.size(), 6u) << "the pages' examples: ports, gpio, audio, cat, clock";
  vorel::testing_support::TempDir dir;
  for (const Block& block : blocks) {
    const fs::path file = dir / "vorel.ini";
    std::ofstream(file) << block.Text;
    SideConfig ini;
    ASSERT_TRUE(ini.Load(file)) << block.Where << ": " << ini.Problem();
    std::istringstream in(block.Text);
    std::string section;
    int keys = 0;
    for (std::string line; std::getline(in, line);) {
      const std::string body = Trimmed(line);
      if (body.empty() || body.front() == ';' || body.front() == '#') continue;
      if (body.front() == '[') {
        section = body.substr(1, body.find(']') - 1);
        continue;
      }
      const std::size_t equals = body.find('=');
      ASSERT_NE(equals, std::string::npos) << block.Where << ": " << line;
      const std::string key = Trimmed(body.substr(0, equals));
      EXPECT_EQ(ini.Value(section, key), WrittenValue(body.substr(equals + 1)))
          << block.Where << ": [" << section << "] " << line;
      ++keys;
    }
    EXPECT_GT(keys, 0) << block.Where;
    if (block.Text.find("[cat]") != std::string::npos) {
      EXPECT_EQ(vorel::settings::ReadCatConfig(ini).Problem, "") << block.Where;
    }
    if (block.Text.find("[gpio]") != std::string::npos) {
      EXPECT_EQ(vorel::settings::ReadGpioConfig(ini).Problem, "") << block.Where;
    }
  }
}

// The test's own reading of a page, on lines whose values are known.
TEST(DocIniBlocks, AValueEndsAtTheBlankBeforeItsComment) {
  struct Case {
    const char* AfterEquals;
    const char* Value;
  };
  const Case cases[] = {
      {"1500.00     ; QRSS tone", "1500.00"}, {"localhost:4532 ; host:port", "localhost:4532"},
      {"utc", "utc"},                       {"  17   # header pin 11", "17"},
      {"a;b", "a;b"},                       {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WrittenValue(c.AfterEquals), c.Value) << c.AfterEquals;
}

}  // namespace

#pragma once

// The fenced blocks of the README and docs/, for the tests that read every
// example as the program would.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vorel::testing_support {

struct FencedBlock {
  std::string Where;  // "docs/hardware.md:14"
  std::string Text;
  bool MarkedIni = true;  // false: a fence of another kind (or none)
};

inline std::vector<FencedBlock> FencedBlocksOf(const std::filesystem::path& file, const std::string& shown) {
  std::ifstream in(file);
  std::vector<FencedBlock> blocks;
  std::string line;
  int number = 0;
  std::optional<FencedBlock> open;
  while (std::getline(in, line)) {
    ++number;
    if (!line.starts_with("```")) {
      if (open) open->Text += line + '\n';
      continue;
    }
    if (open) {
      blocks.push_back(std::move(*open));
      open.reset();
    } else {
      open = FencedBlock{shown + ":" + std::to_string(number), "", line == "```ini"};
    }
  }
  return blocks;
}

// Every block of the README and the pages of docs/ under root, in page order.
inline std::vector<FencedBlock> AllFencedBlocks(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<fs::path> pages{root / "README.md"};
  if (fs::is_directory(root / "docs")) {
    for (const auto& entry : fs::directory_iterator(root / "docs"))
      if (entry.path().extension() == ".md") pages.push_back(entry.path());
  }
  std::sort(pages.begin() + 1, pages.end());
  std::vector<FencedBlock> blocks;
  for (const fs::path& page : pages) {
    for (FencedBlock& block : FencedBlocksOf(page, fs::relative(page, root).string()))
      blocks.push_back(std::move(block));
  }
  return blocks;
}

}  // namespace vorel::testing_support

#pragma once

// The console font the preview writes its text in, built into the program
// from the build machine's console-setup fonts (see CMakeLists.txt).

#include <cstddef>
#include <cstdint>

namespace vorel::preview {

extern const std::uint8_t PreviewFontPsf[];
extern const std::size_t PreviewFontPsfSize;

}  // namespace vorel::preview

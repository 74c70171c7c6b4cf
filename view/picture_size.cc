// SPDX-License-Identifier: MIT
#include "view/picture_size.h"

#include <string>

#include "view/view_failure.h"

namespace qav {
namespace {

constexpr int kMostColumns = 4096;
constexpr std::size_t kMostPixelRows = 1'000'000;

}  // namespace

void CheckPictureSize(int columns, std::size_t lines,
                      const PngOptions& options) {
  if (columns < 1 || columns >= kMostColumns) {
    RaiseViewFailure("a picture takes 1 to " +
                     std::to_string(kMostColumns - 1) + " columns, not " +
                     std::to_string(columns));
  }
  const auto scale = static_cast<std::size_t>(options.scale);
  const std::size_t most_lines = kMostPixelRows / (kCellHeight * scale);
  if (lines > most_lines) {
    RaiseViewFailure("a picture takes at most " + std::to_string(most_lines) +
                     " lines at this scale, not " + std::to_string(lines));
  }
  // Both sides are bounded above, so their product cannot overflow.
  const std::uint64_t width = static_cast<std::uint64_t>(columns) *
                              static_cast<std::uint64_t>(options.cell_width) *
                              scale;
  const std::uint64_t height = lines * kCellHeight * scale;
  if (width * height > kMostPicturePixels) {
    RaiseViewFailure(
        "a picture takes at most " + std::to_string(kMostPicturePixels) +
        " pixels, not " + std::to_string(width * height) + " (" +
        std::to_string(width) + " x " + std::to_string(height) + ")");
  }
}

}  // namespace qav

// SPDX-License-Identifier: MIT
#include "view/picture_size.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "view/view_failure.h"

namespace qav {
namespace {

// The picture's limits hold for every count of lines a host's size takes:
// a product of sizes that wraps on a 32-bit host (2^28 lines of 16 pixels
// make 2^32 rows) lets no picture past them, and the pictures within them
// are drawn.
TEST(PictureSizeTest, EveryPictureOverALimitIsRefusedWhateverTheWidthOfSizes) {
  struct Case {
    int columns;
    std::size_t lines;
    int scale;
    CellWidth cell_width;
    const char* refusal;  // a part of the reason, "" for none
  };
  constexpr std::size_t kRowsWrap = std::size_t{1} << 28;  // x 16 = 2^32
  const Case cases[] = {
      {80, 7, 1, CellWidth::kEight, ""},  // a header
      {80, 7, 8, CellWidth::kNine, ""},
      {1, 62'500, 1, CellWidth::kEight, ""},  // a million pixels tall
      {1, 62'501, 1, CellWidth::kEight, "at most 62500 lines"},
      {1, 7'813, 8, CellWidth::kEight, "at most 7812 lines"},
      {1, kRowsWrap, 1, CellWidth::kEight, "at most 62500 lines"},
      {1, kRowsWrap + 1, 1, CellWidth::kEight, "at most 62500 lines"},
      {1, kRowsWrap / 8, 8, CellWidth::kEight, "at most 7812 lines"},
      {1, SIZE_MAX, 1, CellWidth::kEight, "at most 62500 lines"},
      {1, SIZE_MAX / 16 + 1, 1, CellWidth::kEight, "at most 62500 lines"},
      {4095, 7, 8, CellWidth::kNine, "at most 50000000 pixels"},
      {4095, 62'500, 1, CellWidth::kNine, "at most 50000000 pixels"},
      {4096, 7, 1, CellWidth::kEight, "1 to 4095 columns"},
      {0, 7, 1, CellWidth::kEight, "1 to 4095 columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.lines) +
                 " at scale " + std::to_string(c.scale));
    PngOptions options;
    options.cell_width = c.cell_width;
    options.scale = c.scale;
    std::string reason;
    try {
      CheckPictureSize(c.columns, c.lines, options);
    } catch (const ViewFailure& failure) {
      reason = failure.what();
    }
    if (*c.refusal == '\0') {
      EXPECT_EQ(reason, "");
    } else {
      EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
    }
  }
}

}  // namespace
}  // namespace qav

// SPDX-License-Identifier: MIT
// The picture of the sample header, decoded and looked at pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"
#include "tests/view/png_decode.h"
#include "tests/view/view_runs.h"
#include "view/text_colours.h"

namespace qav {
namespace {

constexpr int kCellHeight = 16;

TEST(PngPictureTest, SampleHasItsSizeAndPaletteColours) {
  for (const int cell_width : {8, 9}) {
    SCOPED_TRACE("cell width " + std::to_string(cell_width));
    ScratchDir dir;
    const ViewRun run = RunViewer(
        dir, "--png OUT.png --bits " + std::to_string(cell_width) + " '" +
                 (FixturesDir() / "sample_dir7.hed").string() + "'");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.output, "");
    const Picture picture = DecodePng(dir.Read("OUT.png"));
    ASSERT_EQ(picture.width, 78 * cell_width);
    ASSERT_EQ(picture.height, 7 * kCellHeight);
    // A point of a cell: line and column from 1, x and y inside the cell.
    const auto at = [&](int line, int column, int x, int y) {
      return picture.HexAt((column - 1) * cell_width + x,
                           (line - 1) * kCellHeight + y);
    };
    const int middle = cell_width / 2;
    // A blank in the frame colour, a blank of the title: blue.
    EXPECT_EQ(at(2, 2, middle, 8), "0000AA");
    EXPECT_EQ(at(2, 40, middle, 8), "0000AA");
    // Both halves of an ornament block: black above, yellow below.
    EXPECT_EQ(at(2, 7, middle, 4), "000000");
    EXPECT_EQ(at(2, 7, middle, 12), "FFFF55");
    EXPECT_EQ(at(3, 8, middle, 4), "FFFF55");
    EXPECT_EQ(at(3, 8, middle, 12), "000000");
    // The frame's bars and corners are white, in every pixel row of a bar
    // (so bars join from line to line), and line 7 is still in the frame
    // colour.
    int bar_x = -1;
    for (int x = 0; x < cell_width; ++x) {
      if (at(2, 1, x, 8) == "FFFFFF") bar_x = x;
    }
    ASSERT_GE(bar_x, 0);
    for (int y = 0; y < kCellHeight; ++y) {
      EXPECT_EQ(at(3, 1, bar_x, y), "FFFFFF") << "row " << y;
    }
    EXPECT_EQ(at(7, 1, 0, 0), "0000AA");
    EXPECT_EQ(at(7, 1, bar_x, 0), "FFFFFF");
    // Horizontal bars fill the whole cell width, also the ninth column.
    int row = -1;
    for (int y = 0; y < kCellHeight; ++y) {
      if (at(1, 2, 0, y) == "FFFFFF") row = y;
    }
    ASSERT_GE(row, 0);
    for (int x = 0; x < cell_width; ++x) {
      EXPECT_EQ(at(1, 2, x, row), "FFFFFF") << "column " << x;
    }
    // A title letter is drawn in the title colour.
    bool yellow = false;
    for (int x = 0; x < cell_width; ++x) {
      for (int y = 0; y < kCellHeight; ++y) {
        yellow = yellow || at(2, 23, x, y) == "FFFF55";
      }
    }
    EXPECT_TRUE(yellow);
  }
}

// A scaled picture is the picture at its size with each pixel made a square
// of scale x scale pixels.
TEST(PngPictureTest, ScaledPictureRepeatsEachPixel) {
  const std::string sample = (FixturesDir() / "sample_dir7.hed").string();
  for (const auto& [bits, scale] : {std::pair{8, 2}, std::pair{9, 3}}) {
    SCOPED_TRACE("cells of " + std::to_string(bits) + ", scale " +
                 std::to_string(scale));
    ScratchDir dir;
    const std::string cells =
        " --bits " + std::to_string(bits) + " '" + sample + "'";
    ASSERT_EQ(RunViewer(dir, "--png ONE.png" + cells).exit_status, 0);
    const ViewRun run = RunViewer(
        dir, "--scale " + std::to_string(scale) + " --png SCALED.png" + cells);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const Picture one = DecodePng(dir.Read("ONE.png"));
    const Picture scaled = DecodePng(dir.Read("SCALED.png"));
    ASSERT_EQ(scaled.width, 78 * bits * scale);
    ASSERT_EQ(scaled.height, 7 * kCellHeight * scale);
    int differing = 0;
    for (int y = 0; y < scaled.height; ++y) {
      for (int x = 0; x < scaled.width; ++x) {
        differing += scaled.HexAt(x, y) != one.HexAt(x / scale, y / scale);
      }
    }
    EXPECT_EQ(differing, 0);
  }
  // The largest scale is drawn too.
  ScratchDir dir;
  ASSERT_EQ(
      RunViewer(dir, "--png BIG.png --scale=8 '" + sample + "'").exit_status,
      0);
  EXPECT_EQ(DecodePng(dir.Read("BIG.png")).width, 78 * 8 * 8);
}

// The names in the folder, sorted.
std::vector<std::string> NamesIn(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Art of `lines` lines of `columns` x's.
std::string Block(int columns, int lines) {
  std::string art;
  for (int line = 0; line < lines; ++line) {
    art += std::string(static_cast<std::size_t>(columns), 'x') + "\r\n";
  }
  return art;
}

// The width and height of a PNG picture, from its header.
std::pair<int, int> PictureSize(const std::string& png) {
  const auto number = [&](std::size_t at) {
    int value = 0;
    for (std::size_t i = at; i < at + 4 && i < png.size(); ++i) {
      value = value * 256 + static_cast<unsigned char>(png[i]);
    }
    return value;
  };
  return {number(16), number(20)};
}

// What the drawing library cannot draw is one line on standard error and
// status 1; the old picture stays as it was and nothing else is left. A
// picture too large for the memory it would take is refused before it is
// drawn, in a fraction of the memory.
TEST(PngPictureTest, APictureThatCannotBeDrawnLeavesTheOldFile) {
  const char* const unsound = AddressSpaceLimitsUnsound();
  const std::string memory = unsound ? "" : AddressSpaceLimit(400'000);
  std::string tall;
  for (int line = 0; line < 62'501; ++line) tall += "x\r\n";
  const struct {
    const char* what;
    std::string art;
    const char* options;
    const char* reason;
  } kCases[] = {
      {"empty", "", "", "nothing to draw"},
      {"62,501 lines", tall, "",
       "a picture takes at most 62500 lines at this scale, not 62501"},
      {"31,251 lines at twice the size", tall.substr(31'250 * 3), "--scale 2",
       "a picture takes at most 31250 lines at this scale, not 31251"},
      {"4096 columns", std::string(4096, 'x'), "",
       "a picture takes 1 to 4095 columns, not 4096"},
      // width x height x scale x scale, at most 50,000,000 pixels
      {"126 columns of 125 lines at scale 5", Block(126, 125), "--scale 5",
       "a picture takes at most 50000000 pixels, not 50400000 (5040 x 10000)"},
      {"125 columns of 126 lines at scale 5", Block(125, 126), "--scale 5",
       "a picture takes at most 50000000 pixels, not 50400000 (5000 x 10080)"},
      {"625 columns of 625 lines in 9-pixel cells", Block(625, 625), "--bits 9",
       "a picture takes at most 50000000 pixels, not 56250000 (5625 x 10000)"},
      {"3500 columns of 4000 lines in 9-pixel cells", Block(3500, 4000),
       "--bits 9",
       "a picture takes at most 50000000 pixels, not 2016000000 "
       "(31500 x 64000)"},
      {"2000 columns of 2000 lines at scale 2", Block(2000, 2000), "--scale 2",
       "a picture takes at most 50000000 pixels, not 2048000000 "
       "(32000 x 64000)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("ART", c.art);
    dir.Write("OUT.png", "the old picture");
    const std::string command = std::string(c.options) + " --png OUT.png ART";
    const ViewRun run =
        RunCommand(dir, memory + BuiltProgramWords(QAV_VIEW_PROGRAM) + command);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, "qav40-view: ART: " + std::string(c.reason) + "\n");
    EXPECT_EQ(dir.Read("OUT.png"), "the old picture");
    EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"ART", "OUT.png"}));
    // Without an old picture, none is made.
    std::filesystem::remove(dir.path() / "OUT.png");
    EXPECT_EQ(RunViewer(dir, command).exit_status, 1);
    EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"ART"}));
  }
  // At each limit the picture is drawn: a million pixels tall, and
  // 50,000,000 pixels in all, at scale 5 and at scale 1.
  const struct {
    const char* what;
    std::string art;
    const char* options;
    std::pair<int, int> size;
  } kLargest[] = {
      {"62,500 lines", tall.substr(3), "", {8, 1'000'000}},
      {"125 columns of 125 lines at scale 5",
       Block(125, 125),
       "--scale 5",
       {5000, 10000}},
      {"625 columns of 625 lines", Block(625, 625), "", {5000, 10000}},
  };
  for (const auto& c : kLargest) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("ART", c.art);
    const ViewRun run =
        RunViewer(dir, std::string(c.options) + " --png OUT.png ART");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(PictureSize(dir.Read("OUT.png")), c.size);
  }
}

// The picture's name is a host path as given: an existing file whose name
// differs only in case is left alone, and neither a backslash nor a drive
// letter leads elsewhere.
TEST(PngPictureTest, ThePicturesNameIsTakenAsGiven) {
  ScratchDir dir;
  const std::string drive = MakeNameTraps(dir);
  dir.Write("ART", "@X1Fart");
  dir.Write("Photo.PNG", "the user's picture");
  const std::string viewer = BuiltProgramWords(QAV_VIEW_PROGRAM);
  const ViewRun run = RunCommand(
      dir, drive + viewer + "--png photo.png ART && " + viewer +
               "--png 'a\\b.png' ART && " + viewer + "--png c:x.png ART");
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(dir.Read("Photo.PNG"), "the user's picture");
  for (const char* made : {"photo.png", "a\\b.png", "c:x.png"}) {
    EXPECT_TRUE(dir.Read(made).starts_with("\x89PNG")) << made;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "a"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "drive"));
}

}  // namespace
}  // namespace qav

// SPDX-License-Identifier: MIT
// The viewer's colours as a person sees them: its terminal form on a real
// terminal (a tmux pane), and its page in a headless browser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"
#include "tests/view/png_decode.h"
#include "tests/view/view_runs.h"

namespace qav {
namespace {

const std::string kSample = (FixturesDir() / "sample_dir7.hed").string();

// A character cell of the pane: its glyph (UTF-8) and its colours as the
// terminal holds them: "RRGGBB" for 24-bit ones, "sgr N" for the 16, ""
// for the default.
struct PaneCell {
  std::string glyph;
  std::string foreground;
  std::string background;
};

std::string RgbHex(int r, int g, int b) {
  return HexColour({static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                    static_cast<std::uint8_t>(b)});
}

void ApplySgr(const std::vector<int>& numbers, PaneCell& pen) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) {
      pen.foreground = pen.background = "";
    } else if ((n == 38 || n == 48) && i + 4 < numbers.size() &&
               numbers[i + 1] == 2) {
      (n == 38 ? pen.foreground : pen.background) =
          RgbHex(numbers[i + 2], numbers[i + 3], numbers[i + 4]);
      i += 4;
    } else if (n == 39) {
      pen.foreground = "";
    } else if (n == 49) {
      pen.background = "";
    } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
      pen.foreground = "sgr " + std::to_string(n);
    } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
      pen.background = "sgr " + std::to_string(n);
    }
  }
}

// The lines of a `capture-pane -e -p` capture as cells. Its colours carry
// from line to line.
std::vector<std::vector<PaneCell>> ParseCapture(const std::string& capture) {
  std::vector<std::vector<PaneCell>> lines(1);
  PaneCell pen;
  for (std::size_t at = 0; at < capture.size();) {
    const char c = capture[at];
    if (c == '\n') {
      lines.emplace_back();
      ++at;
    } else if (c == '\x1b' && at + 1 < capture.size() &&
               capture[at + 1] == '[') {
      std::vector<int> numbers(1, 0);
      at += 2;
      while (at < capture.size() && capture[at] != 'm') {
        if (capture[at] == ';') {
          numbers.push_back(0);
        } else {
          numbers.back() = numbers.back() * 10 + (capture[at] - '0');
        }
        ++at;
      }
      ++at;
      ApplySgr(numbers, pen);
    } else {
      std::size_t size = 1;
      while (at + size < capture.size() &&
             (static_cast<unsigned char>(capture[at + size]) & 0xC0) == 0x80) {
        ++size;
      }
      PaneCell cell = pen;
      cell.glyph = capture.substr(at, size);
      lines.back().push_back(cell);
      at += size;
    }
  }
  return lines;
}

// Runs the viewer with `arguments` in a new tmux pane and gives the pane's
// capture once the box's last corner shows.
std::string CaptureViewerPane(const std::string& arguments) {
  // A server of its own for every pane: a server that is still shutting
  // down after the last pane's kill-server must not be reused.
  static int panes = 0;
  const std::string server = "qav-view-test-" + std::to_string(::getpid()) +
                             "-" + std::to_string(++panes);
  ScratchDir dir;
  const std::string tmux =
      "TERM=xterm-256color tmux -L " + server + " -f /dev/null ";
  const ViewRun start =
      RunCommand(dir, tmux + "new-session -d -x 100 -y 20 \"" +
                          BuiltProgramWords(QAV_VIEW_PROGRAM) + arguments +
                          "; sleep 30\"");
  EXPECT_EQ(start.exit_status, 0) << start.errors;
  std::string capture;
  for (int tries = 0; tries < 100; ++tries) {
    capture = RunCommand(dir, tmux + "capture-pane -e -p").output;
    if (capture.find("┘") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  RunCommand(dir, tmux + "kill-server");
  return capture;
}

TEST(TerminalDisplayTest, BoxHasItsGlyphsAndColoursInATerminal) {
  if (!ToolExists("tmux")) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* arguments;
    const char* frame_fg;
    const char* frame_bg;
    const char* ornament_fg;
    const char* ornament_bg;
  };
  const Case cases[] = {
      {"", "FFFFFF", "0000AA", "FFFF55", "000000"},
      {"--colors=16", "sgr 97", "sgr 44", "sgr 93", "sgr 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto lines = ParseCapture(
        CaptureViewerPane(std::string(c.arguments) + " '" + kSample + "'"));
    ASSERT_GE(lines.size(), 7u);
    ASSERT_EQ(lines[0].size(), 78u);
    ASSERT_EQ(lines[6].size(), 78u);
    struct Expected {
      int line, column;
      const char* glyph;
      const char* fg;
      const char* bg;
    };
    const Expected cells[] = {
        {1, 1, "┌", c.frame_fg, c.frame_bg},
        {1, 2, "─", c.frame_fg, c.frame_bg},
        {1, 13, "┬", c.frame_fg, c.frame_bg},
        {1, 78, "┐", c.frame_fg, c.frame_bg},
        {2, 7, "▄", c.ornament_fg, c.ornament_bg},
        {2, 8, "▀", c.ornament_fg, c.ornament_bg},
        // Line 7 has no code of its own: the frame colour of line 6.
        {7, 1, "└", c.frame_fg, c.frame_bg},
        {7, 13, "┴", c.frame_fg, c.frame_bg},
        {7, 78, "┘", c.frame_fg, c.frame_bg},
    };
    for (const Expected& e : cells) {
      SCOPED_TRACE("line " + std::to_string(e.line) + " column " +
                   std::to_string(e.column));
      const PaneCell& cell = lines[static_cast<std::size_t>(e.line - 1)]
                                  [static_cast<std::size_t>(e.column - 1)];
      EXPECT_EQ(cell.glyph, e.glyph);
      EXPECT_EQ(cell.foreground, e.fg);
      EXPECT_EQ(cell.background, e.bg);
    }
  }
}

// A screenshot of the sample's page in headless Chromium.
Picture PageScreenshot(const ScratchDir& dir) {
  const ViewRun page = RunViewer(dir, "--html '" + kSample + "' >PAGE.html");
  EXPECT_EQ(page.exit_status, 0) << page.errors;
  const std::string sandbox = ::geteuid() == 0 ? "--no-sandbox " : "";
  const ViewRun shot = RunCommand(
      dir, "timeout 60 chromium --headless " + sandbox +
               "--disable-gpu --no-first-run --disable-background-networking "
               "--disable-component-update --disable-sync "
               "--user-data-dir=\"$PWD/profile\" --hide-scrollbars "
               "--window-size=900,240 --screenshot=\"$PWD/SHOT.png\" "
               "\"file://$PWD/PAGE.html\"");
  EXPECT_EQ(shot.exit_status, 0) << shot.errors;
  return DecodePng(dir.Read("SHOT.png"));
}

TEST(BrowserDisplayTest, PageShowsThePaletteInCellsThatTile) {
  if (!ToolExists("chromium")) GTEST_SKIP() << "chromium is not installed";
  ScratchDir dir;
  const Picture shot = PageScreenshot(dir);
  ASSERT_GT(shot.width, 0);
  // The box: every pixel in the frame's blue.
  int left = shot.width, right = -1, top = shot.height, bottom = -1;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.HexAt(x, y) != "0000AA") continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GT(right, left);
  const double cell_width = (right - left + 1) / 78.0;
  const double cell_height = (bottom - top + 1) / 7.0;
  EXPECT_NEAR(cell_height, 18.0, 0.5);
  EXPECT_GT(cell_width, 6.0);
  // A point of a cell, line and column from 1, at a fraction of its size.
  const auto x_of = [&](int column, double fx) {
    return left + static_cast<int>((column - 1 + fx) * cell_width);
  };
  const auto y_of = [&](int line, double fy) {
    return top + static_cast<int>((line - 1 + fy) * cell_height);
  };
  const auto at = [&](int line, int column, double fx, double fy) {
    return shot.HexAt(x_of(column, fx), y_of(line, fy));
  };
  EXPECT_EQ(at(2, 2, 0.5, 0.5), "0000AA");   // a frame blank
  EXPECT_EQ(at(2, 40, 0.5, 0.5), "0000AA");  // a title blank
  EXPECT_EQ(at(2, 7, 0.5, 0.25), "000000");  // ▄ of the ornament
  EXPECT_EQ(at(2, 7, 0.5, 0.8), "FFFF55");
  EXPECT_EQ(at(2, 8, 0.5, 0.2), "FFFF55");  // ▀
  EXPECT_EQ(at(2, 8, 0.5, 0.75), "000000");
  // No gap row between lines 2 and 3: the frame's blank column stays blue
  // all the way down, and its bar stays white.
  for (int y = y_of(2, 0.5); y <= y_of(3, 0.5); ++y) {
    EXPECT_EQ(shot.HexAt(x_of(2, 0.5), y), "0000AA") << "row " << y;
  }
  int bar_x = x_of(1, 0);
  for (int x = x_of(1, 0); x < x_of(2, 0); ++x) {
    if (shot.At(x, y_of(2, 0.5)).red > shot.At(bar_x, y_of(2, 0.5)).red) {
      bar_x = x;
    }
  }
  const int bar_red = shot.At(bar_x, y_of(2, 0.5)).red;
  EXPECT_GT(bar_red, 0x80);
  for (int y = y_of(2, 0.5); y <= y_of(3, 0.5); ++y) {
    EXPECT_GE(shot.At(bar_x, y).red, bar_red - 0x20) << "row " << y;
  }
}

}  // namespace
}  // namespace qav

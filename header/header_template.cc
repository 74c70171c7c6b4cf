// SPDX-License-Identifier: MIT
#include "header/header_template.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "failure/failure.h"

namespace qav {
namespace {

// Code page 437 bytes of the box.
constexpr std::string_view kBlank = " ";
constexpr std::string_view kVertical = "\xB3";
constexpr std::string_view kHorizontal = "\xC4";
constexpr std::string_view kTopLeft = "\xDA";
constexpr std::string_view kTopRight = "\xBF";
constexpr std::string_view kBottomLeft = "\xC0";
constexpr std::string_view kBottomRight = "\xD9";
constexpr std::string_view kTeeDown = "\xC2";
constexpr std::string_view kTeeUp = "\xC1";
constexpr std::string_view kTeeRight = "\xC3";
constexpr std::string_view kTeeLeft = "\xB4";
// Nine half blocks, lower and upper in turn: DC DF DC DF DC DF DC DF DC.
constexpr std::string_view kOrnament = "\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC";

// `bytes` written `count` times from `start_column` (1-based) of `line`.
struct TemplateRun {
  int line;
  int start_column;
  int count;
  std::string_view bytes;
};

// clang-format off
constexpr TemplateRun kTemplateRuns[] = {
  // line  start  count  bytes
  {1,        1,     4,   kBlank},
  {1,        5,     1,   kTopLeft},
  {1,        6,    11,   kHorizontal},
  {1,       17,     1,   kTeeDown},
  {1,       18,    52,   kHorizontal},
  {1,       70,     1,   kTeeDown},
  {1,       71,    11,   kHorizontal},
  {1,       82,     1,   kTopRight},

  {2,        1,     1,   kVertical},
  {2,        2,     5,   kBlank},
  {2,        7,     1,   kOrnament},
  {2,       16,     5,   kBlank},
  {2,       21,     1,   kVertical},
  {2,       22,    60,   kBlank},
  {2,       82,     1,   kVertical},
  {2,       83,     5,   kBlank},
  {2,       88,     1,   kOrnament},
  {2,       97,     5,   kBlank},
  {2,      102,     1,   kVertical},

  {3,        1,     1,   kVertical},
  {3,        2,     5,   kBlank},
  {3,        7,     1,   kOrnament},
  {3,       16,     5,   kBlank},
  {3,       21,     1,   kTeeRight},
  {3,       22,    52,   kHorizontal},
  {3,       74,     1,   kTeeLeft},
  {3,       75,     5,   kBlank},
  {3,       80,     1,   kOrnament},
  {3,       89,     5,   kBlank},
  {3,       94,     1,   kVertical},

  {4,        1,     1,   kVertical},
  {4,        2,     5,   kBlank},
  {4,        7,     1,   kOrnament},
  {4,       16,     5,   kBlank},
  {4,       21,     1,   kVertical},
  {4,       22,     5,   kBlank},
  {4,       27,     1,   "Directory"},
  {4,       36,    50,   kBlank},
  {4,       86,     1,   kVertical},
  {4,       87,     5,   kBlank},
  {4,       92,     1,   kOrnament},
  {4,      101,     5,   kBlank},
  {4,      106,     1,   kVertical},

  {5,        1,     1,   kVertical},
  {5,        2,     5,   kBlank},
  {5,        7,     1,   kOrnament},
  {5,       16,     5,   kBlank},
  {5,       21,     1,   kTeeRight},
  {5,       22,    13,   kHorizontal},
  {5,       35,     1,   kTeeDown},
  {5,       36,    17,   kHorizontal},
  {5,       53,     1,   kTeeDown},
  {5,       54,    20,   kHorizontal},
  {5,       74,     1,   kTeeLeft},
  {5,       75,     5,   kBlank},
  {5,       80,     1,   kOrnament},
  {5,       89,     5,   kBlank},
  {5,       94,     1,   kVertical},

  {6,        1,     1,   kVertical},
  {6,        2,     5,   kBlank},
  {6,        7,     1,   kOrnament},
  {6,       16,     5,   kBlank},
  {6,       21,     1,   kVertical},
  {6,       22,     5,   kBlank},
  {6,       27,     1,   "Files"},
  {6,       32,    15,   kBlank},
  {6,       47,     1,   kVertical},
  {6,       48,     5,   kBlank},
  {6,       53,     1,   "Bytes"},
  {6,       58,    19,   kBlank},
  {6,       77,     1,   kVertical},
  {6,       78,     5,   kBlank},
  {6,       83,     1,   "Updated"},
  {6,       90,    20,   kBlank},
  {6,      110,     1,   kVertical},
  {6,      111,     5,   kBlank},
  {6,      116,     1,   kOrnament},
  {6,      125,     5,   kBlank},
  {6,      130,     1,   kVertical},

  {7,        1,     1,   kBottomLeft},
  {7,        2,    11,   kHorizontal},
  {7,       13,     1,   kTeeUp},
  {7,       14,    13,   kHorizontal},
  {7,       27,     1,   kTeeUp},
  {7,       28,    17,   kHorizontal},
  {7,       45,     1,   kTeeUp},
  {7,       46,    20,   kHorizontal},
  {7,       66,     1,   kTeeUp},
  {7,       67,    11,   kHorizontal},
  {7,       78,     1,   kBottomRight},
  {7,       79,     4,   kBlank},
};
// clang-format on

constexpr int LineLength(int line) {
  return kHeaderLineLengths[static_cast<std::size_t>(line - 1)];
}

// True when the runs of every line follow one another without gap or overlap
// from column 1, and each line ends at the length `kHeaderLineLengths` names.
constexpr bool RunsTileTheLines() {
  int line = 0;
  int next_column = 1;
  for (const TemplateRun& run : kTemplateRuns) {
    if (run.line != line) {
      if (run.line != line + 1) return false;
      if (line > 0 && next_column != LineLength(line) + 1) return false;
      line = run.line;
      next_column = 1;
    }
    if (run.start_column != next_column || run.count < 1) return false;
    next_column += run.count * static_cast<int>(run.bytes.size());
  }
  return line == kHeaderLineCount &&
         next_column == LineLength(kHeaderLineCount) + 1;
}
static_assert(RunsTileTheLines(), "template runs must tile each line exactly");

std::array<std::string, kHeaderLineCount> BuildTemplate() {
  std::array<std::string, kHeaderLineCount> lines;
  for (const TemplateRun& run : kTemplateRuns) {
    std::string& line = lines[static_cast<std::size_t>(run.line - 1)];
    for (int i = 0; i < run.count; ++i) line += run.bytes;
  }
  return lines;
}

}  // namespace

const std::array<std::string, kHeaderLineCount>& HeaderTemplate() {
  static const std::array<std::string, kHeaderLineCount> lines =
      BuildTemplate();
  return lines;
}

void OverlayField(std::string& line, int start_column, int width,
                  std::string_view text) {
  if (start_column < 1 ||
      static_cast<std::size_t>(start_column) > line.size()) {
    RaiseFailure(FailureNumber::kIllegalFunctionCall);
  }
  if (width <= 0) return;
  const std::size_t start = static_cast<std::size_t>(start_column) - 1;
  const std::size_t count = std::min(
      {static_cast<std::size_t>(width), text.size(), line.size() - start});
  line.replace(start, count, text.substr(0, count));
}

}  // namespace qav

// SPDX-License-Identifier: MIT
// Text in colour for a console that takes no control sequences: its SGR
// sequences turned into the character attributes such a console keeps for
// each cell (4 bits of foreground, 4 of background: blue 1, green 2, red 4,
// bright 8).
#ifndef QAV_PLATFORM_CONSOLE_ATTRIBUTES_H_
#define QAV_PLATFORM_CONSOLE_ATTRIBUTES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qav {

// A run of text shown with one attribute.
struct ConsoleRun {
  std::uint16_t attributes = 0;
  std::string text;
};

// `bytes` as runs in order, with `plain` (the console's own attribute) in
// force at the start and after a reset. The colour numbers of the 16 colours
// (30-37, 90-97, 40-47, 100-107, 39 and 49 for the plain colours) set the
// attribute; 38 and 48 with their colour values, and every other number,
// change nothing; every other control sequence is left out.
std::vector<ConsoleRun> ConsoleRunsOf(std::string_view bytes,
                                      std::uint16_t plain);

}  // namespace qav

#endif  // QAV_PLATFORM_CONSOLE_ATTRIBUTES_H_

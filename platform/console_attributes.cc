// SPDX-License-Identifier: MIT
#include "platform/console_attributes.h"

#include <algorithm>

namespace qav {
namespace {

constexpr char kEscape = '\x1b';
constexpr std::uint16_t kForegroundBits = 0x0F;
constexpr std::uint16_t kBackgroundBits = 0xF0;
constexpr std::uint16_t kBright = 8;

// The console's number for ANSI colour `ansi` (0 to 7: red 1, green 2,
// blue 4, the other way round from the console's bits).
std::uint16_t ConsoleColour(int ansi) {
  const auto bits = static_cast<std::uint16_t>(ansi);
  return static_cast<std::uint16_t>(((bits & 1U) << 2) | (bits & 2U) |
                                    ((bits & 4U) >> 2));
}

// The numbers of a sequence's parameters; empty ones count as 0.
std::vector<int> ParametersOf(std::string_view parameters) {
  std::vector<int> numbers(1, 0);
  for (const char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 10000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

void ApplySgr(const std::vector<int>& numbers, std::uint16_t plain,
              std::uint16_t& pen) {
  const auto set = [&pen](std::uint16_t bits, std::uint16_t value) {
    pen = static_cast<std::uint16_t>((pen & ~bits) | value);
  };
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) {
      pen = plain;
    } else if (n >= 30 && n <= 37) {
      set(kForegroundBits, ConsoleColour(n - 30));
    } else if (n >= 90 && n <= 97) {
      set(kForegroundBits, ConsoleColour(n - 90) | kBright);
    } else if (n >= 40 && n <= 47) {
      set(kBackgroundBits,
          static_cast<std::uint16_t>(ConsoleColour(n - 40) << 4));
    } else if (n >= 100 && n <= 107) {
      set(kBackgroundBits,
          static_cast<std::uint16_t>((ConsoleColour(n - 100) | kBright) << 4));
    } else if (n == 39) {
      set(kForegroundBits, plain & kForegroundBits);
    } else if (n == 49) {
      set(kBackgroundBits, plain & kBackgroundBits);
    } else if ((n == 38 || n == 48) && i + 1 < numbers.size()) {
      // A colour of 256 or of 24 bits: its values are passed over.
      i += numbers[i + 1] == 2 ? 4 : numbers[i + 1] == 5 ? 2 : 1;
    }
  }
}

// The end of the control sequence that starts at `at` (an ESC): past its
// final byte, or the end of `bytes`.
std::size_t SequenceEnd(std::string_view bytes, std::size_t at) {
  if (at + 1 >= bytes.size() || bytes[at + 1] != '[') {
    return std::min(at + 2, bytes.size());
  }
  std::size_t end = at + 2;
  while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) {
    ++end;
  }
  return std::min(end + 1, bytes.size());
}

}  // namespace

std::vector<ConsoleRun> ConsoleRunsOf(std::string_view bytes,
                                      std::uint16_t plain) {
  std::vector<ConsoleRun> runs;
  std::uint16_t pen = plain;
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes[at] == kEscape) {
      const std::size_t end = SequenceEnd(bytes, at);
      if (end - at >= 3 && bytes[at + 1] == '[' && bytes[end - 1] == 'm') {
        ApplySgr(ParametersOf(bytes.substr(at + 2, end - at - 3)), plain, pen);
      }
      at = end;
      continue;
    }
    const std::size_t next = std::min(bytes.find(kEscape, at), bytes.size());
    if (runs.empty() || runs.back().attributes != pen) {
      runs.push_back({pen, {}});
    }
    runs.back().text.append(bytes.substr(at, next - at));
    at = next;
  }
  return runs;
}

}  // namespace qav

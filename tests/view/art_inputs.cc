// SPDX-License-Identifier: MIT
#include "tests/view/art_inputs.h"

#include <cstdio>
#include <string_view>

namespace qav {
namespace {

std::string Repeated(std::string_view unit, std::size_t size) {
  std::string bytes;
  bytes.reserve(size + unit.size());
  while (bytes.size() < size) bytes += unit;
  bytes.resize(size);
  return bytes;
}

}  // namespace

std::string TextLinesArt(std::size_t size) {
  std::string line = "@X1F\xC9";
  line.append(20, '\xCD');
  line += " The Board of the Month ";
  for (int i = 0; i < 9; ++i) line += "\xB0\xB1\xB2";
  line += "\xBB\r\n";
  return Repeated(line, size);
}

std::string LineFeedsArt(std::size_t size) { return std::string(size, '\n'); }

std::string ColourCodesArt(std::size_t size) {
  std::string unit;
  for (int i = 0; i < 256 * 80; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "@X%02X%c", i % 256, 'A' + i % 256 % 26);
    unit += code;
    if (i % 80 == 79) unit += "\r\n";
  }
  return Repeated(unit, size);
}

}  // namespace qav

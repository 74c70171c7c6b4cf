// SPDX-License-Identifier: MIT
// Builders of the inputs many tests share: configuration files, listing
// entries and header configurations; and the lines of an output, and its
// report lines with their addresses masked.
#ifndef QAV_TESTS_SUPPORT_BUILDERS_H_
#define QAV_TESTS_SUPPORT_BUILDERS_H_

#include <algorithm>
#include <array>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "header/config_file.h"
#include "tests/support/fake_host.h"
#include "tests/support/scratch_dir.h"

namespace qav {

// The five colour lines of a clean configuration: frame, ornaments,
// titles, values, labels.
inline const std::string kColourLines =
    "@X1F\r\n@X2E\r\n@X3D\r\n@X4C\r\n@X5B\r\n";

// A configuration file: the count line, a line for each description, the
// path prefix, the two titles and the five colour lines, each with CR LF.
inline std::string ConfigFileText(std::string_view count,
                                  const std::vector<std::string>& descriptions,
                                  std::string_view path = "",
                                  std::string_view title1 = "First title",
                                  std::string_view title2 = "Second title") {
  std::string bytes = std::string(count) + "\r\n";
  for (const std::string& description : descriptions) {
    bytes += description + "\r\n";
  }
  return bytes + std::string(path) + "\r\n" + std::string(title1) + "\r\n" +
         std::string(title2) + "\r\n" + kColourLines;
}

// An entry line of a listing: `name` padded to 14 columns, `size`
// right-aligned in columns 15 to 21, then a date and a description.
inline std::string EntryLine(std::string_view name, std::string_view size) {
  std::string line(name);
  line.resize(std::max<std::size_t>(line.size(), 14), ' ');
  line += std::string(7 - std::min<std::size_t>(7, size.size()), ' ');
  line += size;
  return line + "  01-02-93  A file\r\n";
}

// `text`, UTF-8, written in UTF-16 as Windows editors save "Unicode"
// (little-endian) and "Unicode big endian", with the byte order mark
// before it where `mark`.
inline std::string Utf16Text(std::u8string_view text, bool big_endian,
                             bool mark = true) {
  std::string bytes;
  const auto put = [&](char32_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  };
  if (mark) put(0xFEFF);
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    put(point);
    i += length;
  }
  return bytes;
}

// The listing most runs read: one entry of 100 bytes.
inline const std::string kOneEntryListing = "A.ZIP         100\r\n";

// The listings of a run over three directories.
inline constexpr std::array<std::string_view, 3> kThreeListings = {
    "DIR1", "DIR2", "DIR3"};

// An in-memory folder for a run over three directories: `config` as
// QAV.CFG, and the listings DIR1 to DIR3 (their names after `prefix`),
// each `listing`.
inline FakeHost WithListings(std::string_view config,
                             std::string_view listing = kOneEntryListing,
                             std::string_view prefix = "") {
  FakeHost host;
  host.files["QAV.CFG"] = config;
  for (const std::string_view name : kThreeListings) {
    host.files[std::string(prefix) + std::string(name)] = listing;
  }
  return host;
}

// The same in a folder on disk, `dir`; no QAV.CFG for an empty `config`.
inline const ScratchDir& WithListings(
    const ScratchDir& dir, std::string_view config,
    std::string_view listing = kOneEntryListing) {
  if (!config.empty()) dir.Write("QAV.CFG", config);
  for (const std::string_view name : kThreeListings) dir.Write(name, listing);
  return dir;
}

// Directories numbered from 1 with `descriptions`, their listings under
// `path`; no titles and no colour codes.
inline HeaderConfig HeaderConfigOf(const std::vector<std::string>& descriptions,
                                   std::string path = "") {
  HeaderConfig config;
  config.directory_count = static_cast<std::int16_t>(descriptions.size());
  config.listing_path = std::move(path);
  for (std::size_t i = 0; i < descriptions.size(); ++i) {
    config.directories.push_back({std::to_string(i + 1), descriptions[i]});
  }
  return config;
}

// The lines of `text` between its line ends `line_end`, without them; the
// bytes after the last line end, if any, are its last line.
inline std::vector<std::string> LinesOf(std::string_view text,
                                        std::string_view line_end = "\n") {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(line_end, start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + line_end.size();
  }
  return lines;
}

// `output` with the address of every report line as "SSSS:OOOO".
inline std::string MaskedReports(const std::string& output) {
  static const std::regex kAddress("at address [0-9A-F]{4}:[0-9A-F]{4}");
  return std::regex_replace(output, kAddress, "at address SSSS:OOOO");
}

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_BUILDERS_H_

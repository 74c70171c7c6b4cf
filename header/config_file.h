// SPDX-License-Identifier: MIT
// The configuration file "QAV.CFG": read whole into a line store, then the
// `HeaderConfig` derived from it, and the file names it yields. Line 1 holds
// the number of directories N; the lines after it hold, by their place
// relative to N, the descriptions, the path prefix, the two titles and the
// five colour codes.
#ifndef QAV_HEADER_CONFIG_FILE_H_
#define QAV_HEADER_CONFIG_FILE_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "header/text_fields.h"
#include "textio/colour_code.h"
#include "textio/line_files.h"

namespace qav {

inline constexpr std::string_view kConfigFileName = "QAV.CFG";

// Lines kept of the configuration file; later lines are read and ignored.
inline constexpr std::size_t kConfigLineRoom = 110;

struct DirectoryText {
  std::string number_text;  // decimal digits, no sign position: "7", "12"
  std::string description;
};

struct HeaderConfig {
  std::int16_t directory_count = 0;
  std::string listing_path;  // prefix of listing and header names, as given
  std::string title_text1;
  std::string title_text2;
  // Colour codes: at most the first four bytes of their lines.
  std::string frame_colour;
  std::string ornament_colour;
  std::string title_colour;
  std::string value_colour;
  std::string label_colour;
  // Directory i (1-based) is directories[i - 1].
  std::vector<DirectoryText> directories;
};

// What a line of the configuration gives the header.
enum class ConfigLineKind {
  kCount,        // line 1: the number of directories N
  kDescription,  // lines 2 to N+1: a directory's description
  kPathPrefix,   // the prefix of listing and header names
  kTitle,        // a title, cut to its field in the header
  kColour,       // a colour code: the first bytes of its line
  kUnused,       // past the last colour code
};

// What a line of the configuration is: its kind, the words of its role as
// the user reads it ("title 1"; a description's, "description of
// directory", take its directory after them: `RoleName`), the columns of
// the header it fills (the bytes kept of a colour code's line; 0 for none),
// the member of `HeaderConfig` it sets (for the lines after the
// descriptions; else none) and the directory a description is of.
struct ConfigLineRole {
  ConfigLineKind kind;
  std::string_view label;
  int width = 0;
  std::string HeaderConfig::*member = nullptr;
  int directory = 0;
};

// The roles of the lines that follow the descriptions, in their order.
// clang-format off
inline constexpr ConfigLineRole kRolesAfterDescriptions[] = {
  // kind                          label                      width             member
  {ConfigLineKind::kPathPrefix,  "path prefix",             0,                &HeaderConfig::listing_path},
  {ConfigLineKind::kTitle,       "title 1",                 kTitle1Width,     &HeaderConfig::title_text1},
  {ConfigLineKind::kTitle,       "title 2",                 kTitle2Width,     &HeaderConfig::title_text2},
  {ConfigLineKind::kColour,      "colour of the frame",     kColourCodeBytes, &HeaderConfig::frame_colour},
  {ConfigLineKind::kColour,      "colour of the ornaments", kColourCodeBytes, &HeaderConfig::ornament_colour},
  {ConfigLineKind::kColour,      "colour of the titles",    kColourCodeBytes, &HeaderConfig::title_colour},
  {ConfigLineKind::kColour,      "colour of the values",    kColourCodeBytes, &HeaderConfig::value_colour},
  {ConfigLineKind::kColour,      "colour of the labels",    kColourCodeBytes, &HeaderConfig::label_colour},
};
// clang-format on

// The lines that follow the descriptions: lines N+2 to N+9.
inline constexpr int kLinesAfterDescriptions =
    static_cast<int>(std::size(kRolesAfterDescriptions));

// The last line that a configuration of `count` directories uses: its last
// colour code, line N+9.
constexpr int LastConfigLine(int count) {
  return count + 1 + kLinesAfterDescriptions;
}

// The most directories a configuration can hold: its last line must fit
// the store.
inline constexpr int kMaxDirectoryCount =
    static_cast<int>(kConfigLineRoom) - 1 - kLinesAfterDescriptions;
static_assert(LastConfigLine(kMaxDirectoryCount) ==
              static_cast<int>(kConfigLineRoom));

// What line `line` (1-based) is in a configuration of `count` directories.
ConfigLineRole ConfigLineRoleOf(int line, int count);

// The role of `role` as the user reads it: "description of directory 2",
// "title 1", "not used".
std::string RoleName(const ConfigLineRole& role);

// The configuration file's lines, as read, the first in front.
using ConfigLines = std::vector<std::string>;

// The configuration file as read: the line store, and how many lines
// followed the last one it has room for.
struct ConfigFileRead {
  ConfigLines lines;
  std::uint64_t lines_past_room = 0;  // 64 bits: a file may hold 4 Gi
  // What reading met of the traps, and the lines after a 1Ah that ended
  // the file, which are not read.
  InputSigns signs;
  std::int64_t lines_after_end_mark = 0;
};

// Line `number` (1-based) of `lines`; a line past the last one read (or a
// number below 1) reads as the empty text.
std::string ConfigLine(const ConfigLines& lines, int number);

// Reads "QAV.CFG" from the current folder into the line store, counting the
// lines past its room and the lines after a 1Ah, and closes it. Raises what
// opening or reading it reports (53 when it is missing).
ConfigFileRead ReadConfigLines(LineFiles& files);

// The number of directories that line 1 of the store gives: its numeric
// value rounded to a 16-bit integer. Raises 6 "Overflow" for a count that
// does not round into one (or a failure of its number text).
std::int16_t DirectoryCountOf(const ConfigLines& lines);

// Derives the configuration of `count` directories (`DirectoryCountOf` the
// store) from the line store; a missing line reads as an empty text.
// Raises 9 "Subscript out of range" for a count below 0 or above
// `kMaxDirectoryCount`.
HeaderConfig DeriveHeaderConfig(const ConfigLines& lines, std::int16_t count);

// `DeriveHeaderConfig` of the count the store gives, raising what
// `DirectoryCountOf` raises.
HeaderConfig DeriveHeaderConfig(const ConfigLines& lines);

// `DeriveHeaderConfig` of the line store `ReadConfigLines` reads.
HeaderConfig LoadConfiguration(LineFiles& files);

// The names of a directory's listing file and header file: the configured
// path prefix, "DIR" and the directory's number, joined with nothing
// between them; the header adds ".HED".
//
// `listing_path` + "DIR" + number text of `directory`: "C:\FILES\DIR12".
// REQUIRES: 1 <= directory <= config.directories.size().
std::string ListingFileName(const HeaderConfig& config, int directory);

// `ListingFileName` + ".HED".
std::string HeaderFileName(const HeaderConfig& config, int directory);

}  // namespace qav

#endif  // QAV_HEADER_CONFIG_FILE_H_

// The configuration file "QAV.CFG": read whole into a line store, then the
// `HeaderConfig` derived from it, and the file names it yields. Line 1 holds
// the number of directories N; the lines after it hold, by their place
// relative to N, the descriptions, the path prefix, the two titles and the
// five colour codes.
#ifndef QAV_HEADER_CONFIG_FILE_H_
#define QAV_HEADER_CONFIG_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textio/line_files.h"

namespace qav {

inline constexpr std::string_view kConfigFileName = "QAV.CFG";

// Lines kept of the configuration file; later lines are read and ignored.
inline constexpr std::size_t kConfigLineRoom = 110;

// The lines that follow the descriptions: the path prefix, two titles and
// five colour codes.
inline constexpr int kLinesAfterDescriptions = 8;

// The most directories a configuration can hold: line N+9, the last colour
// code, must fit the store.
inline constexpr int kMaxDirectoryCount =
    static_cast<int>(kConfigLineRoom) - 1 - kLinesAfterDescriptions;

// A colour code is the first bytes of its line, at most this many.
inline constexpr std::size_t kColourCodeBytes = 4;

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

// The configuration file's lines, as read, the first in front.
using ConfigLines = std::vector<std::string>;

// The configuration file as read: the line store, and how many lines
// followed the last one it has room for.
struct ConfigFileRead {
  ConfigLines lines;
  std::size_t lines_past_room = 0;
};

// Reads "QAV.CFG" from the current folder into the line store, counting the
// lines past its room, and closes it. Raises what opening or reading it
// reports (53 when it is missing).
ConfigFileRead ReadConfigLines(LineFiles& files);

// Derives the configuration from the line store; a missing line reads as an
// empty text. Raises 6 "Overflow" for a count that does not round into a
// 16-bit integer (or a failure of its number text), 9 "Subscript out of
// range" for a count below 0 or above `kMaxDirectoryCount`.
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

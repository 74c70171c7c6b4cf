// Everything a run takes from the configuration file, derived once when the
// run starts and only read afterwards.
#ifndef QAV_HEADER_HEADER_CONFIG_H_
#define QAV_HEADER_HEADER_CONFIG_H_

#include <cstdint>
#include <string>
#include <vector>

namespace qav {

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

}  // namespace qav

#endif  // QAV_HEADER_HEADER_CONFIG_H_

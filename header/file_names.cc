#include "header/file_names.h"

namespace qav {

std::string ListingFileName(const HeaderConfig& config, int directory) {
  const DirectoryText& text =
      config.directories[static_cast<std::size_t>(directory - 1)];
  return config.listing_path + "DIR" + text.number_text;
}

std::string HeaderFileName(const HeaderConfig& config, int directory) {
  return ListingFileName(config, directory) + ".HED";
}

}  // namespace qav

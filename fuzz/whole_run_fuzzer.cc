// SPDX-License-Identifier: MIT
// libFuzzer target: a whole run over a configuration and one listing taken
// from the input, in memory. The input is the configuration file's bytes,
// then the three bytes FF FE FD, then the listing's bytes (every directory
// reads the same listing; without the separator the listing is empty). Of
// every header the run writes, each of the seven lines keeps its template
// length (with CR LF after each but the last) and every colour code stands at
// its columns, whatever the texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "failure/failure.h"
#include "header/config_file.h"
#include "tests/support/fake_host.h"
#include "tests/support/forwarding_host.h"
#include "textio/line_files.h"

namespace {

constexpr std::string_view kSeparator = "\xFF\xFE\xFD";
// Directories past this many find no listing: the run ends there.
constexpr int kListingsGiven = 4;

// Gives the listing under every name a run reads but the configuration.
class ListingHost final : public qav::ForwardingHost {
 public:
  ListingHost(qav::FakeHost& files, std::string listing)
      : ForwardingHost(files), files_(files), listing_(std::move(listing)) {}

  qav::HostFile OpenForReading(std::string_view name) override {
    if (name != "QAV.CFG" && given_ < kListingsGiven &&
        files_.files.try_emplace(std::string(name), listing_).second) {
      ++given_;
    }
    return ForwardingHost::OpenForReading(name);
  }

 private:
  qav::FakeHost& files_;
  std::string listing_;
  int given_ = 0;
};

constexpr std::size_t kLineLengths[] = {82, 102, 94, 106, 94, 130, 82};

struct Slot {
  int line;    // 1-based
  int column;  // 1-based
};

// The columns of each code.
constexpr Slot kFrameSlots[] = {
    {1, 1},   {2, 17}, {2, 78}, {2, 98}, {3, 17}, {3, 90}, {4, 17},  {4, 82},
    {4, 102}, {5, 17}, {5, 90}, {6, 17}, {6, 43}, {6, 73}, {6, 106}, {6, 126}};
constexpr Slot kOrnamentSlots[] = {{2, 3}, {2, 84}, {3, 3}, {3, 76},
                                   {4, 3}, {4, 88}, {5, 3}, {5, 76},
                                   {6, 3}, {6, 112}};
constexpr Slot kLabelSlots[] = {{4, 23}, {6, 23}, {6, 49}, {6, 79}};
constexpr Slot kTitleSlots[] = {{2, 23}};
constexpr Slot kValueSlots[] = {{4, 41}, {6, 33}, {6, 59}, {6, 91}};
constexpr Slot kResetSlots[] = {{7, 79}};
constexpr Slot kMarkSlots[] = {{5, 85}};

// The header cut into its lines by the template lengths, each followed
// by CR LF but the last; nothing when its length or a line end is not
// where the lengths put it. (A field can hold CR LF: a line read from a
// file keeps a CR after an LF.)
std::optional<std::vector<std::string>> LinesOf(const std::string& header) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t length : kLineLengths) {
    if (!lines.empty()) {
      if (header.compare(at, qav::kLineEnd.size(), qav::kLineEnd) != 0) {
        return std::nullopt;
      }
      at += qav::kLineEnd.size();
    }
    if (header.size() < at + length) return std::nullopt;
    lines.push_back(header.substr(at, length));
    at += length;
  }
  if (at != header.size()) return std::nullopt;
  return lines;
}

template <std::size_t N>
void CheckCode(const std::vector<std::string>& lines, const Slot (&slots)[N],
               std::string_view code) {
  for (const Slot& slot : slots) {
    const std::string& line = lines[static_cast<std::size_t>(slot.line - 1)];
    const auto at = static_cast<std::size_t>(slot.column - 1);
    if (line.compare(at, code.size(), code) != 0) std::abort();
  }
}

void CheckHeader(const std::string& header, const qav::HeaderConfig& config) {
  const std::optional<std::vector<std::string>> cut = LinesOf(header);
  if (!cut) std::abort();
  const std::vector<std::string>& lines = *cut;
  CheckCode(lines, kFrameSlots, config.frame_colour);
  CheckCode(lines, kOrnamentSlots, config.ornament_colour);
  CheckCode(lines, kLabelSlots, config.label_colour);
  CheckCode(lines, kTitleSlots, config.title_colour);
  CheckCode(lines, kValueSlots, config.value_colour);
  CheckCode(lines, kResetSlots, "@X07");
  CheckCode(lines, kMarkSlots, "MWZ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find(kSeparator);
  const std::string config_bytes(input.substr(0, split));
  const std::string listing(split == std::string_view::npos
                                ? std::string_view()
                                : input.substr(split + kSeparator.size()));

  qav::FakeHost files;
  files.files["QAV.CFG"] = config_bytes;
  ListingHost host(files, listing);
  qav::RunProgram(host);
  if (files.OpenCount() != 0) std::abort();

  // The configuration as the run read it, for the codes it placed.
  qav::FakeHost config_host;
  config_host.files["QAV.CFG"] = config_bytes;
  qav::LineFiles config_files(config_host);
  qav::HeaderConfig config;
  try {
    config = qav::LoadConfiguration(config_files);
  } catch (const qav::Failure&) {
    return 0;  // the run failed there too: it wrote no header
  }
  for (const std::string& opened : files.opened) {
    if (!opened.starts_with("write ")) continue;
    CheckHeader(files.files.at(opened.substr(6)), config);
  }
  return 0;
}

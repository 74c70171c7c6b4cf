// libFuzzer target: the block line reader and the scan that steps over
// plain lines must read any bytes exactly as the byte-at-a-time reference
// reader does, whatever the read block size (taken from the first byte).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fake_host.h"
#include "tests/support/reference_line_reader.h"
#include "textio/line_files.h"

namespace {

std::vector<std::string> ReadLines(qav::FakeHost& host) {
  qav::LineFiles files(host);
  files.OpenInput(qav::kInputFileNumber, "F");
  std::vector<std::string> lines;
  while (!files.AtEnd(qav::kInputFileNumber)) {
    lines.push_back(files.ReadLine(qav::kInputFileNumber));
  }
  return lines;
}

std::vector<std::string> ScanHeads(qav::FakeHost& host) {
  qav::LineFiles files(host);
  files.OpenInput(qav::kInputFileNumber, "F");
  std::array<char, 21> head;
  std::vector<std::string> heads;
  files.ScanLines(
      qav::kInputFileNumber, head, {' ', '%'},
      [&](std::string_view line_head) { heads.emplace_back(line_head); });
  return heads;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0 || size > 30000) return 0;  // within the text room
  qav::FakeHost host;
  host.read_block_limit = 1 + data[0] % 97;
  host.files["F"].assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string> expected =
      qav::ReferenceLines(host.files["F"]);
  if (ReadLines(host) != expected) std::abort();
  std::vector<std::string> expected_heads;
  for (const std::string& line : expected) {
    if (line.empty() || line[0] == ' ' || line[0] == '%') continue;
    expected_heads.push_back(line.substr(0, 21));
  }
  if (ScanHeads(host) != expected_heads) std::abort();
  return 0;
}

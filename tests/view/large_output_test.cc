// SPDX-License-Identifier: MIT
// Forms far larger than any buffer of the viewer: their bytes are those the
// viewer made when it built each form whole before writing it, they reach
// standard output in pieces of bounded size, and a refusal midway is said
// once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_errors.h"
#include "tests/support/fake_host.h"
#include "tests/support/forwarding_host.h"
#include "tests/view/art_inputs.h"
#include "view/form_output.h"
#include "view/view_program.h"

namespace qav {
namespace {

constexpr std::size_t kInputBytes = std::size_t{1024} * 1024;

// FNV-1a, 64 bits.
std::uint64_t Digest(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3;
  }
  return hash;
}

// Records the size of each write to standard output, and refuses the
// writes after the first `accepted` with "No space left on device".
class PieceHost final : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;

  void StoreStandardOutput(std::string_view bytes) override {
    if (pieces.size() == accepted) {
      RaiseHostFailure(HostOperation::kReadStoreOrClose, ENOSPC);
    }
    pieces.push_back(bytes.size());
    ForwardingHost::StoreStandardOutput(bytes);
  }

  std::size_t accepted = static_cast<std::size_t>(-1);
  std::vector<std::size_t> pieces;
};

// The viewer's arguments, a list of words.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const std::size_t end = std::min(line.find(' '), line.size());
    words.push_back(line.substr(0, end));
    line.remove_prefix(std::min(end + 1, line.size()));
  }
  return words;
}

void AddInputs(FakeHost& host) {
  host.files["TEXT.HED"] = TextLinesArt(kInputBytes);
  host.files["FEEDS.HED"] = LineFeedsArt(kInputBytes);
  host.files["COLOURS.HED"] = ColourCodesArt(kInputBytes);
}

// The sizes and digests are those of the forms as the viewer made them
// when it built each whole before writing it.
TEST(LargeOutputTest, FormsAreTheBytesOfTheWholeFormInBoundedPieces) {
  const struct {
    const char* arguments;
    std::size_t size;
    std::uint64_t digest;
  } kCases[] = {
      {"--plain TEXT.HED", 2282972, 0x07F6F1E8E6A0313A},
      {"--terminal --colors=16 TEXT.HED", 2468808, 0xA29512BC89295716},
      {"--terminal TEXT.HED", 2787384, 0x9573E86E74FADA8A},
      {"--terminal --ice TEXT.HED", 2787384, 0x9573E86E74FADA8A},
      {"--ansi TEXT.HED", 995627, 0x3B228AEDA90F1469},
      {"--ansi --ice TEXT.HED", 995627, 0x324C35AE6EC4E29E},
      {"--html TEXT.HED", 2801962, 0x9E5873B8DEFA0971},
      {"--html --ice TEXT.HED", 2801962, 0x9E5873B8DEFA0971},
      {"--plain FEEDS.HED", 1048576, 0xFB11473F57A22325},
      {"--terminal --colors=16 FEEDS.HED", 1048576, 0xFB11473F57A22325},
      {"--terminal FEEDS.HED", 1048576, 0xFB11473F57A22325},
      {"--terminal --ice FEEDS.HED", 1048576, 0xFB11473F57A22325},
      {"--ansi FEEDS.HED", 2097281, 0xFF606B00F7BD1F91},
      {"--ansi --ice FEEDS.HED", 2097281, 0x4DC4EF8BEE149146},
      {"--html FEEDS.HED", 12584218, 0x76ACA221CDDD8DE6},
      {"--html --ice FEEDS.HED", 12584218, 0x76ACA221CDDD8DE6},
      {"--plain COLOURS.HED", 211281, 0xF0C3D1CC69434F95},
      {"--terminal --colors=16 COLOURS.HED", 2517077, 0x7373A8E9D05A281E},
      {"--terminal COLOURS.HED", 7225179, 0x59F61E41C891603C},
      {"--terminal --ice COLOURS.HED", 7186059, 0x428AF52F72FE59F8},
      {"--ansi COLOURS.HED", 2718055, 0xC4CFEE5F1BE7D131},
      {"--ansi --ice COLOURS.HED", 2718055, 0x3DD33DC83CD45DE6},
      {"--html COLOURS.HED", 6162326, 0x7775BDD3A3D19195},
      {"--html --ice COLOURS.HED", 6031926, 0x603812D975FC9DFD},
      {"--plain TEXT.HED COLOURS.HED", 2494253, 0x3282D30494347368},
      {"--html TEXT.HED FEEDS.HED COLOURS.HED", 21546046, 0xF47F1319E0BA9988},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments);
    FakeHost base;
    AddInputs(base);
    PieceHost host(base);
    EXPECT_EQ(RunViewer(host, Words(c.arguments)), 0) << base.standard_error;
    EXPECT_EQ(base.standard_output.size(), c.size);
    EXPECT_EQ(Digest(base.standard_output), c.digest);
    // A piece is handed on once it reaches its size, so none exceeds it by
    // more than what one character makes.
    ASSERT_FALSE(host.pieces.empty());
    EXPECT_LE(*std::max_element(host.pieces.begin(), host.pieces.end()),
              kFormPieceBytes + 64);
  }
}

// Standard output that refuses a piece in the middle of a form: what went
// before stays as it was written, the refusal is said once, the form is
// given up and no later file is read (a page too: each file's section is
// written before the next file is read).
TEST(LargeOutputTest, ARefusalMidwayIsSaidOnceAndEndsTheShowing) {
  const struct {
    const char* arguments;
    std::size_t files_read;
  } kCases[] = {
      {"--plain TEXT.HED COLOURS.HED", 1},
      {"--terminal TEXT.HED COLOURS.HED", 1},
      {"--ansi TEXT.HED COLOURS.HED", 1},
      {"--html TEXT.HED COLOURS.HED", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments);
    FakeHost whole;
    AddInputs(whole);
    ASSERT_EQ(RunViewer(whole, Words(c.arguments)), 0);
    FakeHost base;
    AddInputs(base);
    PieceHost host(base);
    host.accepted = 3;
    EXPECT_EQ(RunViewer(host, Words(c.arguments)), 1);
    EXPECT_EQ(base.standard_error,
              "qav40-view: standard output: No space left on device\n");
    ASSERT_EQ(host.pieces.size(), 3u);
    EXPECT_EQ(base.standard_output,
              whole.standard_output.substr(0, base.standard_output.size()));
    EXPECT_EQ(base.opened.size(), c.files_read);
    EXPECT_EQ(base.OpenCount(), 0u);
  }
}

}  // namespace
}  // namespace qav

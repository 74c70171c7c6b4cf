// SPDX-License-Identifier: MIT
#include "textio/input_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/failures.h"
#include "tests/support/fake_host.h"
#include "tests/support/forwarding_host.h"
#include "tests/support/random_text.h"
#include "tests/support/reference_line_reader.h"
#include "textio/line_files.h"
#include "textio/line_scan.h"
#include "textio/text_limits.h"

namespace qav {
namespace {

using Lines = std::vector<std::string>;

// Reads every line of `bytes` the way the program does: the end test before
// every read, the reads cut into blocks of at most `block` bytes.
Lines ReadAll(std::string_view bytes, std::size_t block = 1 << 20) {
  FakeHost host;
  host.files["F"] = std::string(bytes);
  host.read_block_limit = block;
  LineFiles files(host);
  files.OpenInput(kInputFileNumber, "F");
  Lines lines;
  while (!files.AtEnd(kInputFileNumber)) {
    lines.push_back(files.ReadLine(kInputFileNumber));
  }
  EXPECT_TRUE(files.AtEnd(kInputFileNumber)) << "the end mark stays set";
  EXPECT_FAILURE(files.ReadLine(kInputFileNumber),
                 FailureNumber::kInputPastEndOfFile);
  files.CloseAll();
  EXPECT_EQ(host.OpenCount(), 0u);
  return lines;
}

struct ReadCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

const std::vector<ReadCase>& ReadCases() {
  // clang-format off
  static const std::vector<ReadCase> cases = {
      // name                      bytes                         lines
      {"empty file",               "",                           {}},
      {"only 1Ah",                 "\x1A",                       {}},
      {"CR LF, last line bare",    "ABC\r\nDEF",                 {"ABC", "DEF"}},
      {"CR LF then 1Ah",           "ABC\r\n\x1A",                {"ABC"}},
      {"CR alone ends a line",     "ABC\rDEF\r\n",               {"ABC", "DEF"}},
      {"CR CR LF",                 "ABC\r\r\nDEF",               {"ABC", "", "DEF"}},
      {"LF alone is data",         "ABC\nDEF\n",                 {"ABC\nDEF\n"}},
      {"CR after stray LF",        "A\n\rB\r\n",                 {"A\n\rB"}},
      {"CR after LF run",          "A\n\n\rB\rC",                {"A\n\n\rB", "C"}},
      {"CR after CR after LF",     "A\n\r\rB",                   {"A\n\r", "B"}},
      {"CR LF LF",                 "A\r\n\nB\r\n",               {"A", "\nB"}},
      {"NUL dropped",              std::string("AB\0C\r\n", 6),  {"ABC"}},
      {"NUL between LF and CR",    std::string("A\n\0\rB", 5),   {"A\n\rB"}},
      {"only NULs",                std::string("\0\0", 2),       {""}},
      {"1Ah ends the file",        "ABC\x1A" "DEF\r\n",          {"ABC"}},
      {"CR then 1Ah",              "ABC\r\x1A" "DEF",            {"ABC"}},
      {"empty lines",              "\r\n\r\n",                   {"", ""}},
      {"bytes kept as they are",   " \t\"a,b\"\f\x80\xFF \r\n",  {" \t\"a,b\"\f\x80\xFF "}},
  };
  // clang-format on
  return cases;
}

// The line number a diagnostic gives each line start of `bytes`, counted by
// reading the file again in blocks of at most `block` bytes. The starts are
// asked for in order, and then again from the last to the first, each an
// offset before the one asked for last: the numbers must be the same.
std::vector<std::int64_t> LineNumbersAtStarts(std::string_view bytes,
                                              std::size_t block) {
  FakeHost host;
  host.files["F"] = std::string(bytes);
  host.read_block_limit = block;
  InputFile file(host, host.OpenForReading("F"),
                 std::make_unique<ReadBuffer>());
  const std::vector<std::size_t> starts = ReferenceLineStarts(bytes);
  std::vector<std::int64_t> numbers;
  for (const std::size_t start : starts) {
    numbers.push_back(file.LineNumberAt(start));
  }
  std::vector<std::int64_t> backwards;
  for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
    backwards.insert(backwards.begin(), file.LineNumberAt(*start));
  }
  EXPECT_EQ(backwards, numbers) << "asked from the last line to the first";
  return numbers;
}

// Each case reads as it should, the reference reader agrees, and a
// diagnostic numbers each line as an editor does, each LF alone ending a
// line there.
TEST(InputFileTest, ReadsLinesByTheLineRules) {
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAll(c.bytes), c.lines);
    EXPECT_EQ(ReferenceLines(c.bytes), c.lines) << "reference reader";
    EXPECT_EQ(LineNumbersAtStarts(c.bytes, 3), EditorLineNumbers(c.lines));
  }
}

TEST(InputFileTest, BlockBoundariesChangeNothing) {
  for (const ReadCase& c : ReadCases()) {
    for (std::size_t block : {1, 2, 3, 5}) {
      SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(block));
      EXPECT_EQ(ReadAll(c.bytes, block), c.lines);
    }
  }
}

// Random files over the bytes the line rules care about, read with random
// block sizes, must read exactly as the byte-at-a-time reference does, and a
// diagnostic must number each line as an editor numbers the reference's.
TEST(InputFileTest, AgreesWithReferenceOnRandomFiles) {
  const std::string alphabet = std::string("ab \t\r\n\x1A", 7) + '\0';
  std::mt19937 random(40);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(random() % 70, ' ');
    for (char& byte : bytes) byte = alphabet[random() % alphabet.size()];
    const std::size_t block = 1 + random() % 40;
    const Lines expected = ReferenceLines(bytes);
    ASSERT_EQ(ReadAll(bytes, block), expected)
        << "bytes: " << ::testing::PrintToString(bytes) << " block " << block;
    ASSERT_EQ(LineNumbersAtStarts(bytes, block), EditorLineNumbers(expected))
        << "bytes: " << ::testing::PrintToString(bytes) << " block " << block;
  }
}

// A file's first bytes show UTF-16 by its byte order mark, or by a NUL in
// the same place of nearly every pair of bytes.
TEST(InputFileTest, TheFirstBytesShowAUtf16File) {
  using enum Utf16Form;
  const struct {
    std::string bytes;
    Utf16Form form;
    bool mark;
  } kCases[] = {
      {std::string("\xFF\xFE"
                   "1\0\r\0",
                   6),
       kLittleEndian, true},
      {std::string("\xFE\xFF\0"
                   "1",
                   4),
       kBigEndian, true},
      {std::string("3\0\r\0\n\0O\0n\0e\0", 12), kLittleEndian, false},
      {std::string("\0"
                   "3\0\r\0\n\0O\0n\0e",
                   12),
       kBigEndian, false},
      {std::string("3\0\r\0", 4), kNone, false},  // too few pairs to tell
      {"A.ZIP         100\r\n", kNone, false},
      {std::string("A\0B\0CD\r\nEF\0\0", 12), kNone, false},
      {"\xEF\xBB\xBF"
       "3\r\n",
       kNone, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(Utf16FormOf(c.bytes), c.form);
    EXPECT_EQ(HasUtf16ByteOrderMark(c.bytes), c.mark);
    FakeHost host;
    host.files["F"] = c.bytes + "\r\n";
    InputFile file(host, host.OpenForReading("F"),
                   std::make_unique<ReadBuffer>());
    file.AtEnd();
    EXPECT_EQ(file.signs().utf16, c.form);
  }
}

// A host that counts the bytes read again at an offset.
class CountingRereads final : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  std::size_t ReadBlockAt(HostFile file, std::uint64_t offset, char* buffer,
                          std::size_t size) noexcept override {
    const std::size_t got =
        ForwardingHost::ReadBlockAt(file, offset, buffer, size);
    reread += got;
    return got;
  }
  std::uint64_t reread = 0;
};

// Numbering every line start in order reads the file again once, not once
// per line; an earlier offset counts again from the start.
TEST(InputFileTest, NumberingLinesInOrderRereadsTheFileOnce) {
  FakeHost fake;
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += i % 7 == 0 ? "x\n\r\r\n" : "ab\r\n";
  fake.files["F"] = bytes;
  CountingRereads host(fake);
  InputFile file(host, host.OpenForReading("F"),
                 std::make_unique<ReadBuffer>());
  const std::vector<std::size_t> starts = ReferenceLineStarts(bytes);
  const std::vector<std::int64_t> numbers =
      EditorLineNumbers(ReferenceLines(bytes));
  ASSERT_EQ(starts.size(), 5000u);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    ASSERT_EQ(file.LineNumberAt(starts[i]), numbers[i]);
  }
  EXPECT_EQ(host.reread, starts.back());
  EXPECT_EQ(file.LineNumberAt(starts[10]), numbers[10]);
  EXPECT_EQ(host.reread, starts.back() + starts[10]);
}

// The lines after a 1Ah that ended the file, which a run does not read,
// counted as an editor shows them: the last one with no line end too, and
// after a 1Ah that is the last byte of a full block the lines of the
// blocks after it.
TEST(InputFileTest, LinesAfterTheEndMarkAreCountedAsAnEditorShowsThem) {
  // Lines that fill a read block but for its last byte.
  std::string full_block;
  while (full_block.size() + 100 < kReadBlockSize) {
    full_block += std::string(98, 'x') + "\r\n";
  }
  full_block += std::string(kReadBlockSize - 3 - full_block.size(), 'x');
  full_block += "\r\n";
  const struct {
    const char* what;
    std::string bytes;
    std::int64_t lines_after;
  } kCases[] = {
      {"a last line with no line end", "A\r\n\x1AX", 1},
      {"lines with and without ends",
       "A\r\n\x1A"
       "B\r\nC\nD",
       3},
      {"line ends, NULs and marks only", std::string("A\x1A\r\n\0\x1A\r\n", 8),
       0},
      {"the last byte of the file", "A\r\n\x1A", 0},
      {"the last byte of a full block",
       full_block + "\x1A"
                    "B\r\nC\r\n",
       2},
      {"the last byte of a full file", full_block + "\x1A", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.files["F"] = c.bytes;
    LineFiles files(host);
    files.OpenInput(kInputFileNumber, "F");
    while (!files.AtEnd(kInputFileNumber)) files.ReadLine(kInputFileNumber);
    EXPECT_EQ(files.LinesAfterEndMark(kInputFileNumber), c.lines_after);
    files.CloseFile(kInputFileNumber);
  }
}

// What a scan that passes over empty, blank-led and "%"-led lines visits.
// The heads of the lines that a scan of `bytes` visits.
Lines Scan(std::string_view bytes, std::size_t block,
           std::size_t head_size = 21) {
  FakeHost host;
  host.files["F"] = std::string(bytes);
  host.read_block_limit = block;
  LineFiles files(host);
  files.OpenInput(kInputFileNumber, "F");
  std::vector<char> head(head_size);
  Lines visited;
  files.ScanLines(
      kInputFileNumber, head, {' ', '%'},
      [&](std::string_view line_head) { visited.emplace_back(line_head); });
  EXPECT_TRUE(files.AtEnd(kInputFileNumber));
  return visited;
}

Lines ReferenceScan(std::string_view bytes) {
  Lines visited;
  for (const std::string& line : ReferenceLines(bytes)) {
    if (line.empty() || line[0] == ' ' || line[0] == '%') continue;
    visited.push_back(line.substr(0, 21));
  }
  return visited;
}

// Scans step over runs of plain lines a block at a time; whatever the bytes
// and the block sizes, they must visit exactly the lines the reference reads.
TEST(InputFileTest, ScanVisitsTheLinesTheReferenceReads) {
  // Mostly blank-led and entry lines ending in CR LF or CR, with NUL bytes
  // and a rare odd byte.
  const PieceDraw draw({" ", " ", " ", " ", "x", "x", "%", "\r\n", "\r\n", "\r",
                        std::string(1, '\0'), "\r", "\n", "\t", "\f", "\x80",
                        "\x1A", std::string(1, '\0')},
                       11, 96);
  std::mt19937 random(437);
  for (int round = 0; round < 4000; ++round) {
    std::string bytes;
    const std::size_t pieces_in_file = random() % 300;
    for (std::size_t i = 0; i < pieces_in_file; ++i) bytes += draw(random);
    const std::size_t block = round % 3 == 0 ? 1 << 20 : 1 + random() % 200;
    ASSERT_EQ(Scan(bytes, block), ReferenceScan(bytes))
        << "bytes: " << ::testing::PrintToString(bytes) << " block " << block;
  }
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Scan(c.bytes, 1 << 20), ReferenceScan(c.bytes));
  }
}

// Texts of passed-over lines with a few entry lines, each with one kind of
// line end: CR alone; CR, CR LF and LF CR mixed; CR LF with NUL bytes
// inside the lines.
std::vector<std::string> PlainTexts() {
  const std::string nul(1, '\0');
  std::vector<std::string> texts(3);
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    texts[0] += "   continued line " + n + "\r%note " + n + "\r" +
                (i % 3 == 1 ? "ENTRY" + n + ".ZIP    1" + n + "\r" : "");
    texts[1] += "   continued line " + n + "\r\n%note " + n + "\r" +
                "  more\n\r" + (i % 3 == 1 ? "ENTRY" + n + ".ZIP  2\r\n" : "");
    texts[2] += "   continued" + nul + " line " + n + nul + "\r\n%" + nul +
                "note\r\n" +
                (i % 3 == 1 ? "ENTRY" + n + ".ZIP  " + nul + "  3\r\n" : "");
  }
  return texts;
}

// The vector step must hand over to the exact reader at the right line
// whatever line byte falls at whatever place of a 64-byte chunk or a read
// block: each such byte, put at every offset of the first chunks of each
// plain text, read with blocks that end at every place too.
TEST(InputFileTest, ScanAgreesWithReferenceAtEveryChunkAndBlockEdge) {
  const std::vector<std::string> marks = {"\r",
                                          "\r\n",
                                          "\n\r",
                                          "\n",
                                          "\n\n\r",
                                          "\r\r",
                                          std::string(1, '\0'),
                                          std::string("\0\0", 2),
                                          std::string("\r\0\n", 3),
                                          "x",
                                          "\x1A"};
  for (const std::string& text : PlainTexts()) {
    for (const std::string& mark : marks) {
      ASSERT_GT(text.size(), 5 * kPlainChunkBytes);
      for (std::size_t at = 0; at <= 4 * kPlainChunkBytes + 4; ++at) {
        FakeHost host;
        std::string& bytes = host.files["F"];
        bytes = text;
        bytes.insert(at, mark);
        const Lines expected = ReferenceScan(bytes);
        // One set of files for every block size, as a run keeps its read
        // buffer from file to file.
        LineFiles files(host);
        for (const std::size_t block : {66, 67, 100, 129, 200, 1 << 20}) {
          host.read_block_limit = block;
          files.OpenInput(kInputFileNumber, "F");
          std::array<char, 21> head;
          Lines visited;
          files.ScanLines(kInputFileNumber, head, {' ', '%'},
                          [&](std::string_view line_head) {
                            visited.emplace_back(line_head);
                          });
          files.CloseFile(kInputFileNumber);
          ASSERT_EQ(visited, expected)
              << "bytes: " << ::testing::PrintToString(bytes) << " block "
              << block;
        }
      }
    }
  }
}

TEST(InputFileTest, ScanEnforcesTheTextRoomOnPassedOverLines) {
  for (const std::size_t length : {kMaxTextBytes, kMaxTextBytes + 1}) {
    SCOPED_TRACE(length);
    const std::string line = " " + std::string(length - 1, 'c');
    const std::string bytes = " a\r\n" + line + "\r\nEntry\r\n";
    if (length > kMaxTextBytes) {
      EXPECT_FAILURE(Scan(bytes, 1 << 20), FailureNumber::kOutOfStringSpace);
    } else {
      EXPECT_EQ(Scan(bytes, 1 << 20), (Lines{"Entry"}));
    }
  }
}

TEST(InputFileTest, LongLinesAreReadWholeUpToTheTextRoom) {
  const std::string longest(kMaxTextBytes, 'x');
  const std::string padded = " \t" + std::string(296, 'y') + ", ";
  EXPECT_EQ(ReadAll(padded + "\r\n" + longest + "\r\nz", 4096),
            (Lines{padded, longest, "z"}));

  FakeHost host;
  host.files["F"] = std::string(kMaxTextBytes + 1, 'x');
  LineFiles files(host);
  files.OpenInput(kInputFileNumber, "F");
  EXPECT_FAILURE(files.ReadLine(kInputFileNumber),
                 FailureNumber::kOutOfStringSpace);
}

TEST(InputFileTest, LinesLongerThanABlockSpanBlocks) {
  const std::string line(kMaxTextBytes, 'q');
  FakeHost host;
  host.read_block_limit = 1000;
  host.files["F"] = "A\r\n" + line + "\r\nB\r\n";
  LineFiles files(host);
  files.OpenInput(kInputFileNumber, "F");
  EXPECT_EQ(files.ReadLine(kInputFileNumber), "A");
  EXPECT_EQ(files.ReadLine(kInputFileNumber), line);
  EXPECT_EQ(files.ReadLine(kInputFileNumber), "B");
  EXPECT_TRUE(files.AtEnd(kInputFileNumber));
  EXPECT_EQ(Scan(host.files["F"], 1000),
            (Lines{"A", std::string(21, 'q'), "B"}));
}

// Runs of NUL bytes are dropped a block at a time: whatever their length
// and place (at a line start, inside a line, between a CR and its LF,
// between a stray LF and a CR, before a 1Ah or the end, in a passed-over
// line, as a line of their own) and wherever the read blocks cut them, the
// file reads and scans as the byte-at-a-time reference reads it, and a
// diagnostic numbers its lines alike.
TEST(InputFileTest, NulRunsAreDroppedWhereverBlocksCutThem) {
  const std::vector<std::string> texts = {
      "ENTRY.ZIP  1\r\n@ENTRY.ZIP  2\r\n",
      "ENTRY@.ZIP  1\r\n",
      "ENTRY.ZIP  1\r@\nNEXT\r\n",
      "ENTRY\n@\rSAME LINE\r\nNEXT\r\n",
      "ENTRY.ZIP  1\r\nLAST@\x1A"
      "AFTER\r\n",
      "ENTRY.ZIP  1\r\nLAST@",
      "ENTRY\r\n   continued@ line\r\n% note@\r\nNEXT\r\n",
      "ENTRY\r\n@\r\nNEXT\r\n",
  };
  for (const std::string& text : texts) {
    for (const std::size_t run :
         {1, 2, 7, 8, 9, 63, 64, 65, 66, 127, 128, 129, 200, 1000, 70000}) {
      std::string bytes = text;
      std::size_t at;
      while ((at = bytes.find('@')) != std::string::npos) {
        bytes.replace(at, 1, std::string(run, '\0'));
      }
      const Lines expected = ReferenceLines(bytes);
      for (const std::size_t block : {1, 5, 64, 66, 100, 1 << 20}) {
        SCOPED_TRACE(::testing::PrintToString(text) + ", run " +
                     std::to_string(run) + ", block " + std::to_string(block));
        ASSERT_EQ(ReadAll(bytes, block), expected);
        ASSERT_EQ(Scan(bytes, block), ReferenceScan(bytes));
        ASSERT_EQ(LineNumbersAtStarts(bytes, block),
                  EditorLineNumbers(expected));
      }
    }
  }
}

// NUL bytes take no text room: a line with the most text there is room for
// is read whole however many NUL bytes it holds, and one byte more of text
// is refused.
TEST(InputFileTest, NulRunsTakeNoTextRoom) {
  const std::string nuls(100000, '\0');
  const std::string half(kMaxTextBytes / 2, 'x');
  const std::string longest =
      half + std::string(kMaxTextBytes - half.size(), 'y');
  EXPECT_EQ(
      ReadAll(nuls + half + nuls + longest.substr(half.size()) + nuls + "\r\nz",
              4096),
      (Lines{longest, "z"}));
  EXPECT_EQ(Scan(" " + nuls + longest.substr(1) + "\r\nEntry\r\n", 4096),
            Lines{"Entry"});
  FakeHost host;
  host.files["F"] = nuls + longest + nuls + "y\r\n";
  LineFiles files(host);
  files.OpenInput(kInputFileNumber, "F");
  EXPECT_FAILURE(files.ReadLine(kInputFileNumber),
                 FailureNumber::kOutOfStringSpace);
}

TEST(InputFileTest, HeadKeepsTheFirstBytesWithoutNuls) {
  const std::string bytes("\0AB\0CDEF\r\n", 10);
  EXPECT_EQ(Scan(bytes, 1 << 20, 4), Lines{"ABCD"});
  EXPECT_EQ(ReadAll(bytes), Lines{"ABCDEF"});
}

}  // namespace
}  // namespace qav

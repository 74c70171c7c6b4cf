// SPDX-License-Identifier: MIT
// Line files under file numbers: a number names one open file at a time.
#include "textio/line_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/failures.h"
#include "tests/support/fake_host.h"
#include "tests/support/faulty_host.h"
#include "tests/support/native_error_code.h"
#include "tests/support/reference_line_reader.h"

namespace qav {
namespace {

TEST(LineFilesTest, FileNumbersMustBeOpenAndFree) {
  FakeHost host;
  host.files["F"] = "A";
  LineFiles files(host);
  EXPECT_FAILURE(files.OpenInput(kInputFileNumber, ""),
                 FailureNumber::kBadFileNameOrNumber);
  EXPECT_FAILURE(files.OpenInput(kInputFileNumber, "MISSING"),
                 FailureNumber::kFileNotFound);
  EXPECT_FAILURE(files.AtEnd(kInputFileNumber),
                 FailureNumber::kBadFileNameOrNumber);
  files.OpenInput(kInputFileNumber, "F");
  EXPECT_FAILURE(files.OpenInput(kInputFileNumber, "F"),
                 FailureNumber::kBadFileNameOrNumber);
  files.CloseFile(kOutputFileNumber);  // not open: nothing happens
  files.CloseFile(kInputFileNumber);
  files.CloseFile(kInputFileNumber);
  files.CloseAll();
  EXPECT_EQ(host.OpenCount(), 0u);
}

TEST(LineFilesTest, WritingNeedsAnOutputFile) {
  FakeHost host;
  host.files["IN"] = "x";
  LineFiles files(host);
  EXPECT_FAILURE(files.WriteLine(kOutputFileNumber, "x"),
                 FailureNumber::kBadFileNameOrNumber);
  files.OpenInput(kInputFileNumber, "IN");
  EXPECT_FAILURE(files.WriteText(kInputFileNumber, "x"),
                 FailureNumber::kBadFileNameOrNumber);
  EXPECT_FAILURE(files.OpenOutput(kOutputFileNumber, ""),
                 FailureNumber::kBadFileNameOrNumber);
}

// The role a file is opened in is named by the failures of every later
// operation on it, as its name is.
TEST(LineFilesTest, AFilesFailuresNameTheRoleItWasOpenedIn) {
  FakeHost host;
  host.files["DIR1"] = "";
  LineFiles files(host);
  files.OpenInput(kInputFileNumber, "DIR1", "listing");
  const std::optional<Failure> past_end =
      RaisedBy([&] { files.ReadLine(kInputFileNumber); });
  ASSERT_TRUE(past_end.has_value());
  EXPECT_EQ(past_end->number(), FailureNumber::kInputPastEndOfFile);
  EXPECT_EQ(past_end->context().file_name, "DIR1");
  EXPECT_EQ(past_end->context().role, "listing");
}

// The line a failure of a visited line names: the file is read again up to
// the line's start only on the failure path. Each listing holds one line
// beginning "BAD", whose visit fails.
std::optional<Failure> FailureOfBadLine(const std::string& bytes,
                                        std::size_t block_limit) {
  FakeHost host;
  host.files["DIR1"] = bytes;
  host.read_block_limit = block_limit;
  LineFiles files(host);
  files.OpenInput(kInputFileNumber, "DIR1");
  std::array<char, 3> head;
  return RaisedBy([&] {
    files.ScanLines(kInputFileNumber, head, {' ', '%'},
                    [](std::string_view line) {
                      if (line == "BAD") RaiseFailure(FailureNumber::kOverflow);
                    });
  });
}

TEST(LineFilesTest, AFailedLineIsNamedByItsNumberAfterLongRunsOfPlainLines) {
  std::string plain;
  for (int i = 0; i < 100000; ++i) plain += "   continued\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::int64_t line;
  };
  const Case cases[] = {
      {"plain lines stepped over", plain + "BAD\r\n", 100001},
      {"after entries", "A\r\n" + plain + "B\r\n" + plain + "BAD", 200003},
      // An LF alone is data: "x LF y CR LF" is one line, and so is
      // "x LF CR y CR LF", whose CR follows the stray LF; an editor shows
      // each as two.
      {"after a stray LF", plain + "x\ny\r\nx\n\ry\r\nBAD\r\n", 100005},
      {"CR alone and NUL", std::string("a\rb\r\n\r\x00\n\rx\rBAD\r", 15), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t block_limit : {std::size_t{1} << 30, std::size_t{4093}}) {
      const std::optional<Failure> failure =
          FailureOfBadLine(c.bytes, block_limit);
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->context().line, c.line);
      EXPECT_EQ(failure->context().file_name, "DIR1");
    }
  }
}

// Random bytes of the few that steer the reader: the line named must be
// the one the byte-at-a-time reader finds.
TEST(LineFilesTest, TheLineNamedAgreesWithTheReferenceReader) {
  std::mt19937 random(15);
  const char alphabet[] = {'\r', '\n', '\0', ' ', '%', 'A', 'x'};
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 200);
    for (int i = 0; i < length; ++i) bytes += alphabet[random() % 7];
    bytes += "BAD\r\n" + std::string(random() % 3, 'x');
    const std::vector<std::string> lines = ReferenceLines(bytes);
    const std::vector<std::int64_t> numbers = EditorLineNumbers(lines);
    std::int64_t expected = 0;
    for (std::size_t i = 0; i < lines.size() && expected == 0; ++i) {
      if (lines[i].starts_with("BAD")) expected = numbers[i];
    }
    const std::optional<Failure> failure =
        FailureOfBadLine(bytes, 1 + random() % 8);
    SCOPED_TRACE(::testing::PrintToString(bytes));
    ASSERT_EQ(failure.has_value(), expected != 0);
    if (failure) {
      EXPECT_EQ(failure->context().line, expected);
    }
  }
}

// A refusal of the host is a failure of the file, with its error number,
// not of a line.
TEST(LineFilesTest, AHostRefusalNamesTheFileButNoLine) {
  FakeHost base;
  base.files["DIR1"] = "A\r\nB\r\n";
  FaultyHost host(base);
  host.FailCall(FileOperation::kReadBlock, 2, EIO);
  base.read_block_limit = 3;
  LineFiles files(host);
  const std::optional<Failure> failure = RaisedBy([&] {
    files.OpenInput(kInputFileNumber, "DIR1");
    while (!files.AtEnd(kInputFileNumber)) files.ReadLine(kInputFileNumber);
  });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->context().line, 0);
  EXPECT_EQ(failure->context().error_number, NativeErrorCode(EIO));
  EXPECT_EQ(failure->context().file_name, "DIR1");
}

}  // namespace
}  // namespace qav

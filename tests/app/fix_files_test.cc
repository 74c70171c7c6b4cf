// SPDX-License-Identifier: MIT
// qav40 --fix against an in-memory host: what it says of each file, the
// bytes it writes and keeps, and what it refuses and leaves as it was.
#include "app/fix_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform/host_errors.h"
#include "tests/support/fake_host.h"
#include "tests/support/faulty_host.h"
#include "tests/support/native_error_code.h"

namespace qav {
namespace {

using namespace std::literals;

FixRequest FixOf(std::vector<std::string_view> files,
                 bool windows_1252 = false) {
  return {windows_1252, std::move(files)};
}

TEST(RunFixTest, SaysWhatItChangedInEachFileAndKeepsTheOldBytes) {
  const struct {
    const char* name;
    std::string before;
    std::string after;
    std::string said;
  } kCases[] = {
      {"QAV.CFG",
       "\xEF\xBB\xBF"
       "1\nB\xC3\xBC"
       "cher\nlists/\n",
       "1\r\nB\x81"
       "cher\r\nlists/\r\n",
       "QAV.CFG: 3 line ends made CR LF, byte order mark dropped, 1 line "
       "converted from UTF-8; the bytes before kept in QAV.CFG.orig\n"},
      {"DIR1", "A\r\nB\nC\r\n", "A\r\nB\r\nC\r\n",
       "DIR1: 1 line end made CR LF; the bytes before kept in DIR1.orig\n"},
      {"lists/DIR2",
       "\xFF\xFE"
       "A\0\r\0\n\0"
       "B\0\r\0\n\0"s,
       "A\r\nB\r\n",
       "lists/DIR2: byte order mark dropped, 2 lines converted from UTF-16 "
       "LE; the bytes before kept in lists/DIR2.orig\n"},
      {"DIR3", "x \xE2\x80\x93 \xE2\x80\x9Cy\xE2\x80\x9D\r\n", "x - \"y\"\r\n",
       "DIR3: 1 line converted from UTF-8, 3 characters that code page 437 "
       "lacks written as a plain likeness (line 1, column 3: U+2013 as "
       "\"-\", line 1, column 5: U+201C as \"\"\", line 1, column 7: U+201D "
       "as \"\"\"); the bytes before kept in DIR3.orig\n"},
      {"DIR4", "A\r\n", "A\r\n",
       "DIR4: nothing changed: already as a run reads it\n"},
  };
  FakeHost host;
  std::vector<std::string_view> names;
  std::string said;
  for (const auto& c : kCases) {
    host.files[c.name] = c.before;
    names.push_back(c.name);
    said += c.said;
  }
  EXPECT_EQ(RunFix(host, FixOf(names)), 0);
  EXPECT_EQ(host.standard_output, said);
  EXPECT_EQ(host.standard_error, "");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host.files[c.name], c.after);
    const std::string kept = std::string(c.name) + ".orig";
    if (c.before == c.after) {
      EXPECT_FALSE(host.files.contains(kept));
    } else {
      EXPECT_EQ(host.files[kept], c.before);
    }
  }
}

TEST(RunFixTest, ASecondFixOfAFixedFileChangesNothingAndSaysSo) {
  FakeHost host;
  host.files["DIR1"] =
      "\xEF\xBB\xBF"
      "B\xC3\xBC"
      "cher\n";
  ASSERT_EQ(RunFix(host, FixOf({"DIR1"})), 0);
  const std::map<std::string, std::string> fixed = host.files;
  host.standard_output.clear();
  host.opened.clear();
  EXPECT_EQ(RunFix(host, FixOf({"DIR1"})), 0);
  EXPECT_EQ(host.standard_output,
            "DIR1: nothing changed: already as a run reads it\n");
  EXPECT_EQ(host.files, fixed);
  EXPECT_EQ(host.opened, std::vector<std::string>{"read DIR1"});
}

TEST(RunFixTest, ARefusedFileIsLeftAsItWasAndNamesEachCharacter) {
  FakeHost host;
  const std::string before = "A\n\xE2\x98\x83 \xF0\x9F\x98\x80\n";
  host.files["DIR1"] = before;
  host.files["DIR2"] = "B\n";
  EXPECT_EQ(RunFix(host, FixOf({"DIR1", "DIR2"})), kRefusedFixStatus);
  EXPECT_EQ(host.standard_error,
            "qav40: DIR1: not fixed, left as it was: 2 characters that code "
            "page 437 lacks and that has no plain likeness: line 2, column "
            "1: U+2603, line 2, column 3: U+1F600; write each as code page "
            "437 has it, then fix the file again\n");
  EXPECT_EQ(host.files["DIR1"], before);
  EXPECT_FALSE(host.files.contains("DIR1.orig"));
  // The next file is fixed all the same.
  EXPECT_EQ(host.files["DIR2"], "B\r\n");
}

TEST(RunFixTest, WindowsTextIsConvertedOnlyWhenNamedSo) {
  FakeHost host;
  host.files["QAV.CFG"] = "1\r\nBiblioth\xE8que\r\n";
  ASSERT_EQ(RunFix(host, FixOf({"QAV.CFG"})), 0);
  EXPECT_EQ(host.files["QAV.CFG"], "1\r\nBiblioth\xE8que\r\n");
  ASSERT_EQ(RunFix(host, FixOf({"QAV.CFG"}, true)), 0);
  EXPECT_EQ(host.files["QAV.CFG"], "1\r\nBiblioth\x8Aque\r\n");
}

TEST(RunFixTest, ThePathPrefixKeepsItsBytesOnlyWhereNamesAreBytes) {
  // Line 1 gives 2 directories: line 4 is the path prefix, whatever case
  // the file's name is in.
  const std::string before =
      "2\nD\xC3\xBCr\nZwei\nB\xC3\xBC"
      "cher/\nT\n";
  for (const bool bytes : {true, false}) {
    SCOPED_TRACE(bytes ? "names are bytes" : "names are code page 437");
    FakeHost host;
    host.names_are_bytes = bytes;
    host.files["files/qav.cfg"] = before;
    host.files["DIR1"] = before;
    ASSERT_EQ(RunFix(host, FixOf({"files/qav.cfg", "DIR1"})), 0);
    const std::string converted =
        "2\r\nD\x81r\r\nZwei\r\nB\x81"
        "cher/\r\nT\r\n";
    EXPECT_EQ(host.files["files/qav.cfg"],
              bytes ? "2\r\nD\x81r\r\nZwei\r\nB\xC3\xBC"
                      "cher/\r\nT\r\n"
                    : converted);
    // Only QAV.CFG has a path prefix.
    EXPECT_EQ(host.files["DIR1"], converted);
    EXPECT_EQ(host.standard_output.find("the path prefix") != std::string::npos,
              bytes);
  }
}

TEST(RunFixTest, ACountARunRefusesMakesNoLineAPathPrefix) {
  for (const std::string count : {"-1", "1D9", "x"}) {
    SCOPED_TRACE(count);
    FakeHost host;
    host.files["QAV.CFG"] = count + "\nB\xC3\xBC\nB\xC3\xBC\n";
    ASSERT_EQ(RunFix(host, FixOf({"QAV.CFG"})), 0);
    // "x" counts 0 directories: line 2 is the prefix.
    EXPECT_EQ(host.files["QAV.CFG"],
              count + (count == "x" ? "\r\nB\xC3\xBC\r\nB\x81\r\n"
                                    : "\r\nB\x81\r\nB\x81\r\n"));
  }
}

TEST(RunFixTest, TheOldBytesNeverTakeTheNameOfAFileThere) {
  FakeHost host;
  host.files["DIR1"] = "A\n";
  host.files["DIR1.orig"] = "older";
  host.files["DIR1.orig-2"] = "older still";
  ASSERT_EQ(RunFix(host, FixOf({"DIR1"})), 0);
  EXPECT_EQ(host.files["DIR1.orig"], "older");
  EXPECT_EQ(host.files["DIR1.orig-2"], "older still");
  EXPECT_EQ(host.files["DIR1.orig-3"], "A\n");
  EXPECT_EQ(host.standard_output,
            "DIR1: 1 line end made CR LF; the bytes before kept in "
            "DIR1.orig-3\n");
}

TEST(RunFixTest, AFileItMayNotReadOrWriteFailsAsARunDoesAndTheRestGoOn) {
  FakeHost files;
  files.files["DIR1"] = "A\n";
  files.files["DIR3"] = "C\n";
  FaultyHost host(files);
  host.FailCall(FileOperation::kOpenForWriting, 1, EACCES);
  EXPECT_EQ(RunFix(host, FixOf({"DIR1", "DIR2", "DIR3"})), 53);
  EXPECT_EQ(files.standard_error,
            "qav40: DIR1: " + HostErrorText(NativeErrorCode(EACCES)) + "\n" +
                "qav40: DIR2: File not found\n");
  // Refused before anything was written.
  EXPECT_EQ(files.files["DIR1"], "A\n");
  EXPECT_FALSE(files.files.contains("DIR1.orig"));
  EXPECT_EQ(files.files["DIR3"], "C\r\n");
}

TEST(RunFixTest, TheFileStaysAsItWasUntilItsOldBytesAreKeptWhole) {
  FakeHost files;
  files.files["DIR1"] = "A\n";
  FaultyHost host(files);
  // The first store is the old bytes' copy.
  host.FailCall(FileOperation::kStoreBlock, 1, ENOSPC);
  EXPECT_EQ(RunFix(host, FixOf({"DIR1"})), 61);
  EXPECT_EQ(files.files["DIR1"], "A\n");
  EXPECT_EQ(files.standard_output, "");
  EXPECT_EQ(files.OpenCount(), 0U);
}

}  // namespace
}  // namespace qav

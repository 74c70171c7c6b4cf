/*
 * Runs WriteHeader against a fake host that holds files and console output in memory. The file
 * writer and the console share that host, so one call can be checked for both its bytes and its
 * message. The failing case puts a wrapper around the host to refuse the open.
 */
#include "header/header_writer.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/failures.h"
#include "tests/support/fake_host.h"
#include "tests/support/faulty_host.h"

namespace qav {
namespace {

HeaderConfig TwoDirectories(std::string path) {
  HeaderConfig config;
  config.directory_count = 2;
  config.listing_path = std::move(path);
  config.directories = {{"1", "One"}, {"2", "Two"}};
  return config;
}

const HeaderLines kLines = {"one",  "two", "three",    "four",
                            "five", "six", "seven@X07"};

TEST(HeaderWriterTest, WritesSixLinesWithCrLfAndTheLastWithout) {
  FakeHost host;
  // The old content is longer than the new, so bytes left over from it would show in the
  // comparison below.
  host.files["LISTS/DIR2.HED"] = std::string(1000, 'o');
  LineFiles files(host);
  Console console(host);
  WriteHeader(files, console, TwoDirectories("LISTS/"), 2, kLines);
  EXPECT_EQ(host.files["LISTS/DIR2.HED"],
            "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven@X07");
  EXPECT_EQ(host.standard_output, "Creating & Updating  LISTS/DIR2.HED\r\n");
  EXPECT_EQ(host.OpenCount(), 0u);
}

TEST(HeaderWriterTest, NoConsoleLineWhenTheFileCannotBeOpened) {
  FakeHost base;
  FaultyHost host(base);
  host.FailCall(FileOperation::kOpenForWriting, 1, EACCES);
  LineFiles files(host);
  Console console(host);
  EXPECT_FAILURE(WriteHeader(files, console, TwoDirectories(""), 1, kLines),
                 FailureNumber::kPathFileAccessError);
  EXPECT_EQ(base.standard_output, "");
}

}  // namespace
}  // namespace qav

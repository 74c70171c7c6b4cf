// SPDX-License-Identifier: MIT
// What a library writes to standard error on its own, kept from the user:
// the process's standard error is led into a file here, to see what
// reaches it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/library_messages.h"
#include "tests/support/scratch_dir.h"

namespace qav {
namespace {

// Leads standard error into file "ERRORS" of `dir` for its lifetime.
class CaughtStandardError {
 public:
  explicit CaughtStandardError(const ScratchDir& dir) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int file =
        ::open((dir.path() / "ERRORS").c_str(), O_WRONLY | O_CREAT, 0600);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
  }
  ~CaughtStandardError() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

// Writes to standard error as a library does: through the C library's
// stream and to the descriptor itself.
void WriteAsALibrary(const char* text) {
  std::fputs(text, stderr);
  const std::string line = std::string(text) + " again\n";
  EXPECT_EQ(::write(STDERR_FILENO, line.data(), line.size()),
            static_cast<ssize_t>(line.size()));
}

TEST(LibraryMessagesTest, NothingReachesStandardErrorAndItIsPutBack) {
  ScratchDir dir;
  {
    const CaughtStandardError caught(dir);
    WriteAsALibrary("before\n");
    bool ran = false;
    RunWithLibraryMessagesSilenced([&] {
      WriteAsALibrary("a warning\n");
      ran = true;
    });
    EXPECT_TRUE(ran);
    WriteAsALibrary("between\n");
    // Put back when the work raises too.
    EXPECT_THROW(RunWithLibraryMessagesSilenced([] {
                   WriteAsALibrary("another warning\n");
                   throw std::runtime_error("raised");
                 }),
                 std::runtime_error);
    WriteAsALibrary("after\n");
  }
  EXPECT_EQ(dir.Read("ERRORS"),
            "before\nbefore\n again\nbetween\nbetween\n again\n"
            "after\nafter\n again\n");
}

}  // namespace
}  // namespace qav

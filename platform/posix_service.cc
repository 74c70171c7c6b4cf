// SPDX-License-Identifier: MIT
// A run that the service manager started: standard error as the journal's
// stream, whose lines may begin with the priority the journal keeps them
// at, and the note a refused header gets where the unit's protections may
// be what refused it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/host_names.h"
#include "platform/host_paths.h"
#include "platform/posix_host.h"

namespace qav {
namespace {

// The variable's value, empty when it is not set.
std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// `text` as a whole decimal number, or false.
bool ParseWhole(std::string_view text, unsigned long long& value) {
  const char* const end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && at == end;
}

// The absolute, lexically normal form of host folder `folder` ("" for the
// current one), without a trailing slash unless it is the root.
std::string AbsoluteFolder(const std::string& folder) {
  std::filesystem::path path(folder);
  if (path.is_relative()) path = std::filesystem::path(CurrentFolder()) / path;
  std::string shown = path.lexically_normal().string();
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  return shown;
}

}  // namespace

bool PosixHost::StandardErrorIsJournal() {
  const std::string_view stream = Variable("JOURNAL_STREAM");
  const std::size_t colon = stream.find(':');
  unsigned long long device = 0;
  unsigned long long inode = 0;
  if (colon == std::string_view::npos ||
      !ParseWhole(stream.substr(0, colon), device) ||
      !ParseWhole(stream.substr(colon + 1), inode)) {
    return false;
  }
  struct stat info {};
  return ::fstat(STDERR_FILENO, &info) == 0 &&
         static_cast<unsigned long long>(info.st_dev) == device &&
         static_cast<unsigned long long>(info.st_ino) == inode;
}

bool PosixHost::StartedByServiceManager() {
  return !Variable("INVOCATION_ID").empty();
}

std::string_view PosixHost::ErrorLinePrefix(ErrorLine kind) const {
  if (!error_is_journal_) return {};
  return kind == ErrorLine::kWarning ? "<4>" : "<3>";
}

std::string PosixHost::WritingRefusalNote(std::string_view name,
                                          int error_number) const {
  if (!service_run_ || error_number != EROFS) return {};
  std::string folder;
  try {
    const std::string path = rules_ == NameRules::kAsGiven
                                 ? std::string(name)
                                 : HostPathOf(name, drives_).path;
    folder = SplitHostPath(path).folder;
  } catch (const std::exception&) {
    return {};
  }
  return "the service's protections may be the cause, as they leave only "
         "its file area writable: widen them with systemctl edit on the "
         "service, adding ReadWritePaths=" +
         AbsoluteFolder(folder) + " under [Service]";
}

}  // namespace qav

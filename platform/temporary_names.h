// SPDX-License-Identifier: MIT
// The rules of replacing a file whole that are the same on every host: the
// temporary name a run writes a file under, which hidden names in a folder
// are a file's leftovers, and the failure of a replacement the host refuses.
// Written once for the narrow names of a POSIX host and the UTF-16 names of
// a Windows host.
#ifndef QAV_PLATFORM_TEMPORARY_NAMES_H_
#define QAV_PLATFORM_TEMPORARY_NAMES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_errors.h"
#include "platform/host_paths.h"

namespace qav {

// What follows the file's name in its temporary name, before the process id.
inline constexpr std::string_view kTemporaryMark = ".qav40-";

// What every temporary name of `path` begins with: in the same folder,
// hidden (a leading dot), marked as this program's: "DIR1.HED" gives
// ".DIR1.HED.qav40-".
template <typename Char>
std::basic_string<Char> TemporaryNamePrefix(std::basic_string_view<Char> path) {
  const std::size_t name_at = LastComponentStart(path);
  std::basic_string<Char> prefix(path.substr(0, name_at));
  prefix += Char('.');
  prefix.append(path.substr(name_at));
  for (const char c : kTemporaryMark) prefix += Char(c);
  return prefix;
}

// How many temporary names a run tries for one file, passing over those
// that are taken, before it gives up.
inline constexpr int kTemporaryNameTries = 8;

// The temporary name that process `process` writes `path` under at its
// `attempt`-th try (from 0): its prefix and the process id, and from the
// second try on a dash and the try: "DIR1.HED" becomes
// ".DIR1.HED.qav40-1234", then ".DIR1.HED.qav40-1234-1".
template <typename Char>
std::basic_string<Char> TemporaryNameFor(std::basic_string_view<Char> path,
                                         std::uint32_t process,
                                         int attempt = 0) {
  std::basic_string<Char> temporary = TemporaryNamePrefix(path);
  std::string number = std::to_string(process);
  if (attempt > 0) number += '-' + std::to_string(attempt);
  for (const char c : number) temporary += Char(c);
  return temporary;
}

// Whether `entry`, a name in a folder, has the form of a temporary name of
// some file: hidden and marked as this program's. Whose it is, and of which
// process, `LeftoverProcessOf` tells.
inline bool HasTemporaryForm(std::string_view entry) {
  return entry.starts_with('.') &&
         entry.find(kTemporaryMark) != std::string_view::npos;
}

// The process id in `entry`, a name in a folder, when it is a temporary
// name of the file named `file_name` (its name part compared without
// regard to ASCII case, as file names are); else nothing. Only a run whose
// process has ended leaves a leftover that may be removed.
template <typename Char>
std::optional<std::uint32_t> LeftoverProcessOf(
    std::basic_string_view<Char> entry,
    std::basic_string_view<Char> file_name) {
  const auto upper = [](Char c) {
    return (c >= Char('a') && c <= Char('z')) ? Char(c - 'a' + 'A') : c;
  };
  const std::size_t prefix = 1 + file_name.size() + kTemporaryMark.size();
  if (entry.size() <= prefix || entry[0] != Char('.')) return std::nullopt;
  for (std::size_t i = 0; i < file_name.size(); ++i) {
    if (upper(entry[1 + i]) != upper(file_name[i])) return std::nullopt;
  }
  for (std::size_t i = 0; i < kTemporaryMark.size(); ++i) {
    if (entry[1 + file_name.size() + i] != Char(kTemporaryMark[i])) {
      return std::nullopt;
    }
  }
  // Decimal digits with no leading zero, and no more than a process id
  // holds; then, from a later try, a dash and the try.
  if (entry[prefix] == Char('0')) return std::nullopt;
  std::uint64_t process = 0;
  std::size_t i = prefix;
  for (; i < entry.size() && entry[i] != Char('-'); ++i) {
    if (entry[i] < Char('0') || entry[i] > Char('9')) return std::nullopt;
    process = process * 10 + static_cast<std::uint64_t>(entry[i] - Char('0'));
    if (process > 0x7FFFFFFF) return std::nullopt;
  }
  if (i == prefix) return std::nullopt;
  if (i < entry.size()) {
    const bool a_later_try = entry.size() == i + 2 &&
                             entry[i + 1] >= Char('1') &&
                             entry[i + 1] < Char('0' + kTemporaryNameTries);
    if (!a_later_try) return std::nullopt;
  }
  return static_cast<std::uint32_t>(process);
}

// A replacement the host refused to put in place (the rename of the
// temporary file over the old one): the old file stays as it was, the
// temporary file is removed, and the run fails as a refused store does.
[[noreturn]] inline void RaiseRefusedReplacement(int error_number) {
  RaiseHostFailure(HostOperation::kReadStoreOrClose, error_number);
}

}  // namespace qav

#endif  // QAV_PLATFORM_TEMPORARY_NAMES_H_

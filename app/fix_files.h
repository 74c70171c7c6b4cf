// SPDX-License-Identifier: MIT
// `qav40 --fix FILE...`: QAV.CFG or a listing rewritten into the form a
// run reads as it was meant (textio/text_repair.h), the same on every host.
// A file is replaced whole, the way a header is, and only once its new
// bytes are complete; its old bytes are kept first under a new name beside
// it. Where the host's names are bytes, the path prefix line of QAV.CFG
// keeps its bytes: they name a folder on disk.
#ifndef QAV_APP_FIX_FILES_H_
#define QAV_APP_FIX_FILES_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace qav {

// What a command line of `--fix` asks for.
struct FixRequest {
  bool windows_1252 = false;            // the files are Windows-1252 text
  std::vector<std::string_view> files;  // host paths, as given
};

// What the old bytes of a fixed file are kept under: its path and this,
// then "-2", "-3", ... where that name is taken.
inline constexpr std::string_view kKeptOriginalSuffix = ".orig";

// Fixes each file of `request` in turn through `host`, whose names are
// host paths as given (`NameRules::kGivenFiles`): says on standard output
// what it changed in each, or that nothing needed changing, and on
// standard error why a file was refused or failed, which leaves that file
// as it was. Gives 0 when every file was fixed or already right; else the
// failure number of the last file that could not be read or written; else
// `kRefusedFixStatus` when a file was refused.
int RunFix(Host& host, const FixRequest& request);

// The status of a file refused for its content: a character without a
// code page 437 form, or text whose form cannot be told.
inline constexpr int kRefusedFixStatus = 2;

// The name the old bytes of `path` are kept under: `path` with
// `kKeptOriginalSuffix`, or, where a file has that name, with "-2", "-3",
// ... after it, the first that no file has. Raises what the look-up
// raises, the failure of creating a file in a folder that refuses one, and
// 75 when every name up to "-99" is taken.
std::string KeptOriginalName(Host& host, std::string_view path);

}  // namespace qav

#endif  // QAV_APP_FIX_FILES_H_

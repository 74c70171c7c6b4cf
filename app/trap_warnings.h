// SPDX-License-Identifier: MIT
// The warnings of the traps of a file (input_traps.h): each says what a run
// misreads and ends with what mends the file, the command `qav40 --fix`
// written for the host's shell where the program's own fix mends it.
#ifndef QAV_APP_TRAP_WARNINGS_H_
#define QAV_APP_TRAP_WARNINGS_H_

#include <string>
#include <string_view>
#include <vector>

#include "app/input_traps.h"
#include "platform/host.h"

namespace qav {

// The kinds of trap, each warned of once a file.
enum class TrapKind {
  kUtf16,
  kLineEnds,
  kByteOrderMarkAtStart,
  kEndMark,
  kMisalignedSizeColumn,
  kUtf8,
  kWindows1252,
};

struct TrapWarning {
  TrapKind kind;
  std::string text;  // a sentence that ends with the fix
};

// The warnings of `traps`, in the order to apply their fixes; `path` is
// the file's host path, which the fixes name, for `shell`. A file written
// in UTF-16 gets that warning alone.
std::vector<TrapWarning> LineTrapWarnings(const LineTraps& traps,
                                          std::string_view path,
                                          CommandShell shell);

// The misaligned entry lines named one by one, each with its number and
// text, then how many more there are.
std::vector<std::string> MisalignedLineRows(const LineTraps& traps);

}  // namespace qav

#endif  // QAV_APP_TRAP_WARNINGS_H_

// SPDX-License-Identifier: MIT
#include "app/fix_files.h"

#include <optional>

#include "app/program.h"
#include "failure/failure.h"
#include "failure/failure_report.h"
#include "failure/failure_scope.h"
#include "header/config_file.h"
#include "platform/host_names.h"
#include "platform/host_paths.h"
#include "textio/cp437.h"
#include "textio/output_file.h"
#include "textio/text_repair.h"

namespace qav {
namespace {

// The bytes asked of the host at a time in reading a file whole.
constexpr std::size_t kFixReadBlock = std::size_t{64} * 1024;

// The most names tried for the old bytes: ".orig", then "-2" to this.
constexpr int kLastKeptOriginalNumber = 99;

enum class FixOutcome { kFixed, kUnchanged, kRefused };

// "1 line", "2 lines".
std::string Counted(std::size_t count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) +
         (count == 1 ? "" : "s");
}

std::string ReadWhole(Host& host, std::string_view path) {
  const HostFile file = host.OpenForReading(path);
  std::string bytes;
  try {
    std::string block(kFixReadBlock, '\0');
    while (const std::size_t got =
               host.ReadBlock(file, block.data(), block.size())) {
      bytes.append(block, 0, got);
    }
  } catch (...) {
    host.Release(file);
    throw;
  }
  host.Close(file);
  return bytes;
}

// Writes `bytes` as the whole of the new file `path`, given no more access
// than the file `model`.
void WriteNew(Host& host, std::string_view path, std::string_view model,
              std::string_view bytes) {
  OutputFile file(host, host.OpenNewForWriting(path, model));
  file.Write(bytes);
  file.Close();
}

// Whether `path` names QAV.CFG, in any case.
bool NamesConfigFile(std::string_view path) {
  return SameIgnoringCase(path.substr(LastComponentStart(path)),
                          kConfigFileName);
}

// The line of QAV.CFG that holds the path prefix, by the count that
// `count_line` gives; 0 where it gives none a run takes (a run fails there,
// before it uses a prefix).
std::int64_t PathPrefixLine(std::string_view count_line) {
  std::int16_t count = 0;
  if (FailureRaisedBy([&] {
        count = DirectoryCountOf(ConfigLines{std::string(count_line)});
      })) {
    return 0;
  }
  if (count < 0 || count > kMaxDirectoryCount) return 0;
  return count + 2;
}

RepairRules RulesFor(const Host& host, std::string_view path,
                     bool windows_1252) {
  RepairRules rules;
  rules.windows_1252 = windows_1252;
  if (host.NamesAreBytes() && NamesConfigFile(path)) {
    rules.kept_line_of = PathPrefixLine;
  }
  return rules;
}

// What was changed, in the order it was done: "12 line ends made CR LF,
// byte order mark dropped, 3 lines converted from UTF-8".
std::string ChangeList(const TextRepair& repair) {
  std::string list;
  const auto add = [&list](const std::string& change) {
    list += (list.empty() ? "" : ", ") + change;
  };
  if (repair.line_ends_made > 0) {
    add(Counted(repair.line_ends_made, "line end") + " made CR LF");
  }
  if (repair.byte_order_mark) add("byte order mark dropped");
  if (repair.converted_lines > 0) {
    add(Counted(repair.converted_lines, "line") + " converted from " +
        std::string(TextFormName(repair.form)));
  }
  if (repair.likened.count > 0) {
    add(Counted(repair.likened.count, "character") +
        " that code page 437 lacks written as a plain likeness (" +
        CharacterList(repair.likened, true) + ")");
  }
  if (repair.kept_line != 0 && repair.kept_line_beyond_ascii &&
      repair.form != TextForm::kCp437) {
    const bool utf16 = repair.form == TextForm::kUtf16LittleEndian ||
                       repair.form == TextForm::kUtf16BigEndian;
    add("line " + std::to_string(repair.kept_line) + ", the path prefix, " +
        (utf16 ? "written in UTF-8" : "kept as its bytes") +
        ", which name a folder on disk as it is");
  }
  return list;
}

// Why `repair` refuses the file: its reason, or the characters that code
// page 437 lacks.
std::string RefusalReason(const TextRepair& repair) {
  if (!repair.refusal.empty()) return repair.refusal;
  return Counted(repair.uncoded.count, "character") +
         " that code page 437 lacks and that has no plain likeness: " +
         CharacterList(repair.uncoded, false) +
         "; write each as code page 437 has it, then fix the file again";
}

FixOutcome FixFile(Host& host, std::string_view path, bool windows_1252) {
  const FileInUse file("", path);
  const std::string shown = ShownSafely(path);
  const std::string bytes = ReadWhole(host, path);
  const TextRepair repair =
      RepairText(bytes, RulesFor(host, path, windows_1252));
  if (repair.Refused()) {
    host.WriteStandardError(ErrorLineText(
        host, ErrorLine::kDiagnostic,
        "qav40: " + shown +
            ": not fixed, left as it was: " + RefusalReason(repair)));
    return FixOutcome::kRefused;
  }
  if (!repair.Changed()) {
    host.WriteStandardOutput(shown +
                             ": nothing changed: already as a run reads it\n");
    return FixOutcome::kUnchanged;
  }
  // Opened first, so that a file it may not write is refused before
  // anything is written; its old bytes stay until the copy of them is
  // complete, and a failure before its close leaves it as it was.
  OutputFile fixed(host, host.OpenForWriting(path));
  const std::string kept = KeptOriginalName(host, path);
  WriteNew(host, kept, path, bytes);
  fixed.Write(repair.bytes);
  fixed.Close();
  host.WriteStandardOutput(shown + ": " + ChangeList(repair) +
                           "; the bytes before kept in " + ShownSafely(kept) +
                           "\n");
  return FixOutcome::kFixed;
}

}  // namespace

std::string KeptOriginalName(Host& host, std::string_view path) {
  for (int number = 1; number <= kLastKeptOriginalNumber; ++number) {
    std::string name = std::string(path) + std::string(kKeptOriginalSuffix);
    if (number > 1) name += "-" + std::to_string(number);
    const WritingPlace place = host.InspectWriting(name);
    if (place.outlook == WritingOutlook::kNewFile) return name;
    if (place.outlook == WritingOutlook::kRefusingFolder ||
        place.outlook == WritingOutlook::kMissingFolder) {
      RaiseFailure(place.failure, place.reason);
    }
  }
  RaiseFailure(FailureNumber::kPathFileAccessError,
               "no name is free to keep its bytes before the fix under: " +
                   std::string(path) + std::string(kKeptOriginalSuffix) +
                   " to -" + std::to_string(kLastKeptOriginalNumber) +
                   " are taken");
}

int RunFix(Host& host, const FixRequest& request) {
  int failed = 0;
  bool refused = false;
  for (const std::string_view path : request.files) {
    FixOutcome outcome = FixOutcome::kUnchanged;
    if (const std::optional<Failure> failure = FailureRaisedBy(
            [&] { outcome = FixFile(host, path, request.windows_1252); })) {
      host.WriteStandardError(DiagnosticLine(host, *failure));
      failed = static_cast<int>(failure->number());
      continue;
    }
    refused = refused || outcome == FixOutcome::kRefused;
  }
  if (failed != 0) return failed;
  return refused ? kRefusedFixStatus : 0;
}

}  // namespace qav

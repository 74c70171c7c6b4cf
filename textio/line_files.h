// SPDX-License-Identifier: MIT
// Line text files under small file numbers: the program's only access to
// files. Number 1 is used for the file being read, number 2 for the file
// being written; closing frees the number again.
#ifndef QAV_TEXTIO_LINE_FILES_H_
#define QAV_TEXTIO_LINE_FILES_H_

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "failure/failure_scope.h"
#include "failure/service_call.h"
#include "platform/host.h"
#include "textio/input_file.h"
#include "textio/output_file.h"

namespace qav {

inline constexpr int kInputFileNumber = 1;
inline constexpr int kOutputFileNumber = 2;

class LineFiles final {
 public:
  explicit LineFiles(Host& host);
  LineFiles(const LineFiles&) = delete;
  LineFiles& operator=(const LineFiles&) = delete;

  // Opens an existing file for reading lines. Raises 52 for an empty name
  // or a number in use, else what the host reports (53, 76, 75, 70, ...).
  // Every failure of the file is named as that of `name` in its `role`
  // ("listing"; none for QAV.CFG).
  void OpenInput(int file_number, std::string_view name,
                 std::string_view role = {});

  // Opens a file for writing, creating it if missing; an existing file's
  // old contents are discarded when the first bytes are stored. Raises 52,
  // or what the host reports (76, 75, 70, 67, ...). Its failures are named
  // with `role`, as by `OpenInput`.
  void OpenOutput(int file_number, std::string_view name,
                  std::string_view role = {});

  // Whether file `file_number` is open.
  bool IsOpen(int file_number) const;

  // True when no further byte can be read from the input file `file_number`.
  bool AtEnd(int file_number);

  // The next line of input file `file_number`. Raises 62 at the end, 14 for
  // a line longer than the text room.
  std::string ReadLine(int file_number);

  // Reads input file `file_number` to its end, calling `visit` with the
  // head of every line that is not empty and does not begin with one of the
  // `passed_over` bytes; the same rules and failures as `ReadLine`.
  // `visit(std::string_view head)` is called directly, once a line.
  template <typename Visit>
  [[gnu::noinline]] void ScanLines(int file_number, std::span<char> head,
                                   PassedOverLines passed_over, Visit&& visit) {
    const ServiceCall call(__builtin_return_address(0));
    const FileInUse named(RoleOf(file_number), NameOf(file_number));
    // The visitor is the caller's logic: what it calls is reported as its
    // own.
    Input(file_number)
        .ScanLines(head, passed_over, [&visit](std::string_view line) {
          const LiftedServiceCall lifted;
          visit(line);
        });
  }

  // What reading input file `file_number` has met so far
  // (`InputFile::signs`).
  const InputSigns& SignsOf(int file_number);

  // `InputFile::LinesAfterEndMark` of input file `file_number`.
  std::int64_t LinesAfterEndMark(int file_number);

  // Writes `text` to output file `file_number`, with nothing after it.
  void WriteText(int file_number, std::string_view text);

  // Writes `text`, then CR LF.
  void WriteLine(int file_number, std::string_view text);

  // Stores what is held back and closes the file; the number is free even
  // when this raises. A number that is not open is ignored.
  void CloseFile(int file_number);

  // `CloseFile` of every open file, from the lowest number. A file whose
  // closing raises is already dropped, so calling again goes on with the
  // others.
  void CloseAll();

 private:
  static constexpr int kFileNumbers = 15;
  struct Slot {
    std::unique_ptr<InputFile> input;
    std::unique_ptr<OutputFile> output;
    std::string name;  // as opened, for the failures of the file
    std::string role;  // the file's role, which they name too
  };
  // The name and the role of file `file_number`, which its failures name.
  std::string_view NameOf(int file_number) const;
  std::string_view RoleOf(int file_number) const;
  Slot& FreeSlot(int file_number, std::string_view name);
  InputFile& Input(int file_number);
  OutputFile& Output(int file_number);

  Host& host_;
  std::array<Slot, kFileNumbers + 1> slots_;
  // The read buffer between two input files.
  std::unique_ptr<ReadBuffer> spare_buffer_;
};

}  // namespace qav

#endif  // QAV_TEXTIO_LINE_FILES_H_

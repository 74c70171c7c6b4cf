// SPDX-License-Identifier: MIT
#include "textio/line_files.h"

#include <utility>

#include "failure/failure.h"
#include "failure/failure_scope.h"
#include "failure/service_call.h"

namespace qav {

// Keeps up to 15 files open by number and passes each read, write and close to the InputFile or
// OutputFile in that number's slot. OpenInput and OpenOutput fill a slot, Input and Output look it
// up for later calls, and CloseFile empties it. Reads and writes set up a FileInUse with the role
// and name before the lookup, so the raise for a bad number falls inside that scope too. One read
// buffer passes from a closed input file to the next one opened.
LineFiles::LineFiles(Host& host) : host_(host) {}

// An out-of-range number gives an empty view instead of raising, because callers build their
// FileInUse from it before Input or Output checks the number. The view points into the slot's
// string, so it holds only until the slot is closed.
std::string_view LineFiles::NameOf(int file_number) const {
  if (file_number < 1 || file_number > kFileNumbers) return {};
  return slots_[static_cast<std::size_t>(file_number)].name;
}

std::string_view LineFiles::RoleOf(int file_number) const {
  if (file_number < 1 || file_number > kFileNumbers) return {};
  return slots_[static_cast<std::size_t>(file_number)].role;
}

bool LineFiles::IsOpen(int file_number) const {
  if (file_number < 1 || file_number > kFileNumbers) return false;
  const Slot& slot = slots_[static_cast<std::size_t>(file_number)];
  return slot.input != nullptr || slot.output != nullptr;
}

// Checks without reserving: a slot counts as in use only once its input or output is set, so the
// number stays free when the host fails to open the file.
LineFiles::Slot& LineFiles::FreeSlot(int file_number, std::string_view name) {
  if (file_number < 1 || file_number > kFileNumbers || name.empty()) {
    RaiseFailure(FailureNumber::kBadFileNameOrNumber);
  }
  Slot& slot = slots_[static_cast<std::size_t>(file_number)];
  if (slot.input || slot.output) {
    RaiseFailure(FailureNumber::kBadFileNameOrNumber);
  }
  return slot;
}

InputFile& LineFiles::Input(int file_number) {
  // A number open for writing has a null `input` and raises here just as an unused one does.
  if (file_number < 1 || file_number > kFileNumbers ||
      !slots_[static_cast<std::size_t>(file_number)].input) {
    RaiseFailure(FailureNumber::kBadFileNameOrNumber);
  }
  return *slots_[static_cast<std::size_t>(file_number)].input;
}

OutputFile& LineFiles::Output(int file_number) {
  if (file_number < 1 || file_number > kFileNumbers ||
      !slots_[static_cast<std::size_t>(file_number)].output) {
    RaiseFailure(FailureNumber::kBadFileNameOrNumber);
  }
  return *slots_[static_cast<std::size_t>(file_number)].output;
}

[[gnu::noinline]] void LineFiles::OpenInput(int file_number,
                                            std::string_view name,
                                            std::string_view role) {
  // Needs the noinline above: inlined, __builtin_return_address(0) would give the return address
  // of the function around it, not the place of this call.
  const ServiceCall call(__builtin_return_address(0));
  const FileInUse named(role, name);
  Slot& slot = FreeSlot(file_number, name);
  // Made before the host opens the file, and still held here for the next try if that opening
  // raises.
  if (!spare_buffer_) spare_buffer_ = std::make_unique<ReadBuffer>();
  const HostFile file = host_.OpenForReading(name);
  slot.input =
      std::make_unique<InputFile>(host_, file, std::move(spare_buffer_));
  slot.name = name;
  slot.role = role;
}

[[gnu::noinline]] void LineFiles::OpenOutput(int file_number,
                                             std::string_view name,
                                             std::string_view role) {
  const ServiceCall call(__builtin_return_address(0));
  const FileInUse named(role, name);
  Slot& slot = FreeSlot(file_number, name);
  const HostFile file = host_.OpenForWriting(name);
  slot.output = std::make_unique<OutputFile>(host_, file);
  slot.name = name;
  slot.role = role;
}

[[gnu::noinline]] bool LineFiles::AtEnd(int file_number) {
  const ServiceCall call(__builtin_return_address(0));
  const FileInUse named(RoleOf(file_number), NameOf(file_number));
  return Input(file_number).AtEnd();
}

[[gnu::noinline]] std::string LineFiles::ReadLine(int file_number) {
  const ServiceCall call(__builtin_return_address(0));
  const FileInUse named(RoleOf(file_number), NameOf(file_number));
  return Input(file_number).ReadLine();
}

const InputSigns& LineFiles::SignsOf(int file_number) {
  return Input(file_number).signs();
}

std::int64_t LineFiles::LinesAfterEndMark(int file_number) {
  const FileInUse named(RoleOf(file_number), NameOf(file_number));
  return Input(file_number).LinesAfterEndMark();
}

[[gnu::noinline]] void LineFiles::WriteText(int file_number,
                                            std::string_view text) {
  const ServiceCall call(__builtin_return_address(0));
  const FileInUse named(RoleOf(file_number), NameOf(file_number));
  Output(file_number).Write(text);
}

[[gnu::noinline]] void LineFiles::WriteLine(int file_number,
                                            std::string_view text) {
  const ServiceCall call(__builtin_return_address(0));
  const FileInUse named(RoleOf(file_number), NameOf(file_number));
  OutputFile& file = Output(file_number);
  file.Write(text);
  file.Write(kLineEnd);
}

[[gnu::noinline]] void LineFiles::CloseFile(int file_number) {
  const ServiceCall call(__builtin_return_address(0));
  if (file_number < 1 || file_number > kFileNumbers) return;
  Slot& slot = slots_[static_cast<std::size_t>(file_number)];
  // Taken out of the slot first: the number is free whatever closing does.
  std::unique_ptr<InputFile> input = std::move(slot.input);
  std::unique_ptr<OutputFile> output = std::move(slot.output);
  // Declared before `named`, so these strings outlive it; the slot's own are already empty if
  // closing raises.
  const std::string name = std::exchange(slot.name, {});
  const std::string role = std::exchange(slot.role, {});
  const FileInUse named(role, name);
  if (input) {
    input->Close();
    // Reached only when Close returns: if it raises, the buffer goes with `input`, and OpenInput
    // makes another when it has no spare.
    spare_buffer_ = input->TakeBuffer();
  }
  if (output) output->Close();
}

[[gnu::noinline]] void LineFiles::CloseAll() {
  const ServiceCall call(__builtin_return_address(0));
  for (int number = 1; number <= kFileNumbers; ++number) CloseFile(number);
}

}  // namespace qav

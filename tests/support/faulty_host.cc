#include "tests/support/faulty_host.h"

#include "failure/raise_failure.h"

namespace qav {

void FaultyHost::FailCall(FileOperation operation, int nth,
                          FailureNumber failure) {
  failing_operation_ = operation;
  failing_call_ = nth;
  failure_ = failure;
}

int FaultyHost::Calls(FileOperation operation) const {
  return calls_[static_cast<std::size_t>(operation)];
}

void FaultyHost::Count(FileOperation operation) {
  const int call = ++calls_[static_cast<std::size_t>(operation)];
  if (operation == failing_operation_ && call == failing_call_) {
    RaiseFailure(failure_);
  }
}

HostFile FaultyHost::OpenForReading(std::string_view name) {
  Count(FileOperation::kOpenForReading);
  return base_.OpenForReading(name);
}

HostFile FaultyHost::OpenForWriting(std::string_view name) {
  Count(FileOperation::kOpenForWriting);
  return base_.OpenForWriting(name);
}

std::size_t FaultyHost::ReadBlock(HostFile file, char* buffer,
                                  std::size_t size) {
  Count(FileOperation::kReadBlock);
  return base_.ReadBlock(file, buffer, size);
}

void FaultyHost::CutToZeroLength(HostFile file) {
  Count(FileOperation::kCutToZeroLength);
  base_.CutToZeroLength(file);
}

void FaultyHost::StoreBlock(HostFile file, const char* data, std::size_t size) {
  Count(FileOperation::kStoreBlock);
  base_.StoreBlock(file, data, size);
}

void FaultyHost::Close(HostFile file) {
  const int call = ++calls_[static_cast<std::size_t>(FileOperation::kClose)];
  base_.Close(file);
  if (failing_operation_ == FileOperation::kClose && call == failing_call_) {
    RaiseFailure(failure_);
  }
}

}  // namespace qav

// SPDX-License-Identifier: MIT
#include "tests/support/faulty_host.h"

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "tests/support/native_error_code.h"

namespace qav {

HostOperation HostOperationOf(FileOperation operation) {
  switch (operation) {
    case FileOperation::kOpenForReading:
      return HostOperation::kOpenForReading;
    case FileOperation::kOpenForWriting:
      return HostOperation::kOpenForWriting;
    default:
      return HostOperation::kReadStoreOrClose;
  }
}

void FaultyHost::FailCall(FileOperation operation, int nth, int error_number) {
  failing_operation_ = operation;
  failing_call_ = nth;
  error_number_ = error_number;
}

int FaultyHost::Calls(FileOperation operation) const {
  return calls_[static_cast<std::size_t>(operation)];
}

bool FaultyHost::Counts(FileOperation operation) {
  const int call = ++calls_[static_cast<std::size_t>(operation)];
  return operation == failing_operation_ && call == failing_call_;
}

void FaultyHost::Refuse(FileOperation operation) const {
  RaiseHostFailure(HostOperationOf(operation), NativeErrorCode(error_number_));
}

HostFile FaultyHost::OpenForReading(std::string_view name) {
  if (Counts(FileOperation::kOpenForReading)) {
    Refuse(FileOperation::kOpenForReading);
  }
  return ForwardingHost::OpenForReading(name);
}

HostFile FaultyHost::OpenForWriting(std::string_view name) {
  if (Counts(FileOperation::kOpenForWriting)) {
    Refuse(FileOperation::kOpenForWriting);
  }
  return ForwardingHost::OpenForWriting(name);
}

HostFile FaultyHost::OpenNewForWriting(std::string_view name,
                                       std::string_view model) {
  if (Counts(FileOperation::kOpenForWriting)) {
    Refuse(FileOperation::kOpenForWriting);
  }
  return ForwardingHost::OpenNewForWriting(name, model);
}

std::size_t FaultyHost::ReadBlock(HostFile file, char* buffer,
                                  std::size_t size) {
  if (Counts(FileOperation::kReadBlock)) Refuse(FileOperation::kReadBlock);
  return ForwardingHost::ReadBlock(file, buffer, size);
}

void FaultyHost::CutToZeroLength(HostFile file) {
  if (Counts(FileOperation::kCutToZeroLength)) {
    Refuse(FileOperation::kCutToZeroLength);
  }
  ForwardingHost::CutToZeroLength(file);
}

void FaultyHost::StoreBlock(HostFile file, const char* data, std::size_t size) {
  if (Counts(FileOperation::kStoreBlock)) Refuse(FileOperation::kStoreBlock);
  ForwardingHost::StoreBlock(file, data, size);
}

void FaultyHost::Close(HostFile file) {
  const bool refused = Counts(FileOperation::kClose);
  ForwardingHost::Close(file);
  if (refused) Refuse(FileOperation::kClose);
}

}  // namespace qav

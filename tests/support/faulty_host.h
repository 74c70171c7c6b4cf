// SPDX-License-Identifier: MIT
// A host that forwards to another and makes a chosen call of a chosen file
// operation refused with a chosen host error number, counting the calls of
// each, for testing what a failure at any point leaves behind. The refusal
// becomes a failure through the host's own error table, `FailureFor`, with
// the host's text for it.
#ifndef QAV_TESTS_SUPPORT_FAULTY_HOST_H_
#define QAV_TESTS_SUPPORT_FAULTY_HOST_H_

#include <array>

#include "platform/host_errors.h"
#include "tests/support/forwarding_host.h"

namespace qav {

enum class FileOperation {
  kOpenForReading,
  kOpenForWriting,
  kReadBlock,
  kCutToZeroLength,
  kStoreBlock,
  kClose,
};
inline constexpr int kFileOperationCount = 6;

// The kind of host request `operation` is, as its refusal is reported.
HostOperation HostOperationOf(FileOperation operation);

class FaultyHost final : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;

  // Makes call number `nth` (from 1) of `operation` refused with POSIX error
  // number `error_number`, as the host's own code for it; the refused close
  // still releases its file.
  void FailCall(FileOperation operation, int nth, int error_number);
  // Calls of `operation` so far.
  int Calls(FileOperation operation) const;

  HostFile OpenForReading(std::string_view name) override;
  HostFile OpenForWriting(std::string_view name) override;
  // Counted as an open for writing.
  HostFile OpenNewForWriting(std::string_view name,
                             std::string_view model) override;
  std::size_t ReadBlock(HostFile file, char* buffer, std::size_t size) override;
  void CutToZeroLength(HostFile file) override;
  void StoreBlock(HostFile file, const char* data, std::size_t size) override;
  void Close(HostFile file) override;

 private:
  // Counts a call of `operation`; true when it is the one to fail.
  bool Counts(FileOperation operation);
  [[noreturn]] void Refuse(FileOperation operation) const;

  std::array<int, kFileOperationCount> calls_{};
  FileOperation failing_operation_ = FileOperation::kOpenForReading;
  int failing_call_ = 0;
  int error_number_ = 0;
};

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_FAULTY_HOST_H_

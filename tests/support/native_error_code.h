// SPDX-License-Identifier: MIT
// The tests name a host's refusals by their POSIX error numbers (EACCES,
// ENOSPC, ...); on a host with codes of its own, each is the code that
// means the same, so that a test of what a refusal leads to holds on every
// host.
#ifndef QAV_TESTS_SUPPORT_NATIVE_ERROR_CODE_H_
#define QAV_TESTS_SUPPORT_NATIVE_ERROR_CODE_H_

namespace qav {

// The host's own code for POSIX error number `error_number`.
int NativeErrorCode(int error_number);

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_NATIVE_ERROR_CODE_H_

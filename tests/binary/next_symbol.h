// SPDX-License-Identifier: MIT
// For a preloaded library that stands in front of C library functions: the
// real function of the next library in the search order.
#ifndef QAV_TESTS_BINARY_NEXT_SYMBOL_H_
#define QAV_TESTS_BINARY_NEXT_SYMBOL_H_

#include <dlfcn.h>
#include <string.h>

// The real function of the next library in the search order for `own`,
// this library's function written `name`. It is looked up by the name
// `own` has in this library, which is not the one written where the C
// library's headers give the function another (on a 32-bit host built for
// 64-bit offsets and times, `fstat` is `__fstat64_time64`).
template <typename Function>
Function Next(Function own, const char* name) {
  void* own_address = nullptr;
  static_assert(sizeof own == sizeof own_address);
  memcpy(&own_address, &own, sizeof own);
  Dl_info info{};
  if (dladdr(own_address, &info) != 0 && info.dli_sname != nullptr) {
    name = info.dli_sname;
  }
  void* symbol = dlsym(RTLD_NEXT, name);
  Function function;
  memcpy(&function, &symbol, sizeof function);
  return function;
}

#define NEXT(name) Next<decltype(&name)>(&name, #name)

#endif  // QAV_TESTS_BINARY_NEXT_SYMBOL_H_

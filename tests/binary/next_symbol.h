// SPDX-License-Identifier: MIT
// For a preloaded library that stands in front of C library functions: the
// real function of the next library in the search order.
#ifndef QAV_TESTS_BINARY_NEXT_SYMBOL_H_
#define QAV_TESTS_BINARY_NEXT_SYMBOL_H_

#include <dlfcn.h>
#include <string.h>

// The real function `name` of the next library in the search order.
template <typename Function>
Function Next(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  Function function;
  static_assert(sizeof function == sizeof symbol);
  memcpy(&function, &symbol, sizeof function);
  return function;
}

#define NEXT(name) Next<decltype(&name)>(#name)

#endif  // QAV_TESTS_BINARY_NEXT_SYMBOL_H_

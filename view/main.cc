// SPDX-License-Identifier: MIT
// qav40-view: shows header files as their readers will see them, on the
// terminal, as ANSI art, as a web page or as a picture.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native_host.h"
#include "view/view_program.h"

namespace {

int View(const std::vector<std::string_view>& arguments) {
  // A name on the command line is a host path, taken as given.
  qav::NativeHost host(qav::NameRules::kAsGiven);
  return qav::RunViewer(host, arguments);
}

// Only before the viewer runs, which reports its own: the C library's
// standard error is all there is.
int ReportOutOfMemory() {
  std::fputs("qav40-view: out of memory\n", stderr);
  return 1;
}

}  // namespace

#ifdef _WIN32
#include "platform/wide_text.h"

// The command line of Windows is UTF-16: each argument is taken whole, in
// its 8-bit form, whatever the code page.
int wmain(int argc, wchar_t** argv) {
  try {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
      const std::wstring_view word = argv[i];
      words.push_back(
          qav::NarrowFromWide(std::u16string(word.begin(), word.end())));
    }
    return View(std::vector<std::string_view>(words.begin(), words.end()));
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory();
  }
}
#else
int main(int argc, char** argv) {
  try {
    return View(
        std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory();
  }
}
#endif

// SPDX-License-Identifier: MIT
// qav40: writes a display header DIR<n>.HED for each directory listing
// DIR<n> configured in QAV.CFG in the current folder.
#include <string>
#include <string_view>
#include <vector>

#include "app/arguments.h"
#include "app/commands.h"
#include "app/program.h"
#include "platform/native_host.h"

namespace {

// `arguments` are those after the program name.
int Main(const std::vector<std::string_view>& arguments) {
  qav::NativeHost host(qav::NameRulesFor(arguments));
  if (const auto answered = qav::AnswerLoneOption(host, arguments)) {
    return *answered;
  }
  return qav::RunProgram(host);
}

}  // namespace

#ifdef _WIN32
#include "platform/wide_text.h"

// The command line of Windows is UTF-16: each argument is taken whole, in
// its 8-bit form, whatever the code page, so that a file name given to
// --fix names the file it names in the shell.
int wmain(int argc, wchar_t** argv) {
  qav::OpenClosedStandardHandles();
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view word = argv[i];
    words.push_back(
        qav::NarrowFromWide(std::u16string(word.begin(), word.end())));
  }
  return Main(std::vector<std::string_view>(words.begin(), words.end()));
}
#else
int main(int argc, char** argv) {
  qav::OpenClosedStandardHandles();
  return Main(
      std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
#endif

// qav40-view: shows header files as their readers will see them, on the
// terminal, as ANSI art, as a web page or as a picture.
#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

#include "platform/native_host.h"
#include "view/view_program.h"

int main(int argc, char** argv) {
  try {
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0),
                                            argv + argc);
    // A name on the command line is a host path, taken as given.
    qav::NativeHost host(qav::NameRules::kAsGiven);
    return qav::RunViewer(host, arguments);
  } catch (const std::bad_alloc&) {
    // Only before the viewer runs, which reports its own: the C library's
    // standard error is all there is.
    std::fputs("qav40-view: out of memory\n", stderr);
    return 1;
  }
}

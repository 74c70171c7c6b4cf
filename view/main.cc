// qav40-view: shows header files as their readers will see them, on the
// terminal, as ANSI art, as a web page or as a picture.
#include <string_view>
#include <vector>

#include "platform/native_host.h"
#include "view/view_program.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0),
                                          argv + argc);
  qav::NativeHost host;
  return qav::RunViewer(host, arguments);
}

// SPDX-License-Identifier: MIT
#include "app/quoted_text.h"

#include "textio/cp437.h"

namespace qav {

std::string ShownQuoted(std::string_view text) {
  return '"' + ShownAsUtf8(text) + '"';
}

std::string ShellQuoted(std::string_view text) {
  std::string word = "'";
  for (const char c : text) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

}  // namespace qav

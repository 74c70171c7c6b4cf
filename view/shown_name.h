// SPDX-License-Identifier: MIT
// A host name, or a text that holds one, as the user reads it in a message
// or on a page: UTF-8 in which no byte steers a terminal.
#ifndef QAV_VIEW_SHOWN_NAME_H_
#define QAV_VIEW_SHOWN_NAME_H_

#include <string>
#include <string_view>

namespace qav {

// Where the host's names are Unicode (`kHostNamesAreUnicode`: the 8-bit
// form of Windows' UTF-16), each character shows as itself, a control
// character as its code page 437 glyph and a surrogate without its partner
// as U+FFFD; elsewhere, or for bytes that are no such form, each byte shows
// as its code page 437 character.
std::string ShownName(std::string_view name);

}  // namespace qav

#endif  // QAV_VIEW_SHOWN_NAME_H_

// SPDX-License-Identifier: MIT
// Text between the UTF-16 of the Windows host's own calls and the 8-bit code
// pages (437 for names, UTF-8 for the console and the host's messages),
// each through the host's conversion asked twice: once for the size, once
// for the text.
#ifndef QAV_PLATFORM_WIN32_TEXT_H_
#define QAV_PLATFORM_WIN32_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace qav {

// `bytes` in code page `code_page` as UTF-16, converted with the host's
// `flags` (MB_ERR_INVALID_CHARS: a byte sequence the code page lacks is
// refused). Nothing when the host refuses, and for no bytes at all.
std::optional<std::wstring> WideFromCodePage(unsigned code_page,
                                             std::string_view bytes,
                                             unsigned long flags = 0);

// `wide` in code page `code_page`, with the code page's default character
// for what it lacks.
std::string CodePageFromWide(unsigned code_page, std::wstring_view wide);

}  // namespace qav

#endif  // QAV_PLATFORM_WIN32_TEXT_H_

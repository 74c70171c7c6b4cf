// SPDX-License-Identifier: MIT
#include "platform/win32_text.h"

#include <windows.h>

namespace qav {

std::optional<std::wstring> WideFromCodePage(unsigned code_page,
                                             std::string_view bytes,
                                             unsigned long flags) {
  const int size = static_cast<int>(bytes.size());
  const int wide_size =
      ::MultiByteToWideChar(code_page, flags, bytes.data(), size, nullptr, 0);
  if (wide_size == 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  if (::MultiByteToWideChar(code_page, flags, bytes.data(), size, wide.data(),
                            wide_size) != wide_size) {
    return std::nullopt;
  }
  return wide;
}

std::string CodePageFromWide(unsigned code_page, std::wstring_view wide) {
  const int size = static_cast<int>(wide.size());
  const int bytes = ::WideCharToMultiByte(code_page, 0, wide.data(), size,
                                          nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(code_page, 0, wide.data(), size, text.data(), bytes,
                        nullptr, nullptr);
  return text;
}

}  // namespace qav

// SPDX-License-Identifier: MIT
// A text file rewritten into the form a run reads as it was meant: every
// line ending in CR LF, no byte order mark, and code page 437 characters
// where it was written in UTF-8, UTF-16 or Windows-1252. What is rewritten
// is worked out in memory whole, before anything is written: a file with a
// character that has no code page 437 form, and no plain likeness in it,
// is refused as it is. From a 1Ah byte on, which ends the file for a run,
// the bytes stay as they are.
#ifndef QAV_TEXTIO_TEXT_REPAIR_H_
#define QAV_TEXTIO_TEXT_REPAIR_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qav {

// How the text of a file is written, as the repair reads it.
enum class TextForm {
  kCp437,              // bytes of code page 437, as a run reads them
  kUtf8,               // UTF-8, with or without its byte order mark
  kUtf16LittleEndian,  // UTF-16, low byte first ("Unicode")
  kUtf16BigEndian,     // UTF-16, high byte first
  kWindows1252,        // Windows-1252 ("ANSI"), only where it is named so
};

// The name of `form` as the repair's messages give it: "UTF-8",
// "UTF-16 LE", "Windows-1252".
std::string_view TextFormName(TextForm form);

// A character of the text, where an editor shows it: its line and column
// (from 1, a character a column, a byte order mark not counted).
struct CharacterAt {
  std::int64_t line = 0;
  std::int64_t column = 0;
  char32_t code_point = 0;
};

// "U+2013": the code point as the Unicode standard names it.
std::string CodePointName(char32_t code_point);

// "line 3, column 7: U+2013".
std::string CharacterPlace(const CharacterAt& c);

// At most this many characters are named one by one.
inline constexpr std::size_t kNamedCharacters = 10;

// Characters of one kind: how many, and the first `kNamedCharacters`.
struct NamedCharacters {
  std::size_t count = 0;
  std::vector<CharacterAt> named;
  void Add(const CharacterAt& c) {
    if (count++ < kNamedCharacters) named.push_back(c);
  }
};

// The characters named one by one, each by `CharacterPlace` (with
// `with_likeness`, then ' as "-"', its `PlainLikenessOf`), then how many
// more there are.
std::string CharacterList(const NamedCharacters& characters,
                          bool with_likeness);

struct RepairRules {
  // The bytes are Windows-1252 text; never taken for it otherwise.
  bool windows_1252 = false;
  // Gives, from line 1 as a run reads it once repaired (its characters
  // beyond ASCII as "?"), the line whose characters are a host path's
  // bytes, kept as they are (from 1; 0 for none): only its line end is
  // made CR LF, and in a UTF-16 file it is written in UTF-8. Null for none.
  std::function<std::int64_t(std::string_view line_1)> kept_line_of;
};

// What repairing a text gives: the new bytes, when nothing refuses them,
// and each change made, to be named to the user.
struct TextRepair {
  TextForm form = TextForm::kCp437;
  // The file as a run reads it as meant; empty where `Refused()`.
  std::string bytes;
  std::size_t line_ends_made = 0;   // LF alone or CR alone, made CR LF
  bool byte_order_mark = false;     // a byte order mark dropped
  std::size_t converted_lines = 0;  // lines whose characters were converted
  // The line of `RepairRules::kept_line_of` (0 for none), and whether it
  // holds characters beyond ASCII, which conversion would have changed.
  std::int64_t kept_line = 0;
  bool kept_line_beyond_ascii = false;
  // Characters made their plain likeness (`PlainLikenessOf`).
  NamedCharacters likened;
  // Characters with no code page 437 form: the file is refused.
  NamedCharacters uncoded;
  // Why the file is refused otherwise, a sentence; empty for no such reason.
  std::string refusal;

  bool Refused() const { return uncoded.count > 0 || !refusal.empty(); }
  // Whether the new bytes differ from the old.
  bool Changed() const {
    return line_ends_made > 0 || byte_order_mark || converted_lines > 0 ||
           form == TextForm::kUtf16LittleEndian ||
           form == TextForm::kUtf16BigEndian;
  }
};

// Repairs `bytes`, a whole text file, by `rules`. UTF-16 is recognised by
// its byte order mark or by the NUL bytes of its ASCII characters
// (`Utf16FormOf`); UTF-8 by its byte order mark or by characters of more
// than one byte in a text that is UTF-8 throughout (a file of UTF-8
// characters and bytes that are no UTF-8 is refused: which was meant is
// not to be guessed); every other text is code page 437 and keeps its
// bytes. Line ends are counted as an editor counts them: CR LF, LF alone
// and CR alone each end a line.
TextRepair RepairText(std::string_view bytes, const RepairRules& rules);

}  // namespace qav

#endif  // QAV_TEXTIO_TEXT_REPAIR_H_

// SPDX-License-Identifier: MIT
#include "textio/text_repair.h"

#include <cstdio>
#include <utility>

#include "platform/wide_text.h"
#include "textio/cp437.h"
#include "textio/input_file.h"
#include "textio/line_scan.h"
#include "textio/windows1252.h"

namespace qav {
namespace {

enum class LineEnd { kNone, kCrLf, kLf, kCr };

// A line of the text without its end: its bytes, in a file of bytes, or
// its characters, in a UTF-16 file.
struct TextLine {
  std::string_view bytes;
  std::u32string_view characters;
  LineEnd end = LineEnd::kNone;
};

// The end that begins at `at` of `text` (CR LF, LF or CR), and how many
// units it takes; none where no line ends there.
template <typename Text>
std::pair<LineEnd, std::size_t> LineEndAt(const Text& text, std::size_t at) {
  if (text[at] == kLf) return {LineEnd::kLf, 1};
  if (text[at] != kCr) return {LineEnd::kNone, 0};
  if (at + 1 < text.size() && text[at + 1] == kLf) return {LineEnd::kCrLf, 2};
  return {LineEnd::kCr, 1};
}

// `text` cut into lines as an editor shows them; `Put` sets the text of a
// line from a piece of `text`.
template <typename Text, typename Put>
std::vector<TextLine> LinesOf(const Text& text, const Put& put) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto [end, size] = LineEndAt(text, at);
    if (size == 0) {
      ++at;
      continue;
    }
    lines.emplace_back();
    put(lines.back(), text.substr(start, at - start));
    lines.back().end = end;
    at += size;
    start = at;
  }
  if (start < text.size()) {
    lines.emplace_back();
    put(lines.back(), text.substr(start));
  }
  return lines;
}

std::vector<TextLine> ByteLines(std::string_view text) {
  return LinesOf(
      text, [](TextLine& line, std::string_view piece) { line.bytes = piece; });
}

std::vector<TextLine> CharacterLines(std::u32string_view text) {
  return LinesOf(text, [](TextLine& line, std::u32string_view piece) {
    line.characters = piece;
  });
}

// The characters of UTF-16 `bytes`, a surrogate pair as one; a lone
// surrogate stays as its own number, which code page 437 lacks.
std::u32string Utf16Characters(std::string_view bytes, bool little_endian) {
  std::u32string characters;
  const auto unit = [&](std::size_t i) {
    const auto low =
        static_cast<unsigned char>(bytes[i + (little_endian ? 0 : 1)]);
    const auto high =
        static_cast<unsigned char>(bytes[i + (little_endian ? 1 : 0)]);
    return static_cast<char32_t>(high << 8 | low);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t trail = unit(i + 2);
      if (trail >= 0xDC00 && trail <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (trail - 0xDC00);
        i += 2;
      }
    }
    characters += c;
  }
  return characters;
}

// What a byte text is, line by line: the first line with UTF-8 characters
// of more than one byte and the first with bytes that are no UTF-8 (0 for
// none), the kept line left out.
struct ByteTextKinds {
  std::int64_t first_utf8 = 0;
  std::int64_t first_not_utf8 = 0;
};

ByteTextKinds KindsOf(const std::vector<TextLine>& lines,
                      std::int64_t kept_line) {
  ByteTextKinds kinds;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto number = static_cast<std::int64_t>(i + 1);
    const std::string_view text = lines[i].bytes;
    if (number == kept_line) continue;
    for (std::size_t at = 0; at < text.size();) {
      const Utf8Char c = DecodeUtf8(text.substr(at));
      if (c.length == 0) {
        if (kinds.first_not_utf8 == 0) kinds.first_not_utf8 = number;
        break;
      }
      if (c.length > 1 && kinds.first_utf8 == 0) kinds.first_utf8 = number;
      at += c.length;
    }
  }
  return kinds;
}

// Line 1 as the repaired text holds its ASCII characters, every other
// character as "?".
std::string FirstLineShown(const std::vector<TextLine>& lines) {
  std::string shown;
  if (lines.empty()) return shown;
  const TextLine& line = lines.front();
  for (const char c : line.bytes) {
    shown += static_cast<unsigned char>(c) < 0x80 ? c : '?';
  }
  for (const char32_t c : line.characters) {
    shown += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return shown;
}

// Writes the repaired text line by line into `repair`.
class RepairWriter final {
 public:
  explicit RepairWriter(TextRepair& repair) : repair_(repair) {}

  // Line `number` of the file, its characters converted into code page 437.
  void Convert(const TextLine& line, std::int64_t number) {
    std::int64_t column = 1;
    bool beyond_ascii = false;
    const auto put = [&](char32_t c) {
      beyond_ascii = beyond_ascii || c >= 0x80;
      Put(c, {number, column++, c});
    };
    switch (repair_.form) {
      case TextForm::kUtf8:
        for (std::size_t at = 0; at < line.bytes.size();) {
          const Utf8Char c = DecodeUtf8(line.bytes.substr(at));
          put(c.code_point);
          at += c.length == 0 ? 1 : c.length;
        }
        break;
      case TextForm::kWindows1252:
        for (const char byte : line.bytes) {
          const auto value = static_cast<unsigned char>(byte);
          const char32_t c = Windows1252CodePoint(value);
          // A byte Windows-1252 leaves unused stays its own number, which
          // code page 437 lacks.
          put(c == 0 ? value : c);
        }
        break;
      default:
        for (const char32_t c : line.characters) put(c);
        beyond_ascii = true;
        break;
    }
    if (beyond_ascii) ++repair_.converted_lines;
    End(line.end);
  }

  // The kept line: its bytes as they are, a UTF-16 line's characters in
  // UTF-8.
  void Keep(const TextLine& line) {
    repair_.bytes.append(line.bytes);
    bool beyond_ascii = false;
    for (const char c : line.bytes) {
      beyond_ascii = beyond_ascii || static_cast<unsigned char>(c) >= 0x80;
    }
    for (const char32_t c : line.characters) {
      beyond_ascii = beyond_ascii || c >= 0x80;
      AppendUtf8(c, repair_.bytes);
    }
    repair_.kept_line_beyond_ascii = beyond_ascii;
    End(line.end);
  }

  // A line of code page 437: its bytes as they are.
  void Copy(const TextLine& line) {
    repair_.bytes.append(line.bytes);
    End(line.end);
  }

 private:
  void Put(char32_t c, const CharacterAt& where) {
    if (c < 0x80) {
      repair_.bytes += static_cast<char>(c);
      return;
    }
    if (const std::string_view likeness = PlainLikenessOf(c);
        !likeness.empty()) {
      repair_.bytes.append(likeness);
      repair_.likened.Add(where);
      return;
    }
    if (const std::optional<char> byte = Cp437ByteOf(c)) {
      repair_.bytes += *byte;
      return;
    }
    repair_.uncoded.Add(where);
  }

  void End(LineEnd end) {
    if (end == LineEnd::kNone) return;
    repair_.bytes.append(kLineEndBytes);
    if (end != LineEnd::kCrLf) ++repair_.line_ends_made;
  }

  static constexpr std::string_view kLineEndBytes = "\r\n";
  TextRepair& repair_;
};

// The form of a text of bytes that holds no UTF-16: Windows-1252 where it
// is named so, else by its characters; sets the refusal of a text that is
// UTF-8 in part.
TextForm ByteTextForm(const ByteTextKinds& kinds, const RepairRules& rules,
                      TextRepair& repair) {
  if (rules.windows_1252) {
    if (repair.byte_order_mark) {
      repair.refusal =
          "it begins with the UTF-8 byte order mark, so it is UTF-8 text, "
          "not Windows-1252";
    }
    return TextForm::kWindows1252;
  }
  const bool utf8 = repair.byte_order_mark || kinds.first_utf8 != 0;
  if (utf8 && kinds.first_not_utf8 != 0) {
    repair.refusal =
        "it holds UTF-8 text (" +
        (kinds.first_utf8 != 0 ? "line " + std::to_string(kinds.first_utf8)
                               : std::string("the UTF-8 byte order mark")) +
        ") and bytes that are no UTF-8 (line " +
        std::to_string(kinds.first_not_utf8) +
        "), so which characters were meant cannot be told";
  }
  return utf8 ? TextForm::kUtf8 : TextForm::kCp437;
}

std::int64_t KeptLineOf(const std::vector<TextLine>& lines,
                        const RepairRules& rules) {
  return rules.kept_line_of ? rules.kept_line_of(FirstLineShown(lines)) : 0;
}

void WriteLines(const std::vector<TextLine>& lines, TextRepair& repair) {
  RepairWriter writer(repair);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto number = static_cast<std::int64_t>(i + 1);
    if (number == repair.kept_line) {
      writer.Keep(lines[i]);
    } else if (repair.form == TextForm::kCp437) {
      writer.Copy(lines[i]);
    } else {
      writer.Convert(lines[i], number);
    }
  }
}

TextRepair RepairUtf16(std::string_view bytes, Utf16Form utf16,
                       const RepairRules& rules) {
  TextRepair repair;
  const bool little_endian = utf16 == Utf16Form::kLittleEndian;
  repair.form =
      little_endian ? TextForm::kUtf16LittleEndian : TextForm::kUtf16BigEndian;
  if (rules.windows_1252) {
    repair.refusal = "it is " + std::string(TextFormName(repair.form)) +
                     " text, not Windows-1252";
    return repair;
  }
  if (bytes.size() % 2 != 0) {
    repair.refusal = "it begins as " + std::string(TextFormName(repair.form)) +
                     " text but has an odd number of bytes";
    return repair;
  }
  repair.byte_order_mark = HasUtf16ByteOrderMark(bytes);
  if (repair.byte_order_mark) bytes.remove_prefix(2);
  const std::u32string characters = Utf16Characters(bytes, little_endian);
  const std::vector<TextLine> lines = CharacterLines(characters);
  repair.kept_line = KeptLineOf(lines, rules);
  WriteLines(lines, repair);
  return repair;
}

}  // namespace

std::string CodePointName(char32_t code_point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

std::string CharacterList(const NamedCharacters& characters,
                          bool with_likeness) {
  std::string list;
  for (const CharacterAt& c : characters.named) {
    if (!list.empty()) list += ", ";
    list += CharacterPlace(c);
    if (with_likeness) {
      list += " as \"" + std::string(PlainLikenessOf(c.code_point)) + "\"";
    }
  }
  if (characters.count > characters.named.size()) {
    list += ", and " +
            std::to_string(characters.count - characters.named.size()) +
            " more";
  }
  return list;
}

std::string CharacterPlace(const CharacterAt& c) {
  return "line " + std::to_string(c.line) + ", column " +
         std::to_string(c.column) + ": " + CodePointName(c.code_point);
}

std::string_view TextFormName(TextForm form) {
  switch (form) {
    case TextForm::kCp437:
      return "code page 437";
    case TextForm::kUtf8:
      return "UTF-8";
    case TextForm::kUtf16LittleEndian:
      return "UTF-16 LE";
    case TextForm::kUtf16BigEndian:
      return "UTF-16 BE";
    case TextForm::kWindows1252:
      return "Windows-1252";
  }
  return "";
}

TextRepair RepairText(std::string_view bytes, const RepairRules& rules) {
  if (const Utf16Form utf16 = Utf16FormOf(bytes); utf16 != Utf16Form::kNone) {
    TextRepair repair = RepairUtf16(bytes, utf16, rules);
    if (repair.Refused()) repair.bytes.clear();
    return repair;
  }
  TextRepair repair;
  repair.byte_order_mark = bytes.starts_with(kByteOrderMark);
  const std::string_view text =
      bytes.substr(repair.byte_order_mark ? kByteOrderMark.size() : 0);
  // A run reads nothing from the 1Ah on: those bytes stay as they are.
  const std::size_t end_mark = text.find(kEndOfFileMark);
  const std::string_view read = text.substr(0, end_mark);
  const std::vector<TextLine> lines = ByteLines(read);
  repair.kept_line = KeptLineOf(lines, rules);
  repair.form = ByteTextForm(KindsOf(lines, repair.kept_line), rules, repair);
  if (repair.Refused()) return repair;
  WriteLines(lines, repair);
  if (end_mark != std::string_view::npos) {
    repair.bytes.append(text.substr(end_mark));
  }
  if (repair.Refused()) repair.bytes.clear();
  return repair;
}

}  // namespace qav

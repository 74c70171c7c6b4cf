// SPDX-License-Identifier: MIT
#include "view/ansi_form.h"

#include <cstdint>
#include <optional>

namespace qav {
namespace {

// SAUCE field sizes and values.
constexpr int kSauceTitleBytes = 35;
constexpr int kSauceAuthorBytes = 20;
constexpr int kSauceGroupBytes = 20;
constexpr int kSauceDateBytes = 8;
constexpr int kSauceFontNameBytes = 22;
constexpr char kDataTypeCharacter = 1;
constexpr char kFileTypeAnsi = 1;
constexpr char kFlagIceColours = 1;
constexpr std::string_view kFontName = "IBM VGA";

// `text` cut or blank-filled to `width` bytes.
void AppendField(std::string_view text, int width, char fill,
                 std::string& out) {
  const std::size_t size = static_cast<std::size_t>(width);
  out += text.substr(0, size);
  if (text.size() < size) out.append(size - text.size(), fill);
}

void AppendLittleEndian(std::uint32_t value, int bytes, std::string& out) {
  for (int i = 0; i < bytes; ++i) {
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

std::uint16_t FitsSixteenBits(std::size_t value) {
  return value > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(value);
}

std::string SauceRecord(const AnsiFormOptions& options, std::size_t art_size,
                        const ShownText& text) {
  std::string record = "SAUCE00";
  // The title (a file's name) is cleaned as the art is: no control byte.
  std::string title(options.title.substr(0, kSauceTitleBytes));
  for (char& byte : title) byte = AnsiArtByte(byte);
  AppendField(title, kSauceTitleBytes, ' ', record);
  AppendField("", kSauceAuthorBytes, ' ', record);
  AppendField("", kSauceGroupBytes, ' ', record);
  AppendField(options.date, kSauceDateBytes, ' ', record);
  AppendLittleEndian(
      art_size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<std::uint32_t>(art_size),
      4, record);
  record += kDataTypeCharacter;
  record += kFileTypeAnsi;
  AppendLittleEndian(FitsSixteenBits(static_cast<std::size_t>(text.Width())), 2,
                     record);
  AppendLittleEndian(FitsSixteenBits(text.LineCount()), 2, record);
  AppendLittleEndian(0, 4, record);  // the third and fourth number: unused
  record += '\0';                    // no comment lines
  record +=
      options.blink_bit == BlinkBit::kBrightBackground ? kFlagIceColours : '\0';
  AppendField(kFontName, kSauceFontNameBytes, '\0', record);
  return record;
}

}  // namespace

std::string AnsiArtSgr(TextAttribute attribute) {
  std::string sgr = "\x1b[0;";
  if ((attribute & 0x08) != 0) sgr += "1;";
  if ((attribute & 0x80) != 0) sgr += "5;";
  sgr += '3';
  sgr += static_cast<char>('0' + AnsiColourNumber(attribute & 0x07));
  sgr += ";4";
  sgr += static_cast<char>('0' + AnsiColourNumber((attribute >> 4) & 0x07));
  sgr += 'm';
  return sgr;
}

char AnsiArtByte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  if (value == 0x00) return ' ';
  if (value < 0x20) return '\xFE';
  return byte;
}

void WriteAnsiForm(const ShownText& text, const AnsiFormOptions& options,
                   FormOutput& output) {
  std::string& art = output.bytes();
  const std::size_t art_start = output.Made();
  std::optional<TextAttribute> in_force;
  for (const ShownLine line : text) {
    for (const ShownCell& cell : line) {
      if (cell.attribute != in_force) {
        art += AnsiArtSgr(cell.attribute);
        in_force = cell.attribute;
      }
      art += AnsiArtByte(cell.byte);
      output.Pass();
    }
    art += "\r\n";
    output.Pass();
  }
  if (in_force) art += "\x1b[0m";
  const std::size_t art_size = output.Made() - art_start;
  art += kEndOfArt;
  art += SauceRecord(options, art_size, text);
  output.Finish();
}

std::string AnsiForm(const ShownText& text, const AnsiFormOptions& options) {
  FormOutput output;
  WriteAnsiForm(text, options, output);
  return output.TakeAll();
}

}  // namespace qav

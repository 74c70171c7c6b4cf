#include "view/png_form.h"

#include <ansilove.h>

#include <cstdint>
#include <vector>

#include "view/view_failure.h"

namespace qav {
namespace {

// The drawing library takes fewer columns than this, and encodes a picture
// at most this many pixels tall.
constexpr int kMostColumns = 4096;
constexpr std::size_t kMostPixelRows = 1'000'000;
constexpr std::size_t kCellHeight = 16;

// Owns a drawing context; releases the picture it made.
class DrawingContext final {
 public:
  DrawingContext(std::string_view art, ansilove_options& options) {
    ansilove_init(&context_, &options);
    // The art stays ours: with no mapped length the context frees nothing
    // of it.
    bytes_.assign(art.begin(), art.end());
    context_.buffer = bytes_.data();
    context_.length = bytes_.size();
    context_.maplen = 0;
  }
  DrawingContext(const DrawingContext&) = delete;
  DrawingContext& operator=(const DrawingContext&) = delete;
  ~DrawingContext() {
    context_.buffer = nullptr;
    context_.length = 0;
    ansilove_clean(&context_);
  }

  ansilove_ctx& context() { return context_; }

 private:
  ansilove_ctx context_{};
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

bool PngFormAvailable() { return true; }

std::string PngPicture(std::string_view ansi_form, int columns,
                       std::size_t lines, const PngOptions& options) {
  if (columns < 1 || columns >= kMostColumns) {
    RaiseViewFailure("a picture takes 1 to " +
                     std::to_string(kMostColumns - 1) + " columns, not " +
                     std::to_string(columns));
  }
  const std::size_t most_lines =
      kMostPixelRows / (kCellHeight * static_cast<std::size_t>(options.scale));
  if (lines > most_lines) {
    RaiseViewFailure("a picture takes at most " + std::to_string(most_lines) +
                     " lines at this scale, not " + std::to_string(lines));
  }
  ansilove_options drawing{};
  DrawingContext context(ansi_form, drawing);
  drawing.font = ANSILOVE_FONT_CP437;
  drawing.bits = static_cast<std::uint8_t>(options.cell_width);
  drawing.icecolors = options.blink_bit == BlinkBit::kBrightBackground;
  // The library leaves the picture at its size for a factor of 0 and
  // enlarges it for 2 to 8.
  drawing.scale_factor = static_cast<std::uint8_t>(
      options.scale > kLeastScale ? options.scale : 0);
  // A line that fills the drawing width wraps before its CR LF, so the art
  // is drawn one column wider and cut back to its widest line ("diz").
  drawing.columns = static_cast<std::int16_t>(columns + 1);
  drawing.diz = true;
  if (ansilove_ansi(&context.context(), &drawing) != 0) {
    RaiseViewFailure(std::string("the picture could not be drawn: ") +
                     ansilove_error(&context.context()));
  }
  // A picture the library could not encode comes back empty.
  const ansilove_png& png = context.context().png;
  if (png.buffer == nullptr || png.length <= 0) {
    RaiseViewFailure("the picture could not be drawn");
  }
  return std::string(reinterpret_cast<const char*>(png.buffer),
                     static_cast<std::size_t>(png.length));
}

}  // namespace qav

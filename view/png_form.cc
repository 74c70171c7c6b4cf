// SPDX-License-Identifier: MIT
#include "view/png_form.h"

#include <ansilove.h>

#include <cstdint>
#include <vector>

#include "platform/library_messages.h"
#include "view/picture_size.h"
#include "view/view_failure.h"

namespace qav {
namespace {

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

// What went wrong, from the library's error number.
std::string_view DrawingProblem(std::uint8_t error) {
  switch (error) {
    case ANSILOVE_MEMORY_ERROR:
      return "out of memory";
    case ANSILOVE_FORMAT_ERROR:
    case ANSILOVE_RANGE_ERROR:
      return "the drawing library does not take this art";
    default:
      return "the drawing library failed";
  }
}

}  // namespace

bool PngFormAvailable() { return true; }

std::string PngPicture(std::string_view ansi_form, int columns,
                       std::size_t lines, const PngOptions& options) {
  CheckPictureSize(columns, lines, options);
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
  // What the library writes to standard error itself is not for the user:
  // its failure is said below.
  int drawn = -1;
  RunWithLibraryMessagesSilenced(
      [&] { drawn = ansilove_ansi(&context.context(), &drawing); });
  if (drawn != 0) {
    RaiseViewFailure("the picture could not be drawn: " +
                     std::string(DrawingProblem(context.context().error)));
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

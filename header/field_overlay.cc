#include "header/field_overlay.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "failure/failure.h"

namespace qav {

void OverlayField(std::string& line, int start_column, int width,
                  std::string_view text) {
  if (start_column < 1 ||
      static_cast<std::size_t>(start_column) > line.size()) {
    RaiseFailure(FailureNumber::kIllegalFunctionCall);
  }
  if (width <= 0) return;
  const std::size_t start = static_cast<std::size_t>(start_column) - 1;
  const std::size_t count = std::min(
      {static_cast<std::size_t>(width), text.size(), line.size() - start});
  line.replace(start, count, text.substr(0, count));
}

}  // namespace qav

// SPDX-License-Identifier: MIT
// Random texts made of pieces: line ends, NUL bytes, blank-led and entry
// lines, so that most of a text is what a listing holds, with an odd byte
// now and then.
#ifndef QAV_TESTS_SUPPORT_RANDOM_TEXT_H_
#define QAV_TESTS_SUPPORT_RANDOM_TEXT_H_

#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace qav {

// Draws pieces: out of 100 draws, `common_share` take one of the first
// `common` pieces, the rest any piece.
class PieceDraw final {
 public:
  PieceDraw(std::vector<std::string> pieces, std::size_t common,
            std::size_t common_share)
      : pieces_(std::move(pieces)),
        common_(common),
        common_share_(common_share) {}

  const std::string& operator()(std::mt19937& random) const {
    const std::size_t pick = random() % 100;
    return pick < common_share_ ? pieces_[pick % common_]
                                : pieces_[random() % pieces_.size()];
  }

 private:
  std::vector<std::string> pieces_;
  std::size_t common_;
  std::size_t common_share_;
};

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_RANDOM_TEXT_H_

// SPDX-License-Identifier: MIT
// Where the bytes of a display form go as the form is made: into a buffer
// that is handed on in pieces, so that no form is ever held whole.
#ifndef QAV_VIEW_FORM_OUTPUT_H_
#define QAV_VIEW_FORM_OUTPUT_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace qav {

// The size at which the bytes gathered are handed on.
inline constexpr std::size_t kFormPieceBytes = std::size_t{64} * 1024;

class FormOutput {
 public:
  using Receiver = std::function<void(std::string_view piece)>;

  // Keeps every byte, for `TakeAll`.
  FormOutput() = default;
  // Hands the bytes to `receiver` in pieces of at least `kFormPieceBytes`,
  // the last one shorter. What the receiver raises goes to the form's
  // caller, and the form is not finished.
  explicit FormOutput(Receiver receiver) : receiver_(std::move(receiver)) {}

  // Where a form appends its bytes, calling `Pass` after every few: only
  // between characters, so that a piece never ends inside a character's
  // UTF-8 bytes or a control sequence.
  std::string& bytes() { return bytes_; }
  // Hands on the bytes gathered once there are a piece's worth.
  void Pass() {
    if (bytes_.size() >= kFormPieceBytes && receiver_) HandOn();
  }
  // Hands on what is left.
  void Finish() {
    if (receiver_ && !bytes_.empty()) HandOn();
  }
  // The number of bytes made so far, handed on or not.
  std::size_t Made() const { return handed_on_ + bytes_.size(); }
  // Every byte kept.
  // REQUIRES: made without a receiver.
  std::string TakeAll() { return std::move(bytes_); }

 private:
  void HandOn() {
    receiver_(bytes_);
    handed_on_ += bytes_.size();
    bytes_.clear();  // the room stays, for the next piece
  }

  Receiver receiver_;
  std::string bytes_;
  std::size_t handed_on_ = 0;
};

}  // namespace qav

#endif  // QAV_VIEW_FORM_OUTPUT_H_

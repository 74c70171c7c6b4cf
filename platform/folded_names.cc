#include "platform/folded_names.h"

#include <algorithm>
#include <utility>

#include "failure/failure.h"
#include "platform/host_names.h"

namespace qav {
namespace {

// FNV-1a over the case-folded bytes.
std::size_t FoldedHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(AsciiUpper(c));
    hash *= 1099511628211ull;
  }
  return static_cast<std::size_t>(hash);
}

}  // namespace

std::string_view FoldedNames::NameAt(std::uint32_t slot_value) const {
  return std::string_view(names_.data() + slot_value - 1);
}

std::size_t FoldedNames::SlotOf(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = FoldedHash(name) & mask;
  while (slots_[slot] != 0 && !SameIgnoringCase(NameAt(slots_[slot]), name)) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

void FoldedNames::Grow() {
  std::vector<std::uint32_t> old = std::exchange(
      slots_,
      std::vector<std::uint32_t>(std::max<std::size_t>(64, slots_.size() * 2)));
  for (std::uint32_t value : old) {
    if (value != 0) slots_[SlotOf(NameAt(value))] = value;
  }
}

void FoldedNames::Insert(std::string_view name) {
  // Offsets are 32 bits: names of more than 4 GiB in one folder do not fit.
  if (names_.size() + name.size() + 2 > UINT32_MAX) {
    RaiseFailure(FailureNumber::kOutOfMemory,
                 "the names of one folder take more than 4 GiB");
  }
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  std::uint32_t& holder = slots_[SlotOf(name)];
  if (holder != 0) {
    // Of several names equal ignoring case the first in byte order is
    // taken, so the choice does not depend on the order the folder lists
    // them in.
    const std::string_view held = NameAt(holder);
    if (name >= held) {
      others_.insert(std::string(name));
      return;
    }
    others_.insert(std::string(held));
  } else {
    ++used_;
  }
  holder = static_cast<std::uint32_t>(names_.size() + 1);
  names_.append(name);
  names_.push_back('\0');
}

std::optional<std::string_view> FoldedNames::Find(std::string_view name) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint32_t holder = slots_[SlotOf(name)];
  if (holder == 0) return std::nullopt;
  const std::string_view held = NameAt(holder);
  if (held != name && others_.contains(std::string(name))) return name;
  return held;
}

}  // namespace qav

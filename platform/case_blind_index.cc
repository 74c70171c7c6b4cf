// SPDX-License-Identifier: MIT
#include "platform/case_blind_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "failure/failure.h"
#include "platform/host_names.h"

namespace qav {
namespace {

constexpr std::size_t kFirstSlots = 64;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

// The eight bytes of `word` with each ASCII lower-case letter made upper
// case, as `AsciiUpper` does one byte: bit 5 is cleared where the byte is
// below 80h and from 'a' to 'z'. No byte's sum carries into the next.
std::uint64_t FoldWord(std::uint64_t word) {
  const std::uint64_t low7 = word & (kEveryByte * 0x7F);
  const std::uint64_t from_a = low7 + kEveryByte * (0x80 - 'a');
  const std::uint64_t past_z = low7 + kEveryByte * (0x80 - 'z' - 1);
  const std::uint64_t lower = from_a & ~past_z & ~word & (kEveryByte * 0x80);
  return word ^ (lower >> 2);
}

// A hash of the case-folded bytes of `name`, eight at a time.
std::uint64_t FoldedHash(std::string_view name) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = name.size() * kMultiplier;
  std::size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + at, 8);
    hash = std::rotl((hash ^ FoldWord(word)) * kMultiplier, 29);
  }
  if (at < name.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + at, name.size() - at);
    hash = std::rotl((hash ^ FoldWord(word)) * kMultiplier, 29);
  }
  return hash ^ (hash >> 32);
}

}  // namespace

std::string_view CaseBlindIndex::NameIn(const Slot& slot) const {
  return std::string_view(names_.data() + slot.offset - 1);
}

std::size_t CaseBlindIndex::SlotOf(std::string_view name,
                                   std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const auto low_bits = static_cast<std::uint32_t>(hash);
  for (auto slot = static_cast<std::size_t>(hash & mask);;
       slot = (slot + 1) & mask) {
    const Slot& held = slots_[slot];
    if (held.offset == 0) return slot;
    if (held.hash == low_bits && SameIgnoringCase(NameIn(held), name)) {
      return slot;
    }
  }
}

void CaseBlindIndex::Rehash(std::size_t slots) {
  if (slots <= slots_.size()) return;
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots));
  const std::size_t mask = slots - 1;
  for (const Slot& held : old) {
    if (held.offset == 0) continue;
    // The low bits kept are those that choose a slot.
    std::size_t slot = held.hash & mask;
    while (slots_[slot].offset != 0) slot = (slot + 1) & mask;
    slots_[slot] = held;
  }
}

void CaseBlindIndex::CheckRoomFor(std::size_t bytes) const {
  // Offsets are 32 bits: names of more than 4 GiB in one folder do not fit.
  // Added in 64 bits, which a 32-bit host's sizes cannot wrap.
  if (std::uint64_t{names_.size()} + bytes + 1 > UINT32_MAX) {
    RaiseFailure(FailureNumber::kOutOfMemory,
                 "the names of one folder take more than 4 GiB");
  }
}

void CaseBlindIndex::Place(const Slot& candidate) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = candidate.hash & mask;
  for (; slots_[slot].offset != 0; slot = (slot + 1) & mask) {
    Slot& holder = slots_[slot];
    if (holder.hash != candidate.hash) continue;
    const std::string_view name = NameIn(candidate);
    const std::string_view held = NameIn(holder);
    if (!SameIgnoringCase(held, name)) continue;
    // Of several names equal ignoring case the first in byte order is
    // taken, so the choice does not depend on the order the folder lists
    // them in.
    if (name >= held) {
      others_.insert(std::string(name));
    } else {
      others_.insert(std::string(held));
      holder = candidate;
    }
    return;
  }
  slots_[slot] = candidate;
  ++used_;
}

void CaseBlindIndex::Insert(std::string_view name) {
  CheckRoomFor(name.size() + 1);
  if ((used_ + 1) * 2 > slots_.size()) {
    Rehash(std::max(kFirstSlots, slots_.size() * 2));
  }
  const Slot candidate = {static_cast<std::uint32_t>(names_.size() + 1),
                          static_cast<std::uint32_t>(FoldedHash(name))};
  names_.append(name);
  names_.push_back('\0');
  Place(candidate);
}

void CaseBlindIndex::InsertAll(std::string block, std::size_t count) {
  CheckRoomFor(block.size() + 1);
  // At most half the slots are used.
  Rehash(std::bit_ceil(std::max(kFirstSlots, (used_ + count) * 2)));
  const std::size_t mask = slots_.size() - 1;
  std::vector<Slot> candidates;
  candidates.reserve(count);
  const std::size_t base = names_.size();
  ForEachNulEndedName(block, [&](std::string_view name, std::size_t at) {
    candidates.push_back({static_cast<std::uint32_t>(base + at + 1),
                          static_cast<std::uint32_t>(FoldedHash(name))});
  });
  if (!block.empty() && block.back() != '\0') block.push_back('\0');
  if (names_.empty()) {
    names_ = std::move(block);
  } else {
    names_.append(block);
  }
  // One pass of a counting sort by the high bits of each name's first slot
  // puts them in slot order to within a few hundred slots.
  constexpr int kOrderBits = 10;
  const int slot_bits = std::countr_zero(slots_.size());
  const int shift = std::max(0, slot_bits - kOrderBits);
  std::vector<std::uint32_t> starts((std::size_t{1} << kOrderBits) + 1);
  for (const Slot& candidate : candidates) {
    ++starts[((candidate.hash & mask) >> shift) + 1];
  }
  for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
  std::vector<Slot> ordered(candidates.size());
  for (const Slot& candidate : candidates) {
    ordered[starts[(candidate.hash & mask) >> shift]++] = candidate;
  }
  for (const Slot& candidate : ordered) Place(candidate);
}

std::optional<std::string_view> CaseBlindIndex::Find(
    std::string_view name) const {
  if (slots_.empty()) return std::nullopt;
  const Slot& holder = slots_[SlotOf(name, FoldedHash(name))];
  if (holder.offset == 0) return std::nullopt;
  const std::string_view held = NameIn(holder);
  if (held != name && others_.contains(std::string(name))) return name;
  return held;
}

}  // namespace qav

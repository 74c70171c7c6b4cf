// SPDX-License-Identifier: MIT
// A case-blind index: the names of one folder, found again without regard to
// ASCII case. Every name is kept once in one block of bytes; an open-addressing
// table over the case-folded names holds, for each, where the first in byte
// order of the names it folds lies and its folded hash, so a probe compares
// bytes (and finds a name's end) only for a name that is likely the one. Eight
// bytes a slot keep a large folder's table small. A folder of
// 100,000 names is a few allocations, not 100,000.
#ifndef QAV_PLATFORM_CASE_BLIND_INDEX_H_
#define QAV_PLATFORM_CASE_BLIND_INDEX_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qav {

// Calls `visit(std::string_view name, std::size_t offset)` with each name
// of `block`, where each is followed by a NUL byte, and its offset there.
template <typename Visit>
void ForEachNulEndedName(std::string_view block, Visit&& visit) {
  for (std::size_t at = 0; at < block.size();) {
    const std::size_t end = std::min(block.find('\0', at), block.size());
    visit(block.substr(at, end - at), at);
    at = end + 1;
  }
}

class CaseBlindIndex final {
 public:
  // Adds `name`. Of several names equal ignoring case the first in byte
  // order is the one found for them, whatever the order they come in.
  // Raises 7 "Out of memory" past 4 GiB of names. REQUIRES: `name` holds
  // no NUL byte, as no file name does.
  void Insert(std::string_view name);

  // Adds the `count` names of `block`, each followed by a NUL byte, as
  // `Insert` adds each: the table is sized once for them all, and they are
  // placed in the order of their slots, so that the table is written from
  // one end to the other rather than at random.
  void InsertAll(std::string block, std::size_t count);

  // `name` itself when it is held with that exact case, else the first in
  // byte order of the names equal to it ignoring case, else nothing. The
  // view lasts until the next `Insert`.
  std::optional<std::string_view> Find(std::string_view name) const;

 private:
  // One folded name's holder; offset 0 marks an empty slot. Each name in
  // `names_` is followed by a NUL byte, which no name holds.
  struct Slot {
    std::uint32_t offset = 0;  // in `names_`, plus one
    std::uint32_t hash = 0;    // the folded hash's low bits
  };

  std::string_view NameIn(const Slot& slot) const;
  // Adds the name held at `candidate`'s offset in `names_`.
  void Place(const Slot& candidate);
  // Raises 7 past 4 GiB of names.
  void CheckRoomFor(std::size_t bytes) const;
  // The slot of the folded form of `name`, whose folded hash is `hash`: its
  // holder, or an empty one.
  std::size_t SlotOf(std::string_view name, std::uint64_t hash) const;
  // Makes the table hold at least `slots` slots, a power of two.
  void Rehash(std::size_t slots);

  std::string names_;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  // The names that lost to another of the same folded name.
  std::unordered_set<std::string> others_;
};

}  // namespace qav

#endif  // QAV_PLATFORM_CASE_BLIND_INDEX_H_

// The names of one folder, found again without regard to ASCII case. Every
// name is kept once in one block of bytes; an open-addressing table over
// the case-folded names holds, for each, where the first in byte order of
// the names it folds lies. A folder of 100,000 names is a few allocations,
// not 100,000.
#ifndef QAV_PLATFORM_FOLDED_NAMES_H_
#define QAV_PLATFORM_FOLDED_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qav {

class FoldedNames final {
 public:
  // Adds `name`. Of several names equal ignoring case the first in byte
  // order is the one found for them, whatever the order they come in.
  // Raises 7 "Out of memory" past 4 GiB of names.
  void Insert(std::string_view name);

  // `name` itself when it is held with that exact case, else the first in
  // byte order of the names equal to it ignoring case, else nothing. The
  // view lasts until the next `Insert`.
  std::optional<std::string_view> Find(std::string_view name) const;

 private:
  std::string_view NameAt(std::uint32_t slot_value) const;
  // The slot of `name`'s folded form: its holder, or an empty one.
  std::size_t SlotOf(std::string_view name) const;
  void Grow();

  // Each name followed by a NUL byte.
  std::string names_;
  // The offset (plus one) in `names_` of each folded name's holder; 0 for
  // an empty slot.
  std::vector<std::uint32_t> slots_;
  std::size_t used_ = 0;
  // The names that lost to another of the same folded name.
  std::unordered_set<std::string> others_;
};

}  // namespace qav

#endif  // QAV_PLATFORM_FOLDED_NAMES_H_

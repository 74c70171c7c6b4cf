// SPDX-License-Identifier: MIT
// What both hosts keep of a file they replace whole, and the one rule of a
// store into it: a replacement whose bytes were refused is never put in
// place. `PosixReplacements` and `Win32Replacements` hold these records.
#ifndef QAV_PLATFORM_REPLACEMENT_RECORD_H_
#define QAV_PLATFORM_REPLACEMENT_RECORD_H_

#include <utility>

namespace qav {

// A file being replaced whole: open under `temporary` until it is put in
// place of `target`. `Path` is the host's path: bytes on POSIX, UTF-16 on
// Windows.
template <typename Path>
struct ReplacementRecord {
  Path temporary;
  Path target;
  bool new_name = false;  // no file of the name was there before
  bool spoiled = false;   // a store was refused: never put in place
};

// Runs `store`, a store of bytes into the file of `replacement` (null for a
// file written in place), with the replacement marked spoiled until every
// byte is stored: a store that raises leaves it never put in place, and one
// that took every byte leaves it as it was.
template <typename Path, typename Store>
void StoreSpoilingOnRefusal(ReplacementRecord<Path>* replacement,
                            Store&& store) {
  if (replacement == nullptr) {
    store();
    return;
  }
  const bool spoiled_before = std::exchange(replacement->spoiled, true);
  store();
  replacement->spoiled = spoiled_before;
}

}  // namespace qav

#endif  // QAV_PLATFORM_REPLACEMENT_RECORD_H_

// SPDX-License-Identifier: MIT
// The widths of the header's text fields, in columns: a configured text
// longer than its field shows only its leftmost bytes.
#ifndef QAV_HEADER_TEXT_FIELDS_H_
#define QAV_HEADER_TEXT_FIELDS_H_

namespace qav {

inline constexpr int kTitle1Width = 34;       // line 2, columns 27-60
inline constexpr int kTitle2Width = 14;       // line 2, columns 63-76
inline constexpr int kDescriptionWidth = 36;  // line 4, columns 45-80

}  // namespace qav

#endif  // QAV_HEADER_TEXT_FIELDS_H_

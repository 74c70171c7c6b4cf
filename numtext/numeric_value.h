// Reading a number out of a text: the one rule by which a configuration line
// or a listing's size column becomes a double.
#ifndef QAV_NUMTEXT_NUMERIC_VALUE_H_
#define QAV_NUMTEXT_NUMERIC_VALUE_H_

#include <string_view>

namespace qav {

// The number `text` holds, in its decimal form ("- 1 000.5E+2") or its radix
// form ("&H1F", "&O17", "&17"), followed by an optional type mark (% & ! #).
// A text without a number is worth 0. Raises 6 "Overflow" for a magnitude
// beyond the double range and 13 "Type mismatch" for a "%" or "&" mark that
// the number does not fit. The result is always finite.
double NumericValue(std::string_view text);

}  // namespace qav

#endif  // QAV_NUMTEXT_NUMERIC_VALUE_H_

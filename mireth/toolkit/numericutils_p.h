#ifndef MIRETH_TOOLKIT_NUMERICUTILS_P_H
#define MIRETH_TOOLKIT_NUMERICUTILS_P_H

// Conversions of computed values (lengths, bit rates) to int. Converting a double that
// lies outside the range of int is undefined behaviour, and file headers can make any
// of these computations produce huge, infinite or NaN values, so every such conversion
// goes through these helpers: the result is clamped to [0, INT_MAX], and NaN and the
// infinities (a division by a zero length or rate) give 0.

#include <climits>
#include <cmath>

namespace Mireth {
namespace Numeric {

// The integer part of value (truncated towards zero), clamped to [0, INT_MAX].
inline int truncToInt(double value)
{
  if(!(value > 0.0) || std::isinf(value))   // also catches NaN
    return 0;
  if(value >= static_cast<double>(INT_MAX))
    return INT_MAX;
  return static_cast<int>(value);
}

// value rounded to the nearest integer (halves away from zero), clamped to [0, INT_MAX].
inline int roundToInt(double value)
{
  if(!(value > 0.0))
    return 0;
  return truncToInt(value + 0.5);
}

} // namespace Numeric
} // namespace Mireth

#endif

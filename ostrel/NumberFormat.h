// Numbers shown with group separators and a fixed count of decimals (the "N" format of the counters):
// 1234.5 with one decimal is "1,234.5". Invariant separators; halves round away from zero.
#pragma once

#include <string>

namespace Ostrel {

struct NumberFormat {
  // `digitsAfterDot` is taken between 0 and kMaxDecimals.
  static constexpr int kMaxDecimals = 20;
  static std::string N(double value, int digitsAfterDot);
};

}  // namespace Ostrel

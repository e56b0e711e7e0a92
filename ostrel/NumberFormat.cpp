#include "ostrel/NumberFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Ostrel {

std::string NumberFormat::N(double value, int digitsAfterDot) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  const int decimals = std::clamp(digitsAfterDot, 0, kMaxDecimals);

  // The exact decimal expansion (a double has at most 1074 fractional digits), rounded by hand so that
  // a half goes away from zero as the format has it; printf's own rounding keeps halves even.
  std::string digits = fmt::format("{:.1100f}", std::fabs(value));
  const size_t point = digits.find('.');
  const bool roundUp = digits[point + 1 + static_cast<size_t>(decimals)] >= '5';
  digits.erase(point + 1 + static_cast<size_t>(decimals));
  digits.erase(point, 1);  // all digits, the last `decimals` of them after the point
  if (roundUp) {
    size_t at = digits.size();
    while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
    if (at == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[at - 1];
    }
  }
  const size_t integerDigits = digits.size() - static_cast<size_t>(decimals);

  std::string out;
  // No sign on a value that shows as zero.
  if (value < 0 && digits.find_first_not_of('0') != std::string::npos) out += '-';
  for (size_t i = 0; i < integerDigits; ++i) {
    if (i > 0 && (integerDigits - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  if (decimals > 0) {
    out += '.';
    out.append(digits, integerDigits, std::string::npos);
  }
  return out;
}

}  // namespace Ostrel

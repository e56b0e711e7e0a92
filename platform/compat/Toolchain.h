// What the two toolchains the game builds with do not share. The desktop's libstdc++ has all of it; the
// web build's older libc++ (Emscripten) has coroutines only under std::experimental and no
// floating-point text conversions in <charconv>. Code reaches those through here.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <experimental/coroutine>
namespace coro = std::experimental;
#define MORVANE_FLOAT_CHARCONV 0
#else
#include <coroutine>
namespace coro = std;
#define MORVANE_FLOAT_CHARCONV 1
#endif

namespace Compat {

// The shortest text that reads back as the same value, as std::to_chars without a format writes it.
template <class Float>
std::to_chars_result FloatToChars(char* first, char* last, Float value) {
#if MORVANE_FLOAT_CHARCONV
  return std::to_chars(first, last, value);
#else
  // The fewest significant digits that read back as the same value, as to_chars finds them (%g may
  // choose the exponent form at other magnitudes than to_chars does).
  char text[64];
  int length = 0;
  for (int digits = 1; digits <= std::numeric_limits<Float>::max_digits10; ++digits) {
    length = std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (static_cast<Float>(std::strtod(text, nullptr)) == value) break;
  }
  if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, text, static_cast<size_t>(length));
  return {first + length, std::errc{}};
#endif
}

// Reads a decimal floating-point number from [first, last), as std::from_chars in its general format.
inline std::from_chars_result DoubleFromChars(const char* first, const char* last, double& value) {
#if MORVANE_FLOAT_CHARCONV
  return std::from_chars(first, last, value);
#else
  // strtod wants a terminated text and accepts more forms (leading blanks, "+", hexadecimal, "inf"):
  // those are refused first, so both toolchains read the same texts.
  if (first == last || !(*first == '-' || *first == '.' || (*first >= '0' && *first <= '9'))) {
    return {first, std::errc::invalid_argument};
  }
  const std::string copy(first, last);
  const char* body = copy.c_str() + (copy[0] == '-' ? 1 : 0);
  if ((body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) ||
      !(body[0] == '.' || (body[0] >= '0' && body[0] <= '9'))) {
    return {first, std::errc::invalid_argument};
  }
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - copy.c_str());
  if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
  value = parsed;
  return {stop, std::errc{}};
#endif
}

}  // namespace Compat

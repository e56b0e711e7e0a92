/*
 * Writes a number into the counter's text and sets the background's width to match. Both
 * SetCounterTo calls hand FitBackground a count of characters; SetText gets there by parsing the
 * shown text and passing the value to the whole-number SetCounterTo. Each looks for the counter
 * first, so they do not rely on Awake having run.
 */
#include "ostrel/CounterFitter.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <string>

#include "ostrel/NumberFormat.h"
#include "platform/log/Log.h"

namespace Ostrel {

void CounterFitter::Awake() { FindCounter(); }

void CounterFitter::FindCounter() {
  if (!counter) counter = GetComponentInChildren<Text>(true);
}

void CounterFitter::SetCounterTo(int to) {
  FindCounter();
  if (counter) counter->text = std::to_string(to);
  int digits = 1;
  // One more digit for each division by ten: 250 goes to 25 and then to 2, which makes three.
  for (long long rest = to; rest >= 10; rest /= 10) ++digits;
  FitBackground(digits);
}

void CounterFitter::SetCounterTo(float to, int digitsAfterDot) {
  FindCounter();
  const std::string shown = NumberFormat::N(to, digitsAfterDot);
  if (counter) counter->text = shown;
  // One place for each decimal, one for the point and one for each integer digit shown; group
  // separators and the sign take no place. Counting what is shown keeps 9.96 ("10.0") at four.
  const int decimals = std::clamp(digitsAfterDot, 0, NumberFormat::kMaxDecimals);
  const auto point = decimals > 0 ? shown.find('.') : shown.size();
  const auto integerDigits = std::count_if(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(point),
                                           [](char c) { return c >= '0' && c <= '9'; });
  FitBackground(decimals + 1 + static_cast<int>(integerDigits));
}

void CounterFitter::SetText() {
  FindCounter();
  if (!counter) return;
  const std::string& text = counter->text;
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  int value = 0;
  const char* begin = first == std::string::npos ? text.data() : text.data() + first;
  const char* end = first == std::string::npos ? text.data() : text.data() + last + 1;
  // std::from_chars does not accept a leading plus, so it is skipped here. The number must then
  // reach the end of the trimmed text, so "12a" is refused.
  if (begin != end && *begin == '+') ++begin;
  const auto [at, error] = std::from_chars(begin, end, value);
  if (error != std::errc{} || at != end || begin == end) {
    Log::Warning(fmt::format("Counter \"{}\" does not show a whole number: \"{}\"", name(), text));
    return;
  }
  SetCounterTo(value);
}

void CounterFitter::FitBackground(int characters) {
  if (!bg) return;
  float width = minSize;
  // With minDigits 2, minSize 40 and deltaSize 12, four characters give 40 + 2 * 12 = 64.
  if (characters > minDigits) width += deltaSize * static_cast<float>(characters - minDigits);
  bg->sizeDelta.x = width;
}

}  // namespace Ostrel

/*
 * Measures how far the device clock is from a world-time service, and formats seconds as text.
 * Start sends one request; a good answer goes through ApplyWorldTimeReply to MyTime::Read, which
 * has the "datetime" string taken apart by hand and turned into ticks. The difference from the
 * device's own time lands in the static delta, and listeners of deltaActualized are told
 * afterwards. The parser is strict: a field out of range or a stray trailing character rejects the
 * whole text, and delta then keeps its former value.
 */
#include "ostrel/Clock.h"

#include <fmt/format.h>

#include <chrono>

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/json/OutsideJson.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include <nlohmann/json.hpp>

#include "platform/services/Ticks.h"

namespace Ostrel {

namespace {

using Ticks = DateTimeTicks::Ticks;

// About the year 2200, well inside the range of the system clock's nanoseconds.
constexpr Ticks kLastZoneLookup = DateTimeTicks::kUnixEpoch + 84'005LL * DateTimeTicks::kTicksPerDay;

// At least two digits, the sign before them: -5 gives "-05".
std::string TwoDigits(std::int64_t value) {
  return value < 0 ? fmt::format("-{:02}", -value) : fmt::format("{:02}", value);
}

bool ReadNumber(std::string_view text, size_t at, size_t digits, int& out) {
  if (at + digits > text.size()) return false;
  const char* first = text.data() + at;
  const char* last = first + digits;
  // Digits only: std::from_chars alone would accept a leading minus, and would stop early without
  // an error at a character such as the x in "1x".
  for (const char* c = first; c != last; ++c) {
    if (*c < '0' || *c > '9') return false;
  }
  return std::from_chars(first, last, out).ec == std::errc{};
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days from 0001-01-01 to the given date of the proleptic Gregorian calendar.
std::int64_t DaysSinceYearOne(int y, int m, int d) {
  // Counts the whole years before y, with a leap day every four years, less the centuries, plus
  // every fourth century. For 1970-01-01 years is 1969, and 718685 + 492 - 19 + 4 gives 719162
  // days.
  const std::int64_t years = y - 1;
  std::int64_t days = years * 365 + years / 4 - years / 100 + years / 400;
  for (int month = 1; month < m; ++month) days += DaysInMonth(y, month);
  return days + d - 1;
}

// "YYYY-MM-DDTHH:MM:SS[.fraction][Z|+HH:MM|-HH:MM]"; the wall time and, when given, the offset.
struct ParsedDateTime {
  Ticks wall = 0;
  std::optional<Ticks> offset;
};

std::optional<ParsedDateTime> ParseIsoDateTime(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The length test comes before the direct indexing: the text up to the seconds takes 19
  // characters, so text[4] to text[16] then exist.
  if (!ReadNumber(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !ReadNumber(text, 5, 2, month) ||
      text[7] != '-' || !ReadNumber(text, 8, 2, day) || (text[10] != 'T' && text[10] != ' ') ||
      !ReadNumber(text, 11, 2, hour) || text[13] != ':' || !ReadNumber(text, 14, 2, minute) || text[16] != ':' ||
      !ReadNumber(text, 17, 2, second)) {
    return std::nullopt;
  }
  // The month is checked before DaysInMonth is called, because that uses it as an array index.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    return std::nullopt;
  }
  ParsedDateTime out;
  out.wall = DaysSinceYearOne(year, month, day) * DateTimeTicks::kTicksPerDay +
             (hour * 3600 + minute * 60 + second) * DateTimeTicks::kTicksPerSecond;
  size_t at = 19;
  if (at < text.size() && text[at] == '.') {
    ++at;
    Ticks fraction = 0;
    int places = 0;
    const size_t start = at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      // A tick is 100 ns, so seven places are kept and further digits are read but dropped. The
      // loop below pads shorter fractions: ".5" becomes 5000000 ticks.
      if (places < 7) {
        fraction = fraction * 10 + (text[at] - '0');
        ++places;
      }
    }
    if (at == start) return std::nullopt;
    for (; places < 7; ++places) fraction *= 10;
    out.wall += fraction;
  }
  // Without a zone the offset stays unset, and Read then takes the wall time as it stands.
  if (at == text.size()) return out;
  if (text[at] == 'Z' && at + 1 == text.size()) {
    out.offset = 0;
    return out;
  }
  if (text[at] != '+' && text[at] != '-') return std::nullopt;
  const int sign = text[at] == '-' ? -1 : 1;
  int offsetHours = 0, offsetMinutes = 0;
  if (!ReadNumber(text, at + 1, 2, offsetHours)) return std::nullopt;
  size_t minutesAt = at + 3;
  // The colon is optional: "+01:00" and "+0100" both give an offset of 3600 seconds.
  if (minutesAt < text.size() && text[minutesAt] == ':') ++minutesAt;
  if (!ReadNumber(text, minutesAt, 2, offsetMinutes) || minutesAt + 2 != text.size()) return std::nullopt;
  if (offsetHours > 14 || offsetMinutes > 59) return std::nullopt;
  out.offset = sign * (offsetHours * 3600 + offsetMinutes * 60) * DateTimeTicks::kTicksPerSecond;
  return out;
}

}  // namespace

std::string Clock::SecondsToText(int seconds) {
  const std::int64_t value = seconds;
  return TwoDigits(value / 60) + ":" + TwoDigits(value % 60);
}

std::optional<Clock::MyTime> Clock::MyTime::Read(std::string_view body) {
  const nlohmann::json json = OutsideJson::Parse(body);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  const auto member = json.find("datetime");
  if (member == json.end() || !member->is_string()) return std::nullopt;
  const std::optional<ParsedDateTime> parsed = ParseIsoDateTime(member->get_ref<const std::string&>());
  if (!parsed) return std::nullopt;
  MyTime out;
  out.datetime = parsed->wall;
  if (parsed->offset) {
    // A moment with its zone: the same moment on the device's clock.
    // The zone is looked up within the system clock's range; far-off dates take the offset at its edge.
    const Ticks utc = parsed->wall - *parsed->offset;
    const Ticks lookup = std::clamp(utc, DateTimeTicks::kUnixEpoch, kLastZoneLookup);
    // For 12:34:56+01:00 utc is 11:34:56, and a device two hours ahead of UTC gets 13:34:56.
    out.datetime = utc + DateTimeTicks::LocalOffset(DateTimeTicks::ToSystemClock(lookup));
  }
  return out;
}

bool Clock::ApplyWorldTimeReply(std::string_view body) {
  const std::optional<MyTime> reply = MyTime::Read(body);
  if (!reply) return false;
  // A reply with a zone is already on the device's local clock, so LocalNow is its counterpart; a
  // positive delta means the device is behind the service.
  delta = reply->datetime - DateTimeTicks::LocalNow();
  deltaActualized.Raise(delta);
  return true;
}

void Clock::QueryWorldTime() {
  HttpRequest request;
  request.url = Services::GetSettings().GetString("server.world_time_url") + std::string(kWorldTimePath);
  request.timeout = std::chrono::seconds(kWorldTimeTimeoutSeconds);
  // The answer only touches statics, so it is safe after this component has gone.
  Services::Http().Send(std::move(request), [](const HttpResponse& response) {
    if (!response.Ok()) {
      Log::Warning("World time not available (" + std::string(HttpResultName(response.result)) + " " +
                   std::to_string(response.status) + ")");
      return;
    }
    if (!ApplyWorldTimeReply(response.body)) Log::Warning("World time answer cannot be read");
  });
}

void Clock::Start() { QueryWorldTime(); }

}  // namespace Ostrel

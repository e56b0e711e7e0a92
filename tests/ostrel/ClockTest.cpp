/*
 * Checks how a clock formats seconds and how it learns the gap between the device clock and a
 * world-time service. A reply's date text is read with its zone offset and turned into local
 * ticks; its distance from the device clock goes into the static Clock::delta and is announced
 * through deltaActualized. An unreadable or failed reply must leave both untouched. Because delta
 * is shared by the whole process, the fixture resets it before each test and records what is
 * announced.
 */
#include "ostrel/Clock.h"
#include "platform/http/FakeHttp.h"
#include "platform/services/Services.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "platform/services/Ticks.h"
#include "tests/support/EngineFixture.h"

namespace {

using Ostrel::Clock;

// There is no hours field: 3600 seconds give "60:00", and at 6000 the minutes simply grow to three
// digits.
TEST(SecondsToText, MinutesAndSecondsZeroPadded) {
  const std::vector<std::pair<int, std::string>> cases{
      {0, "00:00"},  {5, "00:05"},    {59, "00:59"},   {60, "01:00"},
      {65, "01:05"}, {3599, "59:59"}, {3600, "60:00"}, {6000, "100:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(Clock::SecondsToText(seconds), text) << seconds;
}

// An ISO text of the given UTC moment shifted into a zone `offsetMinutes` east of UTC.
std::string IsoAt(std::chrono::system_clock::time_point at, int offsetMinutes) {
  // The offset is added first and the sum read back as UTC, which yields the zone's wall time
  // without touching the process time zone.
  const std::time_t shifted = std::chrono::system_clock::to_time_t(at) + offsetMinutes * 60;
  std::tm wall{};
  gmtime_r(&shifted, &wall);
  // The sign is printed separately, so the parts must come from the absolute value: -300 gives "-"
  // and 05:00, where dividing the negative number would print a second minus.
  const int offset = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.123456{}{:02}:{:02}", wall.tm_year + 1900, wall.tm_mon + 1,
                     wall.tm_mday, wall.tm_hour, wall.tm_min, wall.tm_sec, offsetMinutes < 0 ? '-' : '+', offset / 60,
                     offset % 60);
}

class WorldTime : public EngineFixture {
 protected:
  std::vector<std::int64_t> raised;
  Subscription listening{Clock::deltaActualized, [this](std::int64_t d) { raised.push_back(d); }};
  void SetUp() override { Clock::delta = 0; }
};

// The service is set ten minutes ahead, so delta must be about +10 minutes in every zone. The
// utc_offset field stays at +01:00 throughout, which shows that only the offset inside datetime
// counts.
TEST_F(WorldTime, ReplyInAnyZoneGivesTheGapToTheDeviceClock) {
  const auto now = std::chrono::system_clock::now();
  for (const int offsetMinutes : {0, 60, 330, -300}) {
    const auto serviceNow = now + std::chrono::minutes(10);
    const std::string body = fmt::format(R"({{"abbreviation":"BST","datetime":"{}","utc_offset":"+01:00"}})",
                                         IsoAt(serviceNow, offsetMinutes));
    ASSERT_TRUE(Clock::ApplyWorldTimeReply(body)) << body;
    const double minutes = static_cast<double>(Clock::delta) / (60.0 * DateTimeTicks::kTicksPerSecond);
    // The tolerance of 0.1 minutes, six seconds, covers the part of a second IsoAt drops and the
    // time the test itself takes.
    EXPECT_NEAR(minutes, 10.0, 0.1) << body;
    ASSERT_FALSE(raised.empty());
    EXPECT_EQ(raised.back(), Clock::delta);
  }
}

TEST_F(WorldTime, ReadTakesTheMomentOnTheLocalClock) {
  // 2024-05-01T11:00:00.5Z
  const auto utc = DateTimeTicks::FromUnixSeconds(1714561200, 500'000'000);
  // Uses the machine's own offset at that moment, so the test holds in any time zone. All three
  // texts name the same instant: 12:00 at +01:00, 11:00 UTC, and 06:30 at -0430, written without a
  // colon.
  const auto expected = utc + DateTimeTicks::LocalOffset(DateTimeTicks::ToSystemClock(utc));
  for (const char* text : {"2024-05-01T12:00:00.5+01:00", "2024-05-01T11:00:00.500Z", "2024-05-01T06:30:00.5-0430"}) {
    const auto reply = Clock::MyTime::Read(fmt::format(R"({{"datetime":"{}"}})", text));
    ASSERT_TRUE(reply) << text;
    EXPECT_EQ(reply->datetime, expected) << text;
  }
}

// The value 42 would show any write. The bodies fail at different depths: no JSON object, a
// datetime that is not text, then texts that are nearly right, such as 29 February in a non-leap
// year, hour 24, a fraction without digits or anything after the offset.
TEST_F(WorldTime, UnreadableReplyKeepsDeltaAndRaisesNothing) {
  Clock::delta = 42;
  const std::vector<std::string> bodies{
      "",
      "not json",
      "[]",
      "{}",
      R"({"datetime": 1714561200})",
      R"({"datetime": null})",
      R"({"datetime": "yesterday"})",
      R"({"datetime": "2024-13-01T00:00:00Z"})",
      R"({"datetime": "2023-02-29T00:00:00Z"})",
      R"({"datetime": "2024-05-01T24:00:00Z"})",
      R"({"datetime": "2024-05-01T12:00:00+01"})",
      R"({"datetime": "2024-05-01T12:00:00.+01:00"})",
      R"({"datetime": "2024-05-01T12:00:00+01:00 trailing"})",
      R"({"datetime": "0000-01-01T00:00:00Z"})",
  };
  for (const auto& body : bodies) EXPECT_FALSE(Clock::ApplyWorldTimeReply(body)) << body;
  EXPECT_EQ(Clock::delta, 42);
  EXPECT_TRUE(raised.empty());
}

// Midnight of year 1 at +14:00 lies 14 hours before the first representable moment in UTC, yet
// must still be read. The second text has no offset, and its seven fraction digits reach the very
// last tick.
TEST_F(WorldTime, FarOffDatesReadWithoutOverflow) {
  EXPECT_TRUE(Clock::MyTime::Read(R"({"datetime": "0001-01-01T00:00:00+14:00"})"));
  const auto last = Clock::MyTime::Read(R"({"datetime": "9999-12-31T23:59:59.9999999"})");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->datetime, DateTimeTicks::kMaxValue);
}

}  // namespace

TEST_F(WorldTime, StartAsksTheServiceOnceAndAFailureChangesNothing) {
  ScopedServices services;
  services.settings().Set("server.world_time_url", "http://time.test");
  const std::string url = "http://time.test/api/timezone/Europe/London";
  HttpResponse answer = FakeHttp::Answer(503, "down");
  // The handler captures answer by reference, so assigning a new one later changes what the next
  // request receives.
  services.http().SetHandler([&](const HttpRequest&) { return answer; });
  GameObject::Create("Clock")->AddComponent<Clock>();
  Frames(3);
  ASSERT_EQ(services.http().Sent().size(), 1u);
  EXPECT_EQ(services.http().Sent()[0].url, url);
  EXPECT_EQ(services.http().Sent()[0].timeout, std::chrono::seconds(5));
  EXPECT_EQ(Clock::delta, 0);
  EXPECT_TRUE(raised.empty());

  answer = FakeHttp::Answer(
      200, fmt::format(R"({{"datetime":"{}"}})", IsoAt(std::chrono::system_clock::now() + std::chrono::hours(1), 0)));
  // A second component makes its own request and now gets a time one hour ahead, 3600 seconds. A
  // single announcement in total confirms that the 503 raised none.
  GameObject::Create("Clock")->AddComponent<Clock>();
  Frames(3);
  EXPECT_NEAR(static_cast<double>(Clock::delta) / DateTimeTicks::kTicksPerSecond, 3600.0, 10.0);
  EXPECT_EQ(raised.size(), 1u);
}

// Where the analytics services of this machine put their events: a journal per service that moves aside
// past its limit, and the collector client's batches, retries and limits.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>

#include "platform/analytics/AnalyticsCollector.h"
#include "platform/analytics/AnalyticsJournal.h"
#include "platform/analytics/LocalAnalyticsService.h"
#include "platform/http/FakeHttp.h"
#include "platform/log/Log.h"
#include "platform/services/MemoryFiles.h"
#include "platform/services/Services.h"

namespace {

TEST(AnalyticsJournal, LinesGoToTheServicesFileWhichMovesAsideAtItsLimit) {
  ScopedServices services;
  services.settings().Set("analytics.file_limit_bytes", std::int64_t{1024});
  LocalAnalyticsService firebase(AnalyticsServiceId::Firebase, nullptr);
  firebase.LogEvent("Game_Opened", {{"Param", 3.0}, {"Category", std::string("lite")}});
  const std::string path = "/memory/persistent/analytics/firebase.jsonl";
  auto text = services.files().ReadAllText(path);
  ASSERT_TRUE(text.has_value());
  // Each line is a JSON object of its own, so only the text up to the first newline is parsed.
  const auto line = nlohmann::json::parse(text->substr(0, text->find('\n')));
  EXPECT_EQ(line["service"], "firebase");
  EXPECT_EQ(line["event"], "Game_Opened");
  EXPECT_EQ(line["params"], (nlohmann::json{{"Param", 3.0}, {"Category", "lite"}}));

  // A name that is not UTF-8 is written, replaced, rather than thrown on.
  firebase.LogEvent("bad\xff", {});
  // Each of these lines is far longer than 26 bytes, so forty of them pass the 1024-byte limit and
  // make the file move aside.
  for (int i = 0; i < 40; ++i) firebase.LogEvent("Variants_Showed", {});
  const auto current = services.files().ReadAllText(path);
  const auto rotated = services.files().ReadAllText("/memory/persistent/analytics/firebase.1.jsonl");
  ASSERT_TRUE(current && rotated);
  EXPECT_LE(current->size(), 1024u);
  EXPECT_LE(rotated->size(), 1024u);
  // A file ends with a whole line, which lets a later run append without joining two events.
  EXPECT_EQ(current->back(), '\n');
  // A fresh journal on the same file (the next run) adds to it.
  const std::size_t before = current->size();
  // The limit of 1 MiB keeps this append from moving the file aside. It adds three bytes, the two
  // braces and a newline.
  AnalyticsJournal(path, 1 << 20).Append("{}");
  EXPECT_EQ(services.files().ReadAllText(path)->size(), before + 3);
}

// With a write delay the lines wait in memory and go out together, in order, on Flush, before the file
// moves aside and when the journal closes; without a Flush before their time nothing reaches the file.
TEST(AnalyticsJournal, DelayedLinesWaitAndGoOutTogetherInOrder) {
  ScopedServices services;
  const std::string path = "/memory/persistent/analytics/firebase.jsonl";
  const auto file = [&] { return services.files().ReadAllText(path).value_or(""); };
  // Holds each appended line in order, as the reference for what the files may contain.
  std::string told;
  {
    // With a delay of an hour no line falls due during the test, so only Flush, the size limit or
    // the close can write.
    AnalyticsJournal journal(path, 1024, std::chrono::hours(1));
    for (const char* line : {"{\"a\":1}", "{\"b\":2}"}) {
      ASSERT_TRUE(journal.Append(line));
      told += std::string(line) + "\n";
    }
    // Having nothing due yet counts as success, not as a failed write.
    EXPECT_TRUE(journal.FlushDue());
    EXPECT_EQ(file(), "") << "written before its delay";
    EXPECT_TRUE(journal.Flush());
    EXPECT_EQ(file(), told);
    // These sixty lines come to 2090 bytes, about twice the limit, so the file has to move aside
    // on the way.
    for (int i = 0; i < 60; ++i) {
      const std::string line = "{\"event\":\"Variants_Showed\",\"n\":" + std::to_string(i) + "}";
      ASSERT_TRUE(journal.Append(line));
      told += line + "\n";
    }
  }
  // The journal has gone out of scope, so the lines it still held are on disk. The rotated file is
  // the older one and is read first. The result has to match the end of told, not the whole of it,
  // because a second move aside may replace the lines of the first.
  const std::string kept = services.files().ReadAllText(AnalyticsJournal(path, 1024).RotatedPath()).value_or("") + file();
  EXPECT_TRUE(told.ends_with(kept)) << "lines lost or out of order across the move aside and the close";
  EXPECT_GT(kept.size(), 1024u) << "both files hold lines";

  // The service takes its delay from the settings, here an hour in milliseconds, so the event
  // stays in memory until Flush.
  services.settings().Set("analytics.write_delay_ms", std::int64_t{3'600'000});
  LocalAnalyticsService appmetrica(AnalyticsServiceId::AppMetrica, nullptr);
  appmetrica.LogEvent("Game_Opened", {});
  const std::string service = "/memory/persistent/analytics/appmetrica.jsonl";
  // The file may not exist yet, and value_or makes that the same as a file without the event.
  EXPECT_EQ(services.files().ReadAllText(service).value_or("").find("Game_Opened"), std::string::npos);
  appmetrica.Flush();
  EXPECT_NE(services.files().ReadAllText(service).value_or("").find("Game_Opened"), std::string::npos);
}

// A line reads exactly as the JSON library writes the same object, for texts of every kind: escapes,
// control characters, other scripts, and bytes that are not UTF-8 (replaced), and numbers whole or not.
TEST(AnalyticsEventLine, ReadsAsTheJsonLibraryWritesIt) {
  // The invalid texts break UTF-8 in different ways. Some start with a valid lead byte, so a
  // writer that looked at lead bytes alone would not match the library here.
  const std::vector<std::string> texts = {
      "Game_Opened", "", "quote \" backslash \\ slash /", "\b\f\n\r\t\x01\x1f\x7f", "Тарвин Ровенцев", "\xF0\x9F\x98\x80",
      "bad\xff", "cut \xD0", "overlong \xC0\xAF", "surrogate \xED\xA0\x80", "past the end \xF4\x90\x80\x80"};
  // These are doubles, so the library writes whole values with a fraction, 3 as 3.0, and the event
  // line has to do the same.
  const std::vector<double> numbers = {0, 3, -1, 0.1, 1e21, 123456789.125, -2.5e-7};
  for (const std::string& text : texts) {
    // The trace is dumped with non-ASCII characters escaped, so a failure message stays printable
    // for each text.
    SCOPED_TRACE(nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
    // The text serves as parameter name, parameter value and event name, which covers the escaping
    // in all three places.
    AnalyticsParameters parameters = {{text, text}};
    // The comparison is byte for byte, so the order of the keys counts. An ordered_json keeps the
    // order of insertion, where plain json would sort them.
    nlohmann::ordered_json params = {{text, text}};
    for (size_t i = 0; i < numbers.size(); ++i) {
      parameters.emplace_back("n" + std::to_string(i), numbers[i]);
      params["n" + std::to_string(i)] = numbers[i];
    }
    const nlohmann::ordered_json object{
        {"installation", "inst"}, {"service", "firebase"}, {"event", text}, {"params", params}};
    std::string expected = object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    expected.pop_back();  // the closing brace: the time follows
    const std::string line = LocalAnalyticsService::EventLine("inst", "firebase", text, parameters);
    ASSERT_TRUE(line.starts_with(expected + ",\"time\":")) << line;
    // The time differs from run to run and is only checked to be positive. Parsing also proves
    // that the whole line is valid JSON, as parse throws otherwise.
    EXPECT_GT(nlohmann::json::parse(line)["time"].get<std::int64_t>(), 0);
  }
}

class CollectorTest : public ::testing::Test {
 protected:
  ScopedServices services;
  std::string url = "http://collector.test/analytics/batch";

  // The flush interval of an hour leaves full batches and Drain as the only reasons to send, which
  // makes the batch sizes predictable. The first retry comes after 10 ms so that the offline test
  // can wait for it.
  AnalyticsCollector::Options Options(std::size_t batch, std::size_t limit = 100) {
    AnalyticsCollector::Options options;
    options.url = "http://collector.test/";
    options.token = "secret-token";
    options.batchEvents = batch;
    options.queueLimit = limit;
    options.flushSeconds = 3600;
    options.firstRetrySeconds = 0.01;
    return options;
  }
  // Counts the events in each request sent, whatever its answer was, so refused and repeated
  // batches show up too.
  std::vector<std::size_t> BatchSizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& request : services.http().Sent()) {
      sizes.push_back(nlohmann::json::parse(request.body)["events"].size());
    }
    return sizes;
  }
};

TEST_F(CollectorTest, FullBatchesGoOutOneAtATimeWithTheToken) {
  services.http().Respond(HttpMethod::Post, url, FakeHttp::Answer(200));
  AnalyticsCollector collector(Options(2));
  for (int i = 0; i < 5; ++i) collector.Add("{\"n\":" + std::to_string(i) + "}");
  // The second Add fills a batch and sends it. Nothing has pumped the answer yet, so the other
  // three events wait.
  EXPECT_EQ(BatchSizes(), std::vector<std::size_t>{2}) << "one in flight at a time";
  services.http().Pump();
  services.http().Pump();
  // The first answer lets the second batch go. The fifth event does not fill a batch, so further
  // pumping sends nothing.
  EXPECT_EQ(BatchSizes(), (std::vector<std::size_t>{2, 2}));
  EXPECT_EQ(services.http().Sent()[0].headers[1],
            (std::pair<std::string, std::string>{"Authorization", "secret-token"}));
  // Drain also sends an incomplete batch: 5 events go out as 2, 2 and 1, and the last request
  // holds only n 4.
  EXPECT_TRUE(collector.Drain(std::chrono::milliseconds(500)));
  EXPECT_EQ(collector.delivered(), 5u);
  EXPECT_EQ(nlohmann::json::parse(services.http().Sent().back().body)["events"][0]["n"], 4);
}

TEST_F(CollectorTest, AnOfflineCollectorKeepsTheEventsUpToItsLimitAndGetsThemLater) {
  services.http().Respond(HttpMethod::Post, url, FakeHttp::Offline());
  AnalyticsCollector collector(Options(2, 4));
  for (int i = 0; i < 7; ++i) {
    collector.Add("{\"n\":" + std::to_string(i) + "}");
    // Pumping after each Add lets the offline answer arrive, so events come back to the queue
    // while new ones are being added.
    services.http().Pump();
  }
  EXPECT_EQ(collector.queued(), 4u);
  // Seven events against a limit of 4 drop the three oldest, 0 to 2, and leave 3 to 6.
  EXPECT_EQ(collector.dropped(), 3u);
  services.http().Respond(HttpMethod::Post, url, FakeHttp::Answer(200));
  // The wait is long enough to cover the pause before a retry after the failed sends.
  EXPECT_TRUE(collector.Drain(std::chrono::milliseconds(5000)));
  EXPECT_EQ(collector.delivered(), 4u);
  EXPECT_EQ(nlohmann::json::parse(services.http().Sent().back().body)["events"].back()["n"], 6)
      << "the newest events are kept";
}

TEST_F(CollectorTest, ATooLargeBatchIsSplitAndARefusedOneIsDroppedWithAnError) {
  ScopedLogCapture log;
  int answers = 0;
  services.http().SetHandler([&](const HttpRequest& request) {
    // Counts each request, the ones answered 413 included, so the switch to 401 depends on how
    // many splits came before.
    ++answers;
    const auto size = nlohmann::json::parse(request.body)["events"].size();
    if (size > 1) return FakeHttp::Answer(413);
    // Requests one and two are too large, three and four deliver one event each, and from the
    // fifth on the single events are refused. That gives 2 delivered and 4 dropped out of 6.
    return FakeHttp::Answer(answers > 4 ? 401 : 200);
  });
  AnalyticsCollector collector(Options(4));
  for (int i = 0; i < 6; ++i) collector.Add("{}");
  collector.Drain(std::chrono::milliseconds(500));
  // The size stays at one after the split. The two events added last go out singly as well, though
  // a batch could hold four.
  EXPECT_EQ(BatchSizes(), (std::vector<std::size_t>{4, 2, 1, 1, 1, 1, 1, 1})) << "halved until it fits";
  EXPECT_EQ(collector.delivered(), 2u);
  EXPECT_EQ(collector.queued(), 0u) << "a refused batch holds up nothing";
  // Four requests were refused with 401, but only the first of them writes an error.
  EXPECT_EQ(log->Count(LogLevel::Error), 1u) << "the refusal is told once";
}

}  // namespace

// The test double behaves like the real client where game code can tell: answers only inside Pump,
// scripted answers in turn, cancelled requests silent, every request on record.
#include <gtest/gtest.h>

#include <optional>

#include "platform/http/FakeHttp.h"

namespace {

TEST(FakeHttp, ScriptedAnswersComeInTurnAndTheLastOneRepeats) {
  FakeHttp http;
  const std::string url = "http://api/players/move";
  http.Respond(HttpMethod::Post, url, FakeHttp::Answer(503, "busy"));
  http.Respond(HttpMethod::Post, url, FakeHttp::Answer(200, "{}"));
  http.Respond(HttpMethod::Get, "http://api/items/all", FakeHttp::Offline());

  std::vector<HttpResponse> answers;
  auto keep = [&](const HttpResponse& r) { answers.push_back(r); };
  // Three sends against two scripted answers: the first gets the 503, the second the 200, and the
  // third gets the 200 again.
  for (int i = 0; i < 3; ++i) http.Send({.method = HttpMethod::Post, .url = url, .body = "state"}, keep);
  http.Send({.url = "http://api/items/all"}, keep);
  http.Send({.url = "http://api/unscripted"}, keep);
  // One Pump answers all five, in the order sent, which is why the checks below can go by index.
  http.Pump();

  ASSERT_EQ(answers.size(), 5u);
  EXPECT_EQ(answers[0].result, HttpResult::ProtocolError);
  EXPECT_EQ(answers[0].status, 503);
  EXPECT_EQ(answers[0].body, "busy");
  for (int i : {1, 2}) {
    EXPECT_EQ(answers[i].result, HttpResult::Success);
    EXPECT_EQ(answers[i].body, "{}");
  }
  EXPECT_EQ(answers[3].result, HttpResult::ConnectionError);
  EXPECT_EQ(answers[4].result, HttpResult::ConnectionError);  // nothing scripted
  EXPECT_EQ(answers[4].status, 0);

  ASSERT_EQ(http.Sent().size(), 5u);
  EXPECT_EQ(http.Sent()[0].method, HttpMethod::Post);
  EXPECT_EQ(http.Sent()[0].body, "state");
}

TEST(FakeHttp, HandlerAnswersWhatTheScriptDoesNotAndSeesTheRequest) {
  FakeHttp http;
  http.Respond(HttpMethod::Get, "http://a/scripted", FakeHttp::Answer(200, "script"));
  // Answers with the second header's value, which proves that the handler gets the headers in
  // order. The scripted request has no headers, so `at(1)` would throw if the handler were asked
  // about it too.
  http.SetHandler([](const HttpRequest& r) { return FakeHttp::Answer(400, r.headers.at(1).second); });
  std::vector<std::string> bodies;
  auto keep = [&](const HttpResponse& r) { bodies.push_back(r.body); };
  http.Send({.url = "http://a/other", .headers = {{"Content-Type", "x"}, {"Authorization", "tok"}}}, keep);
  http.Send({.url = "http://a/scripted"}, keep);
  http.Pump();
  EXPECT_EQ(bodies, (std::vector<std::string>{"tok", "script"}));
}

TEST(FakeHttp, AnswersOnlyInsidePumpAndNeverToACancelledRequest) {
  FakeHttp http;
  http.SetHandler([](const HttpRequest&) { return FakeHttp::Answer(200); });
  std::vector<std::string> calls;
  RequestId cancelledEarly = http.Send({.url = "u"}, [&](const HttpResponse&) { calls.push_back("early"); });
  RequestId cancelledByPeer = 0;
  // cancelledByPeer is captured by reference, as its id exists only after the third Send. Pump
  // runs this callback first, so the peer is cancelled while its own answer is already due.
  http.Send({.url = "u"}, [&](const HttpResponse&) {
    calls.push_back("first");
    http.Cancel(cancelledByPeer);
    http.Send({.url = "u"}, [&](const HttpResponse&) { calls.push_back("follow-up"); });
  });
  cancelledByPeer = http.Send({.url = "u"}, [&](const HttpResponse&) { calls.push_back("peer"); });
  http.Cancel(cancelledEarly);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(http.HasPendingWork());

  http.Pump();
  // Answers to requests sent from a callback wait for another Pump, so a callback that always
  // sends again cannot keep one Pump running for ever.
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));  // the follow-up waits for the next frame
  EXPECT_TRUE(http.HasPendingWork());
  http.Pump();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "follow-up"}));
  EXPECT_FALSE(http.HasPendingWork());
  // Three sent up front and one from the callback: cancelling a request does not take it off the
  // record.
  EXPECT_EQ(http.Sent().size(), 4u);
}

}  // namespace

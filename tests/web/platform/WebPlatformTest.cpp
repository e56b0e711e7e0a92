// The page's services as the game uses them, in a module under node against the page stand-in of run.js:
// preferences of each kind kept across a reload of the page, a full storage keeping the value before,
// files written and read back and handed to the page's storage once complete, and HTTP answers, time
// limits and network failures arriving as the game's result kinds.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/log/Log.h"
#include "web/platform/WebFiles.h"
#include "web/platform/WebHttp.h"
#include "web/platform/WebPrefs.h"

namespace {

EM_JS(int, JsSyncs, (), { return MorvanePage.test.syncs; });
EM_JS(void, JsRefuseWrites, (int on), { MorvanePage.test.refuseWrites(on != 0); });
EM_JS(int, JsPageKeyKept, (), { return MorvanePage.test.pageKey("page.own") == "kept" ? 1 : 0; });
// Returns memory from _malloc that the caller must free. The size is counted in UTF-8 bytes, plus
// one for the closing zero.
EM_JS(char*, JsAddress, (int unreachable), {
  const address = unreachable ? MorvanePage.test.unreachable : MorvanePage.test.base;
  const size = lengthBytesUTF8(address) + 1;
  const text = _malloc(size);
  stringToUTF8(address, text, size);
  return text;
});
// The folder must exist before something can be mounted on it. /persistent is backed by a real
// directory, so its files outlive the module, while /cache stays in the module's memory.
EM_JS(void, JsMountFolders, (), {
  FS.mkdir("/persistent");
  FS.mount(NODEFS, {root : MorvanePage.test.dataDir}, "/persistent");
  FS.mkdir("/cache");
});
EM_JS(void, JsFinished, (int code), { MorvanePage.test.finished(code); });

// The pointer frees the text from JsAddress, and the returned string is copied from it before that
// happens.
std::string Address(bool unreachable = false) {
  std::unique_ptr<char, decltype(&std::free)> text(JsAddress(unreachable ? 1 : 0), &std::free);
  return text.get();
}

const std::string kSavePath = std::string(WebFiles::kPersistentPath) + "/save.txt";
// Quotes and Cyrillic letters show that the text survives byte for byte.
constexpr const char* kSave = "{\"step\": 12, \"name\": \"Машенька\"}";

// ---- across a reload: the first module writes, a second one on the same storage reads

TEST(BeforeReload, PreferencesAndFilesAreWritten) {
  WebPrefs prefs;
  prefs.SetInt("count", 42);
  prefs.SetInt("negative", -7);
  prefs.SetString("name", "Машенька");
  // An empty text must stay distinct from a missing key; the second module checks this with HasKey
  // and a default.
  prefs.SetString("empty", "");
  prefs.SetString("deleted", "soon gone");
  prefs.DeleteKey("deleted");
  prefs.SetString("replaced", "text");
  prefs.SetInt("replaced", 3);  // one kind replaces the other
  WebFiles files;
  ASSERT_TRUE(files.WriteAllText(kSavePath, kSave));
}

// Relies on BeforeReload having run on the same storage, and fails by itself on an empty one.
TEST(AfterReload, PreferencesAndFilesAreReadBack) {
  WebPrefs prefs;
  EXPECT_EQ(prefs.GetInt("count"), 42);
  EXPECT_EQ(prefs.GetInt("negative"), -7);
  EXPECT_EQ(prefs.GetString("name"), "Машенька");
  EXPECT_TRUE(prefs.HasKey("empty"));
  EXPECT_EQ(prefs.GetString("empty", "default"), "");
  EXPECT_FALSE(prefs.HasKey("deleted"));
  EXPECT_EQ(prefs.GetInt("replaced", -1), 3);
  // The integer took the place of the text under this key, so reading it as a string gives the
  // default.
  EXPECT_EQ(prefs.GetString("replaced", "none"), "none");
  EXPECT_EQ(prefs.GetInt("name", 5), 5) << "a string read as an integer";
  EXPECT_EQ(WebFiles().ReadAllText(kSavePath), std::optional<std::string>(kSave));
}

// ---- preferences

TEST(WebPrefs, AFullStorageKeepsTheValueBeforeAndSaysSo) {
  ScopedLogCapture log;
  WebPrefs prefs;
  prefs.SetInt("volume", 7);
  // Refusal covers just the one write below and is lifted before the value is read back.
  JsRefuseWrites(1);
  prefs.SetInt("volume", 9);
  JsRefuseWrites(0);
  EXPECT_EQ(prefs.GetInt("volume"), 7);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "Could not write preference \"volume\""));
}

TEST(WebPrefs, DeleteAllLeavesThePagesOwnKeys) {
  WebPrefs prefs;
  prefs.SetInt("a", 1);
  prefs.SetString("b", "two");
  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_FALSE(prefs.HasKey("b"));
  EXPECT_TRUE(JsPageKeyKept());
}

// ---- files

TEST(WebFiles, WritesAreReadBackAndHandedToThePageOnceComplete) {
  WebFiles files;
  const std::string path = std::string(WebFiles::kPersistentPath) + "/notes.txt";
  // Only the growth of the counter is compared, since earlier tests may have synced already.
  const int before = JsSyncs();
  ASSERT_TRUE(files.WriteAllText(path, "first"));
  EXPECT_EQ(files.ReadAllText(path), std::optional<std::string>("first"));
  EXPECT_GT(JsSyncs(), before);

  {
    std::unique_ptr<std::ostream> stream = files.OpenWrite(path);
    ASSERT_TRUE(stream);
    const int whileOpen = JsSyncs();
    *stream << "streamed";
    EXPECT_EQ(JsSyncs(), whileOpen) << "copied to the page's storage before the stream was complete";
    // Destroying the stream is what completes the file, and only then may the page's storage be
    // updated.
    stream.reset();
    EXPECT_GT(JsSyncs(), whileOpen);
  }
  EXPECT_EQ(files.ReadAllText(path), std::optional<std::string>("streamed"));

  ASSERT_TRUE(files.Delete(path));
  EXPECT_FALSE(files.Exists(path));
  // Reading a deleted file gives no value, not an empty text.
  EXPECT_FALSE(files.ReadAllText(path));
}

// ---- HTTP on the page's fetch

// Runs the page's event loop (the fetch answers, its timers) until `done` or the time is up.
bool PumpUntil(WebHttp& http, const std::function<bool()>& done, double seconds) {
  const double end = emscripten_get_now() + seconds * 1000;
  while (!done()) {
    if (emscripten_get_now() > end) return false;
    emscripten_sleep(5);
    http.Pump();
  }
  return true;
}

// Turns the callback into a return value, empty if the wait ran out. The callback writes to a
// local variable, so after an empty result the same client must not be pumped again.
std::optional<HttpResponse> Fetch(WebHttp& http, HttpRequest request, double seconds = 5) {
  std::optional<HttpResponse> answer;
  http.Send(std::move(request), [&answer](const HttpResponse& response) { answer = response; });
  PumpUntil(
      http, [&answer] { return answer.has_value(); }, seconds);
  return answer;
}

// Compares names exactly, and fetch reports header names in lower case, so ask for them that way.
// A missing header gives an empty text.
std::string Header(const HttpResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return {};
}

TEST(WebHttp, AnswersArriveAsTheirKinds) {
  struct Case {
    const char* what;
    HttpMethod method;
    std::string address;
    std::string body;
    int timeoutMs;
    HttpResult result;
    long status;
    std::string answerBody;
    std::string error;  // a part of it
  };
  // The kind depends on whether a server answered: a 404 is a ProtocolError with its status and
  // body, while a time limit or an unreachable address is a ConnectionError with status 0. A limit
  // of 0 must not end a request at once, as the first case shows.
  const Case cases[] = {
      {"an answer", HttpMethod::Get, Address() + "/hello", "", 0, HttpResult::Success, 200, "hello", ""},
      {"a body sent and echoed", HttpMethod::Post, Address() + "/echo", "{\"a\": \"ж\"}", 2000, HttpResult::Success,
       201, "{\"a\": \"ж\"}", ""},
      {"a refusal", HttpMethod::Get, Address() + "/missing", "", 0, HttpResult::ProtocolError, 404, "not here",
       "HTTP 404"},
      {"a time limit", HttpMethod::Get, Address() + "/slow", "", 200, HttpResult::ConnectionError, 0, "",
       "time limit reached"},
      {"nobody listening", HttpMethod::Get, Address(true) + "/hello", "", 2000, HttpResult::ConnectionError, 0, "",
       "fetch failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new client for each case, so that no request is carried over.
    WebHttp http;
    HttpRequest request;
    request.method = c.method;
    request.url = c.address;
    request.body = c.body;
    request.headers = {{"Content-Type", "application/json"}, {"X-Morvane-Test", "sent"}};
    request.timeout = std::chrono::milliseconds(c.timeoutMs);
    const double started = emscripten_get_now();
    const std::optional<HttpResponse> answer = Fetch(http, request);
    ASSERT_TRUE(answer) << "no answer in time";
    EXPECT_EQ(answer->result, c.result) << HttpResultName(answer->result);
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->body, c.answerBody);
    // A success must leave the error text empty; otherwise only a part of the message is compared.
    if (c.error.empty()) {
      EXPECT_EQ(answer->error, "");
    } else {
      EXPECT_NE(answer->error.find(c.error), std::string::npos) << answer->error;
    }
    // The slow case must end within 200 + 1500 = 1700 ms and the unreachable one within 3500 ms,
    // both below the 5 seconds that Fetch waits.
    if (c.timeoutMs > 0 && c.status == 0) EXPECT_LT(emscripten_get_now() - started, c.timeoutMs + 1500.0);
    if (c.status == 200) EXPECT_EQ(Header(*answer, "x-morvane"), "yes");
    // The server returns the request's own header here, which proves that headers are sent and not
    // only received.
    if (c.status == 201) EXPECT_EQ(Header(*answer, "x-echo"), "sent");
  }
}

TEST(WebHttp, ACancelledRequestIsNeverAnswered) {
  WebHttp http;
  bool called = false;
  HttpRequest slow;
  slow.url = Address() + "/slow";
  slow.timeout = std::chrono::milliseconds(100);  // its end would arrive within the wait below
  const RequestId id = http.Send(slow, [&called](const HttpResponse&) { called = true; });
  http.Cancel(id);
  // As no call is expected, this normally runs for the full 0.4 s, well past the request's limit
  // of 100 ms.
  PumpUntil(
      http, [&called] { return called; }, 0.4);
  EXPECT_FALSE(called);
  // Cancelling must also remove the request from the pending work.
  EXPECT_FALSE(http.HasPendingWork());
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the tests, which write below /persistent.
  JsMountFolders();
  // Takes Google Test's own arguments, such as a filter, by which one run can be limited to the
  // tests before the reload and another to those after it.
  testing::InitGoogleTest(&argc, argv);
  const int code = RUN_ALL_TESTS();
  JsFinished(code);
  return code;
}

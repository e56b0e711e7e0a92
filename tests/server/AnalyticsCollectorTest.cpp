// The reference server's analytics collector: batches under the API token, the limits that answer 413,
// events kept in the store however the batch mixes good and bad ones, and the report built from them.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <random>

#include "server/AnalyticsRoutes.h"
#include "server/ReferenceServer.h"
#include "server/storage/Storage.h"
#include "tests/server/ServerTestContent.h"

namespace {

// Posts event batches over HTTP to a reference server running in this process, with its store in a
// temporary directory, and checks the status codes and the text report. The report is built by
// opening that same store directly, so the server must be stopped first and a test can ask for the
// report only after its last post.
constexpr const char* kToken = "Te5tT0ken!for@the0server!Analytics00001";

class AnalyticsCollector : public ::testing::Test {
 protected:
  AnalyticsCollector() {
    std::random_device device;
    // The random suffix keeps two runs on one machine from writing to the same store.
    dataDir_ = std::filesystem::temp_directory_path() / ("morvane-analytics-" + std::to_string(device()));
    ServerOptions options = ServerOptions::InProcess();
    options.token = kToken;
    options.contentDir = content_.Root();
    options.dataDir = dataDir_.string();
    server_ = std::make_unique<ReferenceServer>(options);
    // Start answers with an error text, empty on success. The client below needs the port, so it
    // is made after this.
    EXPECT_EQ(server_->Start(), "");
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->ApiPort());
    client_->set_read_timeout(10, 0);
  }
  // The server goes before its directory is removed. After Report() it is already gone and the
  // reset does nothing. The error_code overload keeps a failed removal from throwing out of the
  // destructor.
  ~AnalyticsCollector() override {
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
  }

  // Plain concatenation with no JSON escaping: a name holding a quote or backslash would break the
  // body.
  static std::string Event(const std::string& installation, const std::string& name) {
    return R"({"installation":")" + installation + R"(","service":"firebase","event":")" + name +
           R"(","params":{"Param":3},"time":1798000000000})";
  }
  static std::string Batch(const std::vector<std::string>& events) {
    std::string body = R"({"events":[)";
    for (std::size_t i = 0; i < events.size(); ++i) body += (i ? "," : "") + events[i];
    return body + "]}";
  }
  // A null token sends no Authorization header at all, which is a different case from a wrong one.
  // The result is empty when no answer came, so callers assert it before reading the status.
  httplib::Result Post(const std::string& body, const char* token = kToken) {
    httplib::Headers headers;
    if (token) headers.emplace("Authorization", token);
    return client_->Post(AnalyticsRoutes::PATH, headers, body, "application/json");
  }
  std::string Report() {
    server_.reset();  // the report reads the store as `morvane-server analytics-report` does, server stopped
    StorageOptions options;
    options.dataDir = dataDir_.string();
    auto storage = Storage::Open(options);
    EXPECT_TRUE(storage) << storage.Error();
    return storage ? AnalyticsRoutes::Report(**storage, "firebase") : "";
  }

  ServerTestContent content_;
  std::filesystem::path dataDir_;
  std::unique_ptr<ReferenceServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(AnalyticsCollector, RefusesBatchesWithoutTheTokenAndOversizedOnes) {
  const std::string one = Batch({Event("a", "Game_Opened")});
  struct Case {
    const char* what;
    std::string body;
    const char* token;
    int status;
  };
  // The wrong token differs in its last character only. The oversized body is a single event whose
  // name alone fills kMaxBody, so the JSON around it passes the limit while the event count stays
  // at one.
  const std::vector<Case> cases = {
      {"no token", one, nullptr, 401},
      {"a wrong token", one, "Te5tT0ken!for@the0server!Analytics00002", 401},
      {"too many events", Batch(std::vector<std::string>(AnalyticsRoutes::kMaxBatchEvents + 1, Event("a", "X"))),
       kToken, 413},
      {"a body past the size limit", Batch({Event("a", std::string(ReferenceServer::kMaxBody, 'x'))}), kToken, 413},
      {"not a batch", R"({"event":"Game_Opened"})", kToken, 400},
      {"not JSON", "{\"events\": [", kToken, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto answer = Post(c.body, c.token);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
  }
  EXPECT_NE(Report().find("0 installations"), std::string::npos) << "nothing refused was kept";
}

TEST_F(AnalyticsCollector, KeepsTheReadableEventsOfABatchAndReportsTheFunnelByInstallation) {
  const auto answer =
      Post(Batch({Event("a", "Loading_Finished"), Event("a", "Game_Opened"), Event("a", "Consequenses_Showed"),
                  Event("a", "Consequenses_Showed"), Event("a", "lite_Game_End_Free"), Event("b", "Loading_Finished"),
                  R"({"installation":"b","service":"firebase","event":42,"params":{},"time":1})",
                  R"({"installation":"b","service":"firebase","event":"Game_Opened","params":[],"time":1})"}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  // The two rejected events are b's last ones: a number as the event name, and an array as params.
  EXPECT_EQ(answer->body, R"({"accepted":6,"rejected":2})");

  const std::string report = Report();
  EXPECT_NE(report.find("2 installations"), std::string::npos) << report;
  EXPECT_NE(report.find("       2  Consequenses_Showed"), std::string::npos) << report;
  struct Step {
    const char* line;
  };
  // The first number counts installations, the one in brackets events: a showed consequences
  // twice, giving 1 (2). Game_Opened stays at 1 (1) because b's was rejected, and
  // lite_Game_End_Free counts as an ended sentence despite its prefix.
  for (const char* line :
       {"Loading_Finished                        2  (2)", "Game_Opened                             1  (1)",
        "first turn (Consequenses_Showed)        1  (2)", "Game_Middle                             0  (0)",
        "an ended sentence (Game_End_*)          1  (1)"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
}

}  // namespace

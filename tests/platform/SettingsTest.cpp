/*
 * Checks the settings store, which reads TOML text or files into values addressed by dotted keys
 * such as server.timeout. A load returns an empty optional on success and an error with source and
 * line otherwise, which is why tests assert that there is no value before they read. Reads never
 * fail: a missing key or a value of another type gives the caller's default. The store also works
 * with the log, which masks the values kept under secret keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/log/Log.h"
#include "platform/services/Settings.h"
#include "tests/platform/ServicesTestSupport.h"

namespace {

// Holds strings, whole and fractional numbers, a flag, a list of strings and a nested table, plus
// test_ports, a list of numbers, as the kind that is not read.
constexpr const char* kDeployment = R"(
[server]
api_url = "https://api.example"
story_url = "https://story.example"
test_ports = [5000, 5001]
api_token = "Kq7!x@R2mZp9Lw4Ns8Tb1Vc6Yd3Fh5Gj0Hk2Mn8"
timeout = 15
retry_seconds = 1.5

[ads]
enabled = true
unit_ids = ["ca-app-pub-1/1", "ca-app-pub-1/2"]

[analytics.amplitude]
API_KEY = "0123456789abcdef0123456789abcdef"
)";

TEST(Settings, NestedTablesAreReadByDottedKey) {
  Settings settings;
  ASSERT_FALSE(settings.LoadString(kDeployment).has_value());
  EXPECT_EQ(settings.GetString("server.api_url"), "https://api.example");
  EXPECT_EQ(settings.GetInt("server.timeout"), 15);
  EXPECT_DOUBLE_EQ(settings.GetDouble("server.retry_seconds"), 1.5);
  // A whole number may be read as a double, so a file can say 15 where 15.0 is meant.
  EXPECT_DOUBLE_EQ(settings.GetDouble("server.timeout"), 15.0);
  EXPECT_TRUE(settings.GetBool("ads.enabled"));
  EXPECT_EQ(settings.GetStringList("ads.unit_ids"), (std::vector<std::string>{"ca-app-pub-1/1", "ca-app-pub-1/2"}));
  EXPECT_EQ(settings.GetString("analytics.amplitude.API_KEY"), "0123456789abcdef0123456789abcdef");
  EXPECT_FALSE(settings.Has("server")) << "tables are not values";
}

TEST(Settings, MissingOrMismatchedValuesGiveTheDefault) {
  Settings settings;
  ASSERT_FALSE(settings.LoadString(kDeployment).has_value());
  // Capturing starts after the load, so the count below covers the warnings of the reads alone.
  ScopedLogCapture log;
  EXPECT_EQ(settings.GetString("server.missing", "fallback"), "fallback");
  EXPECT_EQ(settings.GetInt("server.api_url", 7), 7);
  EXPECT_EQ(settings.GetString("server.timeout", "x"), "x");
  EXPECT_TRUE(settings.GetBool("server.timeout", true));
  EXPECT_EQ(settings.GetStringList("server.api_url", {"d"}), std::vector<std::string>{"d"});
  EXPECT_FALSE(settings.Has("server.test_ports")) << "lists of numbers are not read";
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "Setting server.api_url is not an integer"));
  // The four are api_url read as an integer, timeout as a string, timeout as a flag and api_url as
  // a list. Asking Has about the list of numbers adds none.
  EXPECT_EQ(log->Count(LogLevel::Warning), 4u) << "a missing key is no warning";
}

TEST(Settings, LaterLoadsMergeAndBadOnesChangeNothing) {
  Settings settings;
  settings.Set("server.api_url", std::string("http://127.0.0.1:0"));
  settings.Set("server.timeout", std::int64_t{15});
  ASSERT_FALSE(settings.LoadString("[server]\napi_url = \"https://api.example\"\n").has_value());
  EXPECT_EQ(settings.GetString("server.api_url"), "https://api.example");
  EXPECT_EQ(settings.GetInt("server.timeout"), 15) << "keys the file leaves out keep their values";

  ScopedLogCapture log;
  // The second line is valid and comes before the broken third one, so the old api_url surviving
  // shows that the text is parsed as a whole before anything is merged.
  const auto error = settings.LoadString("[server]\napi_url = \"https://other\"\ntimeout = = 3\n", "deploy.toml");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->source, "deploy.toml");
  EXPECT_EQ(error->line, 3);
  EXPECT_TRUE(error->Text().starts_with("deploy.toml:3:")) << error->Text();
  EXPECT_TRUE(log->Contains(LogLevel::Error, "deploy.toml:3:"));
  EXPECT_EQ(settings.GetString("server.api_url"), "https://api.example") << "nothing of a bad file is taken";
}

TEST(Settings, FilesAreLoadedAndMissingOnesNamed) {
  ScratchDir dir;
  Settings settings;
  const auto missing = settings.LoadFile(dir / "absent.toml");
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->line, 0);
  EXPECT_NE(missing->Text().find(dir / "absent.toml"), std::string::npos);

  WriteWholeFile(dir / "settings.toml", "[store]\nhost = \"https://play.example\"\n");
  ASSERT_FALSE(settings.LoadFile(dir / "settings.toml").has_value());
  EXPECT_EQ(settings.GetString("store.host"), "https://play.example");

  WriteWholeFile(dir / "broken.toml", "[store\nhost = 1\n");
  const auto broken = settings.LoadFile(dir / "broken.toml");
  ASSERT_TRUE(broken.has_value());
  EXPECT_EQ(broken->line, 1);
  EXPECT_NE(broken->Text().find("broken.toml:1:"), std::string::npos);
}

TEST(Settings, SecretsNeverReachTheLog) {
  Settings settings;
  ASSERT_FALSE(settings.LoadString(kDeployment).has_value());
  settings.Set("cloud.id_token", std::string("eyJhbGciOiJSUzI1NiJ9.payload"));
  ScopedLogCapture log;
  // The text is already put together when the log receives it, so the secrets have to be
  // recognised by value inside the message, not by key. One of them came in through Set and the
  // others through a load; both ways must make them known to the log.
  Log::Info(fmt::format("token {} key {} id {} url {}", settings.GetString("server.api_token"),
                        settings.GetString("analytics.amplitude.API_KEY"), settings.GetString("cloud.id_token"),
                        settings.GetString("server.api_url")));
  EXPECT_EQ(log->Texts(LogLevel::Info).back(), "token *** key *** id *** url https://api.example");

  struct Case {
    const char* key;
    bool secret;
  };
  // The last part of the key decides, in either letter case: A.API_KEY is secret, while keys.count
  // and token.url are not, although their first parts look like it.
  for (const auto& c : {Case{"server.api_token", true}, Case{"appsflyer.dev_key", true}, Case{"A.API_KEY", true},
                        Case{"server.api_url", false}, Case{"keys.count", false}, Case{"token.url", false}}) {
    EXPECT_EQ(Settings::IsSecretKey(c.key), c.secret) << c.key;
  }
}

}  // namespace

// Deployment values reach the server from the settings file; what a file leaves out keeps its default.
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/services/Settings.h"
#include "server/ServerOptions.h"

namespace {

TEST(ServerOptions, SettingsOverrideOnlyWhatTheyName) {
  Settings settings;
  // LoadString gives a false value when the text was read. The check stops the test here, since
  // the values below mean nothing without the file.
  ASSERT_FALSE(settings.LoadString(R"([server]
api_port = 6000
api_token = "Kq7!x@R2mZp9Lw4Ns8Tb1Vc6Yd3Fh5Gj0Hk2Mn8"
seed = 99
custom_state = 1
data_dir = "/var/lib/morvane"
)"));
  ServerOptions options;
  options.Apply(settings);
  EXPECT_EQ(options.apiPort, 6000);
  // The text names no storyPort, port or criticalVersion, so these checks hold the defaults: 5001,
  // an empty optional and 111.
  EXPECT_EQ(options.storyPort, 5001);
  EXPECT_FALSE(options.port.has_value());
  EXPECT_EQ(options.token, "Kq7!x@R2mZp9Lw4Ns8Tb1Vc6Yd3Fh5Gj0Hk2Mn8");
  EXPECT_EQ(options.seed, 99u);
  EXPECT_EQ(options.customState, 1);
  EXPECT_EQ(options.criticalVersion, 111);
  EXPECT_EQ(options.dataDir, "/var/lib/morvane");
  EXPECT_EQ(Log::Redact(options.token), Log::Redact("Kq7!x@R2mZp9Lw4Ns8Tb1Vc6Yd3Fh5Gj0Hk2Mn8"));
  // The comparison above would also pass if Redact returned its input unchanged. This one shows
  // that a token inside longer text does not survive.
  EXPECT_EQ(Log::Redact("token " + options.token).find(options.token), std::string::npos) << "the token is a secret";
}

TEST(ServerOptions, TheDevelopmentTokenHasTheClientsShape) {
  const std::string token = ServerOptions::kDevelopmentToken;
  EXPECT_EQ(token.size(), 39u);
  // The cast matters where char is signed: isalnum is undefined for a negative value other than
  // EOF.
  for (char c : token) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '!') << c;
  EXPECT_EQ(ServerOptions::InProcess().port, 0) << "in-process servers take a free port";
}

}  // namespace

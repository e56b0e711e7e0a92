/*
 * Runs the HTTP game-service client against scripted answers and checks the requests it sends, the
 * results it hands back and the pages it raises for the panel. Signing in comes first, since the
 * player id and token it returns go into the later addresses and headers. Answers arrive as frames
 * run, so tests step the engine before looking at results. The last test drives the panel directly
 * by raising a page, with no request involved.
 */
#include "tests/meta/MetaFixture.h"

#include <nlohmann/json.hpp>

#include "meta/GameServicePanel.h"

#include "platform/gameservice/HttpGameService.h"
#include "platform/http/FakeHttp.h"
#include "platform/services/FixedPaths.h"
#include "platform/services/MemoryFiles.h"

namespace {

// The reference server's game-service stand-in as the client expects it, scripted behind the fake HTTP client.
class HttpGameServiceTest : public MetaFixture {
 protected:
  static constexpr const char* kBase = "http://games.test/cloud";
  HttpGameService client{kBase};
  std::vector<HttpRequest> requests;
  // While set, the handler still records requests but answers them all with 503.
  bool refuse = false;

  HttpGameServiceTest() {
    services.http().SetHandler([this](const HttpRequest& request) {
      requests.push_back(request);
      // Cuts the base address off, so the comparisons below see the path alone. A request to
      // another host would not match them.
      const std::string path = request.url.substr(std::string(kBase).size());
      if (refuse) return FakeHttp::Answer(503);
      if (path == "/games/v1/signin") {
        // The player id holds a space, which the client must send as %20 in a path. If it did not,
        // the achievements request below would miss its answer and get a 404.
        return FakeHttp::Answer(200, R"({"playerId":"p 1","serverAuthCode":"code-9","playerToken":"tok-secret"})");
      }
      if (path == "/games/v1/players/p%201/achievements") {
        return FakeHttp::Answer(200, R"({"achievements":[{"id":"term_1","completed":true},{"id":"on_free"}]})");
      }
      if (path == "/games/v1/leaderboards/endless/scores") {
        return FakeHttp::Answer(200, R"({"scores":[{"playerId":"p 1","score":700}]})");
      }
      // Any other POST succeeds, which covers the reports; other unmatched requests get a 404.
      return FakeHttp::Answer(request.method == HttpMethod::Post ? 200 : 404, "{}");
    });
  }
  // Gives false both for a refused sign-in and for an answer that has not come within two frames.
  bool SignIn() {
    std::optional<bool> result;
    client.Authenticate([&result](bool ok) { result = ok; });
    Frames(2);
    return result.value_or(false);
  }
};

TEST_F(HttpGameServiceTest, DeviceSignInGivesTheServerAuthCode) {
  EXPECT_FALSE(client.IsAuthenticated());
  ASSERT_TRUE(SignIn());
  EXPECT_TRUE(client.IsAuthenticated());
  EXPECT_EQ(client.GetServerAuthCode(), "code-9");
  const auto body = nlohmann::json::parse(requests.at(0).body);
  const std::string device = body.at("deviceId");
  EXPECT_EQ(device.size(), 32u);
  EXPECT_EQ(HttpGameService::DeviceId(), device) << "the installation keeps its device id";
  // Signing in must make the token known to the log's redaction, so that it is cut from whatever
  // is logged later.
  EXPECT_EQ(Log::Redact("tok-secret").find("tok-secret"), std::string::npos) << "the player token is a secret";
}

TEST_F(HttpGameServiceTest, ReportsGoToThePlayersAchievements) {
  ASSERT_TRUE(SignIn());
  std::vector<bool> results;
  auto record = [&results](bool ok) { results.push_back(ok); };
  client.IncrementAchievement("term_1", 3, record);
  client.ReportProgress("rank_400", 100, record);
  client.RevealAchievement("term/2");
  client.ReportScore(700, "endless", record);
  Frames(2);
  // Four reports are sent but three results come back, because the reveal takes no callback. With
  // the sign-in that makes five requests.
  EXPECT_EQ(results, (std::vector<bool>{true, true, true}));
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[1].url, std::string(kBase) + "/games/v1/players/p%201/achievements/term_1/increment");
  EXPECT_EQ(nlohmann::json::parse(requests[1].body).at("steps"), 3);
  EXPECT_EQ(requests[2].url, std::string(kBase) + "/games/v1/players/p%201/achievements/rank_400/unlock");
  // A slash inside an achievement id has to be escaped, or it would split the path into another
  // segment.
  EXPECT_EQ(requests[3].url, std::string(kBase) + "/games/v1/players/p%201/achievements/term%2F2/reveal");
  EXPECT_EQ(requests[4].url, std::string(kBase) + "/games/v1/players/p%201/leaderboards/endless/scores");
  EXPECT_EQ(nlohmann::json::parse(requests[4].body).at("score"), 700);
  const auto& headers = requests[4].headers;
  // The token from the sign-in answer travels with later requests as a bearer token.
  EXPECT_NE(std::find(headers.begin(), headers.end(),
                      std::pair<std::string, std::string>{"Authorization", "Bearer tok-secret"}),
            headers.end());
}

TEST_F(HttpGameServiceTest, AchievementsLoadWithTheirCompletedFlags) {
  ASSERT_TRUE(SignIn());
  std::optional<std::vector<GameAchievement>> list;
  client.LoadAchievements([&list](auto loaded) { list = std::move(loaded); });
  Frames(2);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_TRUE((*list)[0].completed);
  // The scripted answer leaves the flag out for the second achievement, and a missing flag reads
  // as not completed.
  EXPECT_FALSE((*list)[1].completed);
}

TEST_F(HttpGameServiceTest, UnreachableServiceFailsEverything) {
  refuse = true;
  EXPECT_FALSE(SignIn());
  EXPECT_FALSE(client.IsAuthenticated());
  std::optional<bool> reported;
  // No frame runs before the check: without a player the callback is called inside the call
  // itself, and no request is waited for.
  client.IncrementAchievement("term_1", 1, [&reported](bool ok) { reported = ok; });
  EXPECT_EQ(reported, false) << "nobody signed in: refused at once";
  bool loaded = true;
  client.LoadAchievements([&loaded](auto list) { loaded = list.has_value(); });
  EXPECT_FALSE(loaded);

  // Built without a base address, it refuses the sign-in just as directly.
  HttpGameService unset;
  std::optional<bool> result;
  unset.Authenticate([&result](bool ok) { result = ok; });
  EXPECT_EQ(result, false) << "no address set";
}

TEST_F(HttpGameServiceTest, PagesAreRaisedForThePanel) {
  ASSERT_TRUE(SignIn());
  std::vector<GameServicePage> pages;
  // Declared after the vector it fills, so it is destroyed first.
  Subscription shown(IGameService::PageShown, [&pages](const GameServicePage& page) { pages.push_back(page); });
  client.ShowAchievementsUI();
  client.ShowLeaderboardUI("endless");
  Frames(2);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].achievements.size(), 2u);
  ASSERT_EQ(pages[1].scores.size(), 1u);
  EXPECT_EQ(pages[1].scores[0].score, 700);
}

}  // namespace

namespace {

TEST_F(HttpGameServiceTest, PanelShowsThePageOnTheMainThread) {
  GameObject* holder = GameObject::Create("Pages", root);
  // Kept inactive until panel, title and body are wired; activating it then hides the panel.
  holder->SetActive(false);
  auto* pages = holder->AddComponent<GameServicePanel>();
  pages->panel = GameObject::Create("Panel", holder);
  pages->title = GameObject::Create("Title", pages->panel.get())->AddComponent<Text>();
  pages->body = GameObject::Create("Body", pages->panel.get())->AddComponent<Text>();
  holder->SetActive(true);
  EXPECT_FALSE(pages->panel->activeSelf());

  GameServicePage page;
  // The third and fourth values are steps done and steps needed, printed as 3/10 where there are
  // any. The last false hides the "secret" entry until it is revealed.
  page.achievements = {{"term_1", true}, {"term_2", false, 3, 10}, {"secret", false, 0, 0, false}};
  IGameService::PageShown.Raise(page);
  EXPECT_FALSE(pages->panel->activeSelf()) << "handed over to the main thread";
  Frames(1);
  EXPECT_TRUE(pages->panel->activeSelf());
  EXPECT_EQ(pages->body->text, "[x] term_1\n[ ] term_2  3/10") << "hidden achievements are not listed";

  // The achievements are still in the page, so it is the kind that decides which list is shown.
  // Calling Show directly takes effect at once, without a frame.
  page.kind = GameServicePage::Kind::Leaderboard;
  page.scores = {{"p 1", 700}, {"p 2", 300}};
  pages->Show(page);
  EXPECT_EQ(pages->body->text, "1. p 1  700\n2. p 2  300");
  pages->Close();
  EXPECT_FALSE(pages->panel->activeSelf());
}

}  // namespace

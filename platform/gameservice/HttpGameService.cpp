/*
 * Signs the device's player in over HTTP, then sends that player's reports and loads achievements
 * and scores. A successful sign-in fills the shared session, from which later requests take the
 * player for their path and the token for their headers. Until then reports and achievement loads
 * answer failure at once, without a request. The two page methods hand no result back to their
 * caller but raise a page through PageShown. Callbacks hold the session or plain values, not the
 * service object itself.
 */
#include "platform/gameservice/HttpGameService.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <random>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json/OutsideJson.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"

using nlohmann::json;

namespace {

constexpr std::chrono::milliseconds kTimeout{15000};

// Accepts 8 to 128 ASCII letters, digits, "-" and "_". An empty or damaged device file fails here,
// which makes DeviceId create a new id; the 32 hex digits it creates pass.
bool IsDeviceId(const std::string& id) {
  if (id.size() < 8 || id.size() > 128) return false;
  for (const char c : id) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

// Shared with requests in flight, which may answer after the service object is gone.
struct HttpGameService::Session {
  // Guards the three strings below. It is not recursive, so Headers and Player must not be called
  // by code that already holds it.
  mutable std::mutex mutex;
  std::string playerId;
  std::string serverAuthCode;
  std::string playerToken;

  HttpHeaders Headers() const {
    HttpHeaders headers{{"Content-Type", "application/json"}};
    const std::lock_guard lock(mutex);
    // A sign-in answer without a token leaves this empty, and requests then go out with no
    // Authorization header.
    if (!playerToken.empty()) headers.emplace_back("Authorization", "Bearer " + playerToken);
    return headers;
  }
  std::string Player() const {
    const std::lock_guard lock(mutex);
    return playerId;
  }
};

HttpGameService::HttpGameService(std::string baseUrl)
    : baseUrl_(std::move(baseUrl)), session_(std::make_shared<Session>()) {}

// The paths added to the base begin with "/", so slashes at its end are dropped: "base//" becomes
// "base". An address that is empty or only slashes comes back empty, which callers take as not
// set.
std::string HttpGameService::Base() const {
  std::string base = baseUrl_.empty() ? Services::GetSettings().GetString("server.game_service_url") : baseUrl_;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string HttpGameService::EncodeSegment(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Read as unsigned, so bytes above 127 give a valid index into the hex digits. Each is encoded
  // by its high and then its low four bits: "/" (0x2F) becomes "%2F" and cannot start another path
  // segment, and a two-byte UTF-8 letter becomes two such groups.
  for (const unsigned char c : text) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    // A segment that is just "." or ".." would read as a step within the path, so its dots are
    // encoded: ".." gives "%2E%2E", while "a.b" stays as it is.
    if (plain && !(c == '.' && (text == "." || text == ".."))) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string HttpGameService::DeviceId() {
  // The id signs the player in: its file is the owner's alone.
  const std::string path = Services::Paths().persistentDataPath() + "/" + kDeviceFile;
  // Line breaks at the end are trimmed first, since IsDeviceId would refuse them and the
  // installation would lose its id.
  if (auto stored = Services::Files().ReadAllText(path)) {
    while (!stored->empty() && (stored->back() == '\n' || stored->back() == '\r')) stored->pop_back();
    if (IsDeviceId(*stored)) {
      // Written again, so that a file an earlier version left readable by others is no longer.
      Services::Files().WriteSecretText(path, *stored);
      return *stored;
    }
  }
  // Reached when the file is missing or its id is refused. Each of the 32 digits carries four
  // random bits, 128 in all.
  std::random_device random;
  std::string id;
  static const char* hex = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) id += hex[random() % 16];
  Services::Files().WriteSecretText(path, id);
  return id;
}

void HttpGameService::Activate() { activated_ = true; }

// Signed in means holding a player id. Authenticate refuses an empty one, so empty can only mean
// that no sign-in has succeeded.
bool HttpGameService::IsAuthenticated() const { return !session_->Player().empty(); }

std::string HttpGameService::GetServerAuthCode() const {
  const std::lock_guard lock(session_->mutex);
  return session_->serverAuthCode;
}

// Runs `done` before returning when no address is set, otherwise from the HTTP callback. A failed
// attempt leaves the session as it was, so an earlier sign-in stays in force.
void HttpGameService::Authenticate(Result done) {
  const std::string base = Base();
  if (base.empty()) {
    Log::Warning("No address of the game service is set (server.game_service_url)");
    if (done) done(false);
    return;
  }
  HttpRequest request{HttpMethod::Post,
                      base + "/games/v1/signin",
                      {{"Content-Type", "application/json"}},
                      json{{"deviceId", DeviceId()}}.dump(),
                      kTimeout};
  Services::Http().Send(std::move(request), [session = session_, done = std::move(done)](const HttpResponse& response) {
    bool signedIn = false;
    if (response.Ok()) {
      try {
        const json answer = OutsideJson::Parse(response.body);
        // The id and the code must be present, or at() throws; the token may be missing. All three
        // are read before the session is touched, so an unreadable answer changes nothing.
        const std::string player = answer.at("playerId").get<std::string>();
        const std::string code = answer.at("serverAuthCode").get<std::string>();
        const std::string token = answer.value("playerToken", std::string());
        if (!player.empty()) {
          // Registered before the session holds them, so the log knows both secrets before a later
          // request can carry them.
          if (!token.empty()) Log::RegisterSecret(token);
          Log::RegisterSecret(code);
          // Released at the end of this block, before `done` runs: `done` may call IsAuthenticated
          // or GetServerAuthCode, which take the same mutex.
          const std::lock_guard lock(session->mutex);
          session->playerId = player;
          session->serverAuthCode = code;
          session->playerToken = token;
          signedIn = true;
        }
      } catch (const std::exception& e) {
        Log::Warning(std::string("The game service's sign-in answer is unreadable: ") + e.what());
      }
    } else {
      Log::Warning("The game service refused the sign-in (" + std::string(HttpResultName(response.result)) + " " +
                   std::to_string(response.status) + ")");
    }
    if (done) done(signedIn);
  });
}

// Shared by all the reports. `path` must start with "/" and have its own segments encoded already,
// as only the player id is encoded here. With no address or no player, `done` gets false before
// this returns.
void HttpGameService::Post(const std::string& path, std::string body, Result done) {
  const std::string base = Base();
  const std::string player = session_->Player();
  if (base.empty() || player.empty()) {
    if (done) done(false);
    return;
  }
  HttpRequest request{HttpMethod::Post, base + "/games/v1/players/" + EncodeSegment(player) + path, session_->Headers(),
                      std::move(body), kTimeout};
  Services::Http().Send(std::move(request), [done = std::move(done)](const HttpResponse& response) {
    if (done) done(response.Ok());
  });
}

void HttpGameService::LoadAchievements(std::function<void(std::optional<std::vector<GameAchievement>>)> done) {
  const std::string base = Base();
  const std::string player = session_->Player();
  if (base.empty() || player.empty()) {
    if (done) done(std::nullopt);
    return;
  }
  HttpRequest request{HttpMethod::Get,
                      base + "/games/v1/players/" + EncodeSegment(player) + "/achievements",
                      session_->Headers(),
                      {},
                      kTimeout};
  Services::Http().Send(std::move(request), [done = std::move(done)](const HttpResponse& response) {
    std::optional<std::vector<GameAchievement>> list;
    if (response.Ok()) {
      try {
        // Filled apart from `list` and moved there only when every entry was read: a bad third
        // entry gives none, not the first two. An empty list from the server is still a successful
        // load.
        std::vector<GameAchievement> read;
        const json document = OutsideJson::Parse(response.body);
        for (const json& entry : document.at("achievements")) {
          GameAchievement achievement;
          achievement.id = entry.at("id").get<std::string>();
          achievement.completed = entry.value("completed", false);
          achievement.currentSteps = entry.value("currentSteps", 0);
          achievement.totalSteps = entry.value("totalSteps", 0);
          achievement.revealed = entry.value("revealed", true);
          read.push_back(std::move(achievement));
        }
        list = std::move(read);
      } catch (const std::exception& e) {
        Log::Warning(std::string("The game service's achievements are unreadable: ") + e.what());
      }
    }
    if (done) done(std::move(list));
  });
}

void HttpGameService::IncrementAchievement(const std::string& id, std::int32_t steps, Result done) {
  Post("/achievements/" + EncodeSegment(id) + "/increment", json{{"steps", steps}}.dump(), std::move(done));
}

void HttpGameService::ReportProgress(const std::string& id, double progress, Result done) {
  // 100 and above go to the unlock path without a number; 99.5 goes to the progress path as a
  // percent.
  if (progress >= 100.0) {
    Post("/achievements/" + EncodeSegment(id) + "/unlock", "{}", std::move(done));
  } else {
    Post("/achievements/" + EncodeSegment(id) + "/progress", json{{"percent", progress}}.dump(), std::move(done));
  }
}

void HttpGameService::RevealAchievement(const std::string& id) {
  // Post checks `done` before calling it, so the empty one given here is fine.
  Post("/achievements/" + EncodeSegment(id) + "/reveal", "{}", {});
}

void HttpGameService::ReportScore(std::int64_t score, const std::string& leaderboardId, Result done) {
  Post("/leaderboards/" + EncodeSegment(leaderboardId) + "/scores", json{{"score", score}}.dump(), std::move(done));
}

// A failed load still raises the page, with an empty achievement list.
void HttpGameService::ShowAchievementsUI() {
  LoadAchievements([](std::optional<std::vector<GameAchievement>> list) {
    GameServicePage page;
    page.kind = GameServicePage::Kind::Achievements;
    if (list) page.achievements = std::move(*list);
    PageShown.Raise(page);
  });
}

// Needs an address but no sign-in, since the path names no player. Without an address no page is
// raised.
void HttpGameService::ShowLeaderboardUI(const std::string& leaderboardId) {
  const std::string base = Base();
  if (base.empty()) return;
  HttpRequest request{HttpMethod::Get,
                      base + "/games/v1/leaderboards/" + EncodeSegment(leaderboardId) + "/scores",
                      session_->Headers(),
                      {},
                      kTimeout};
  Services::Http().Send(std::move(request), [leaderboardId](const HttpResponse& response) {
    GameServicePage page;
    page.kind = GameServicePage::Kind::Leaderboard;
    page.leaderboardId = leaderboardId;
    if (response.Ok()) {
      try {
        const json document = OutsideJson::Parse(response.body);
        for (const json& entry : document.at("scores")) {
          // Added straight to the page, so scores read before a bad entry are still shown; missing
          // fields become an empty player or 0.
          page.scores.push_back({entry.value("playerId", std::string()), entry.value("score", std::int64_t{0})});
        }
      } catch (const std::exception& e) {
        Log::Warning(std::string("The game service's leaderboard is unreadable: ") + e.what());
      }
    }
    PageShown.Raise(page);
  });
}

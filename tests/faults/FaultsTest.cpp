// Whole games through a bad network: the bot plays the real program against the standalone reference
// server, with a fault-injecting proxy between them. Whatever the faults, the character is never reset by
// one, no answer is applied twice or undone, every request goes on from the last answer the game could
// read, and the game ends holding what the server last answered.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/FaultProxy.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kToken = "Fau1tTest!Token@Proxy0nly!Play2026x9abc";

// A program of the project run to its end (or killed after `limit`); its standard output goes to `out`.
class Process {
 public:
  Process(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    pid_ = fork();
    if (pid_ == 0) {
      freopen(out.c_str(), "w", stdout);
      freopen(err.c_str(), "w", stderr);
      setenv("MORVANE_API_TOKEN", kToken, 1);
      std::vector<char*> argv;
      for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Process() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status, or -1 when it had to be killed.
  int Wait(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  void Stop() {
    kill(pid_, SIGTERM);
    Wait(std::chrono::seconds(10));
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The parts of a state that say where the character is: which one, which turn, which event, alive or not.
struct Place {
  std::string id;
  std::int64_t step = -1;
  std::int64_t currentEvent = 0;
  std::string status;
  bool operator==(const Place&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Place& p) {
  return out << "{id " << p.id << ", step " << p.step << ", event " << p.currentEvent << ", " << p.status << "}";
}

std::optional<Place> PlaceOf(const json& state) {
  if (!state.is_object()) return std::nullopt;
  Place place;
  if (state.contains("id") && state["id"].is_string()) place.id = state["id"].get<std::string>();
  if (state.contains("step") && state["step"].is_number_integer()) place.step = state["step"].get<std::int64_t>();
  if (state.contains("currentEvent") && state["currentEvent"].is_number_integer())
    place.currentEvent = state["currentEvent"].get<std::int64_t>();
  if (state.contains("status") && state["status"].is_string()) place.status = state["status"].get<std::string>();
  return place;
}

// The state an answer of the game server carries: {"data": state} or {"data": {"state": state, ...}}.
std::optional<Place> AnsweredPlace(const std::string& body) {
  const json answer = json::parse(body, nullptr, false);
  if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_object()) return std::nullopt;
  const json& data = answer["data"];
  return data.contains("state") ? PlaceOf(data["state"]) : PlaceOf(data);
}

bool IsStory(const std::string& path) {
  for (const char* prefix :
       {"/players/move", "/players/select_variant/", "/players/resetstate", "/players/createstate"}) {
    if (path.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

std::optional<Place> BackupPlace(const fs::path& prefs) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(prefs.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return std::nullopt;
  }
  std::optional<Place> place;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'backupSave'", -1, &statement, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const json save = json::parse(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), nullptr, false);
    if (save.is_object() && save.contains("state")) place = PlaceOf(save["state"]);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return place;
}

class WholeGamesUnderFaults : public ::testing::TestWithParam<int> {};

TEST_P(WholeGamesUnderFaults, NoFaultResetsUndoesOrRepeatsAnAnswer) {
  const int seed = GetParam();
  const fs::path folder =
      fs::temp_directory_path() / ("morvane-faults-" + std::to_string(getpid()) + "-" + std::to_string(seed));
  fs::remove_all(folder);
  fs::create_directories(folder);

  Process server({MORVANE_SERVER_BINARY, "--port", "0", "--data-dir", (folder / "server").string(), "--seed",
                  std::to_string(seed)},
                 folder / "server.out", folder / "server.log");
  int port = 0;
  // A loaded machine may take its time to start the server; a server that never listens fails below.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (port == 0 && std::chrono::steady_clock::now() < giveUp) {
    const std::string out = ReadFile(folder / "server.out");
    if (const auto at = out.find("listening on http://127.0.0.1:"); at != std::string::npos) {
      port = std::atoi(out.c_str() + at + std::strlen("listening on http://127.0.0.1:"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(port, 0) << ReadFile(folder / "server.log");

  FaultProxy proxy({"127.0.0.1", port, "/players/", 0.3, 1500, static_cast<std::uint64_t>(seed)});
  constexpr int kTurns = 80;
  Process game({MORVANE_BINARY, "--headless", "--autoplay", std::to_string(kTurns), "--seed", std::to_string(seed),
                "--server", proxy.Url(), "--data-dir", (folder / "game").string()},
               folder / "game.out", folder / "game.log");
  game.Wait(std::chrono::seconds(400));
  server.Stop();
  const std::string log = ReadFile(folder / "game.log");
  const json summary = json::parse(ReadFile(folder / "game.out"), nullptr, false);
  ASSERT_TRUE(summary.is_object()) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  EXPECT_EQ(summary["turns"], kTurns) << "the bot wedged";
  // A debug build opens the endless mode from the start, where no sentence ends; a bot that picks it
  // first still has every answer checked below.
  bool endlessOnly = false;
#ifdef MORVANE_DEBUG_BUILD
  endlessOnly = summary["games"].empty() && summary["final_state"]["category"] == "infinite";
#endif
  if (!endlessOnly) {
    EXPECT_FALSE(summary["games"].empty()) << "whole games: at least one sentence ends";
  }
  // What the game logs as errors are the bodies of the failed answers, and answers it could not read.
  for (const auto& error : summary["errors"]) {
    const std::string text = error.get<std::string>();
    EXPECT_TRUE(text.find(FaultProxy::kFaultBody) != std::string::npos ||
                text.find("Cannot read the answer to") != std::string::npos)
        << text;
  }
  EXPECT_EQ(log.find("the character ends"), std::string::npos) << "a fault ended the character";
  EXPECT_EQ(log.find("Dropped the answer"), std::string::npos) << "one request at a time leaves nothing to drop";

  // Each request goes on from the last answer the game could read: a request that did not is a turn
  // undone, an answer applied twice or one lost. A repetition after a fault sends the same body again.
  std::optional<Place> last;
  std::string previousTarget, previousBody;
  int requests = 0;
  int checked = 0;
  for (const auto& exchange : proxy.Exchanges()) {
    EXPECT_NE(exchange.upstreamStatus, 400) << exchange.path;
    if (!IsStory(exchange.path)) continue;
    ++requests;
    const bool repeated = exchange.path == previousTarget && exchange.requestBody == previousBody;
    previousTarget = exchange.path;
    previousBody = exchange.requestBody;
    if (!repeated && !exchange.requestBody.empty() && last) {
      const auto asked = PlaceOf(json::parse(exchange.requestBody, nullptr, false));
      ASSERT_TRUE(asked.has_value()) << exchange.path;
      const Place from{asked->id, asked->step, asked->currentEvent, ""};
      const Place expected{last->id, last->step, last->currentEvent, ""};
      EXPECT_EQ(from, expected) << exchange.path;
      ++checked;
    }
    if (exchange.readable && exchange.upstreamStatus / 100 == 2) {
      if (auto answered = AnsweredPlace(exchange.upstreamBody)) last = answered;
    }
  }
  ASSERT_TRUE(last.has_value());
  const auto kept = BackupPlace(folder / "game" / "prefs.sqlite");
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->id, last->id);
  EXPECT_EQ(kept->step, last->step);
  EXPECT_EQ(kept->currentEvent, last->currentEvent) << "the game ends holding what the server last answered";

  int injected = 0;
  std::string counts;
  for (const auto& [fault, count] : proxy.Injected()) {
    injected += count;
    counts += " " + fault + "=" + std::to_string(count);
  }
  EXPECT_GT(injected, 20);
  std::printf("seed %d: %d story requests, %d checked, %d faults injected:%s\n", seed, requests, checked, injected,
              counts.c_str());
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeGamesUnderFaults, ::testing::Values(3, 5));

}  // namespace

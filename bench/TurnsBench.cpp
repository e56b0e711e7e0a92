// Turns a second of the whole program: `morvane --headless --autoplay N --seed 1` on a fresh data folder,
// the bot playing against the in-process server, timed from start to exit. The morvane beside this
// benchmark is "ours"; the binary named by MORVANE_BENCH_PEER (the previous main's build, say) is the
// peer, run in the same process right after, and its line carries ours / peer as `ours_per_peer`.
// MORVANE_BENCH_TURNS sets N (default 2000). The peer's line says whether its summary (all but the wall
// time) is the same as ours for the seed.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string OursPath() {
  std::error_code ec;
  return (fs::read_symlink("/proc/self/exe", ec).parent_path() / "morvane").string();
}

int Turns() {
  const char* text = std::getenv("MORVANE_BENCH_TURNS");
  const int turns = text ? std::atoi(text) : 0;
  return turns > 0 ? turns : 2000;
}

struct Played {
  double seconds = 0;
  nlohmann::json summary;
};

// Runs the program to its end with its standard output read back; nothing when it cannot be run or
// does not exit with 0 and a summary.
std::optional<Played> Play(const std::string& program, int turns, std::string& error) {
  std::error_code ec;
  const fs::path data = fs::temp_directory_path(ec) / ("morvane-turns-bench-" + std::to_string(getpid()));
  fs::remove_all(data, ec);
  int out[2];
  if (pipe(out) != 0) {
    error = "no pipe";
    return std::nullopt;
  }
  const std::string turnsText = std::to_string(turns);
  const std::string dataText = data.string();
  std::vector<const char*> argv{program.c_str(), "--headless", "--autoplay", turnsText.c_str(), "--seed", "1",
                                "--data-dir",    dataText.c_str(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    execv(program.c_str(), const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) status = -1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fs::remove_all(data, ec);
  if (status != 0) {
    error = program + " did not end well (status " + std::to_string(status) + ")";
    return std::nullopt;
  }
  Played played{seconds, nlohmann::json::parse(text, nullptr, false)};
  if (!played.summary.is_object() || !played.summary.contains("turns")) {
    error = program + " printed no summary";
    return std::nullopt;
  }
  // The clocks differ from run to run; the game itself must not.
  played.summary.erase("wall_seconds");
  return played;
}

double gOursPerSecond = 0;
nlohmann::json gOursSummary;

void BM_AutoplayTurns(benchmark::State& bench) {
  const bool peer = bench.range(0) == 1;
  const char* peerPath = std::getenv("MORVANE_BENCH_PEER");
  if (peer && (!peerPath || !*peerPath)) {
    bench.SkipWithError("MORVANE_BENCH_PEER names no program");
    return;
  }
  const std::string program = peer ? peerPath : OursPath();
  const int turns = Turns();
  double seconds = 0;
  int runs = 0;
  nlohmann::json summary;
  for (auto _ : bench) {
    std::string error;
    const auto played = Play(program, turns, error);
    if (!played) {
      bench.SkipWithError(error.c_str());
      return;
    }
    bench.SetIterationTime(played->seconds);
    seconds += played->seconds;
    ++runs;
    summary = played->summary;
  }
  const double perSecond = runs * turns / seconds;
  bench.counters["turns_per_second"] = perSecond;
  if (!peer) {
    gOursPerSecond = perSecond;
    gOursSummary = summary;
  } else if (gOursPerSecond > 0) {
    bench.counters["ours_per_peer"] = gOursPerSecond / perSecond;
    bench.SetLabel(summary == gOursSummary ? "the same summary as ours" : "a summary other than ours");
  }
}
BENCHMARK(BM_AutoplayTurns)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

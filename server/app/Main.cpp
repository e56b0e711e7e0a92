// morvane-server: the reference game server standalone (API server, story server, pack store,
// content server, world time, remote values, the cloud stand-ins), and `simulate`, which plays whole
// games through the same rules and prints statistics for content authors.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/log/Log.h"
#include "platform/services/Settings.h"
#include "server/AnalyticsRoutes.h"
#include "server/Content.h"
#include "server/ReferenceServer.h"
#include "server/Simulation.h"
#include "server/storage/Storage.h"
#include "server/storage/StorageError.h"

namespace {

// Shared between the signal handler and the waiting loop in main. The handler does nothing but set
// it, because very little else is allowed inside a signal handler.
std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

}  // namespace

// Builds the options in layers, weakest first: built-in defaults, the settings file,
// MORVANE_API_TOKEN for the token, then the flags that were given. After that it runs one of the
// two subcommands and exits, or starts the server and waits for it to end.
int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // A request body and its parse buffers run to a few MB on a thread; under glibc's sliding threshold
  // such blocks come to be kept in the heap after the first one is freed, and the resident size stays
  // at the largest mix of them ever seen. Past 256 KB they are mapped and given back when freed.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  CLI::App cli{"Reference game server of Morvane"};
  ServerOptions options;
  options.contentDir = MORVANE_CONTENT_DIR;
  std::string configFile;
  // Optional, so that a flag left out can be told from one given: an absent flag must not
  // overwrite what the settings file said.
  std::optional<int> port, apiPort, storyPort;
  std::optional<std::string> token, dataDir, contentDir, host, webRoot, webSettings;
  std::optional<std::uint64_t> seed;
  cli.add_option("--config", configFile, "Settings file (TOML, [server] table)");
  cli.add_option("--port", port, "Serve everything on one port");
  cli.add_option("--api-port", apiPort, "Port of the API server (default 5000)");
  cli.add_option("--story-port", storyPort, "Port of the story server (default 5001)");
  cli.add_option("--host", host, "Address to listen on (default 127.0.0.1)");
  cli.add_option("--data-dir", dataDir, "Folder of the player store");
  cli.add_option("--content-dir", contentDir, "Content folder (holding story/ and game-images/)");
  cli.add_option("--token", token,
                 "API token expected in the Authorization header (visible to every user of the machine: prefer "
                 "MORVANE_API_TOKEN or the settings file)");
  bool noCloud = false;
  cli.add_flag("--no-cloud", noCloud, "Leave out the cloud stand-ins (save nodes, sign-in, game service)");
  cli.add_option("--seed", seed, "Seed of the story's random numbers");
  cli.add_option("--web-root", webRoot, "Serve the built web page in this folder beside the API (needs --port)");
  cli.add_option("--web-settings", webSettings, "More settings for the web page (TOML), with the server's own");

  SimulationOptions simulation;
  // This subcommand has no fallthrough, so the server's flags, such as --content-dir, go before
  // the word simulate.
  CLI::App* simulate = cli.add_subcommand("simulate", "Play whole games through the story rules and print statistics");
  simulate->add_option("--games", simulation.games, "Number of games")->check(CLI::PositiveNumber);
  simulate->add_option("--category", simulation.category, "lite, middle, hard or infinite");
  // Separate from the server's --seed: "simulate --seed 7" reaches the simulation, while "--seed 7
  // simulate" sets options.seed, which the simulation is not given.
  simulate->add_option("--seed", simulation.seed, "Seed");
  simulate->add_option("--max-steps", simulation.maxSteps, "Events after which a game counts as unfinished");
  std::string reportService = "firebase";
  CLI::App* report =
      cli.add_subcommand("analytics-report",
                         "Print the stored analytics events per name and the funnel from loading to an ended sentence");
  report->fallthrough();  // --data-dir and --config after the subcommand, as with the server
  report->add_option("--service", reportService, "Whose events to count (firebase, appmetrica, facebook, amplitude)");
  // The macro returns from main by itself on a bad command line and after --help, so nothing below
  // runs then.
  CLI11_PARSE(cli, argc, argv);

  Settings settings;
  std::string settingsFile = configFile;
  // An explicit --config wins. Otherwise the data folder's own settings file is used if there is
  // one; only a folder given by flag counts, since no settings have been read yet.
  if (settingsFile.empty() && dataDir) {
    const auto candidate = std::filesystem::path(*dataDir) / Settings::kFileName;
    if (std::filesystem::exists(candidate)) settingsFile = candidate.string();
  }
  if (!settingsFile.empty()) {
    if (auto error = settings.LoadFile(settingsFile)) {
      std::fprintf(stderr, "%s\n", error->Text().c_str());
      return 1;
    }
    // Must come before the flags below are copied in, or the file would override the command line.
    options.Apply(settings);
  }
  if (port) options.port = *port;
  if (apiPort) options.apiPort = *apiPort;
  if (storyPort) options.storyPort = *storyPort;
  if (host) options.host = *host;
  if (dataDir) options.dataDir = *dataDir;
  if (contentDir) options.contentDir = *contentDir;
  const char* tokenVariable = std::getenv("MORVANE_API_TOKEN");
  // A variable that is set but empty counts as not set, so it cannot blank out a token from the
  // settings file.
  const bool tokenFromEnvironment = tokenVariable && *tokenVariable;
  if (tokenFromEnvironment) options.token = tokenVariable;
  if (token) options.token = *token;
  if (noCloud) options.cloud = false;
  if (seed) options.seed = *seed;
  if (webRoot) options.webRoot = *webRoot;
  if (webSettings) options.webSettings = *webSettings;

  // A subcommand converts to true when it was named on the command line.
  if (*simulate) {
    Result<Content> content = Content::Load(options.contentDir + "/story");
    if (!content) {
      std::fprintf(stderr, "%s\n", content.Error().c_str());
      return 1;
    }
    if (Content::CategoryIndex(simulation.category) < 0) {
      std::fprintf(stderr, "unknown category \"%s\"\n", simulation.category.c_str());
      return 1;
    }
    const SimulationSummary summary = Simulate(*content, simulation);
    std::printf("%s\n", summary.json.c_str());
    // Faults give exit code 1 though the statistics were printed, so a script can test the content
    // by the exit code alone.
    return summary.faults == 0 ? 0 : 1;
  }

  if (*report) {
    StorageOptions storage;
    storage.databaseUrl = options.databaseUrl;
    storage.dataDir = options.dataDir;
    // A game's data folder keeps its in-process server's store in "server".
    const std::filesystem::path inProcess = std::filesystem::path(options.dataDir) / "server";
    // The inner folder is taken only when the given one has no players.sqlite of its own and the
    // inner one does. With --data-dir game, game/players.sqlite comes first and
    // game/server/players.sqlite second.
    if (!options.dataDir.empty() &&
        !std::filesystem::exists(std::filesystem::path(options.dataDir) / "players.sqlite") &&
        std::filesystem::exists(inProcess / "players.sqlite")) {
      storage.dataDir = inProcess.string();
    }
    // A database URL is enough by itself; without one, a data folder must be named and must exist.
    if (storage.databaseUrl.empty() && (storage.dataDir.empty() || !std::filesystem::exists(storage.dataDir))) {
      std::fprintf(stderr, "morvane-server: no store to report on: give --data-dir or server.database_url\n");
      return 1;
    }
    auto opened = Storage::Open(storage);
    if (!opened) {
      std::fprintf(stderr, "morvane-server: %s\n", opened.Error().c_str());
      return 1;
    }
    // Opening reports failure through its result, but reading the events can still throw, which
    // would otherwise end the program without a readable message.
    try {
      std::printf("%s", AnalyticsRoutes::Report(**opened, reportService).c_str());
    } catch (const StorageError& error) {
      std::fprintf(stderr, "morvane-server: %s\n", error.what());
      return 1;
    }
    return 0;
  }

  // A token from any of the three sources keeps this quiet: the flag, the environment or the
  // settings file.
  if (!token && !tokenFromEnvironment && !settings.Has("server.api_token")) {
    Log::Warning("No API token configured: using the development token");
  }
  ReferenceServer server(options);
  // Start returns the reason it failed, and an empty text means that the server is up.
  if (const std::string error = server.Start(); !error.empty()) {
    std::fprintf(stderr, "morvane-server: %s\n", error.c_str());
    return 1;
  }
  std::printf("listening on %s\n", server.ApiUrl().c_str());
  // With --port both URLs share one port, and a second line would only repeat the first server.
  if (server.StoryPort() != server.ApiPort()) std::printf("listening on %s\n", server.StoryUrl().c_str());
  // Output to a pipe or file is held in a buffer, so without the flush a program waiting for these
  // lines would not see them while the server runs.
  std::fflush(stdout);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!stopRequested && server.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Reached within about 100 ms of a signal, or when the server ends by itself. Stopping happens
  // here on the main thread because it is far more than a signal handler may do.
  server.Stop();
  Log::Info("Server stopped");
  return 0;
}

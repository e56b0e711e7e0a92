// morvane: parses the command line, picks the front-end, loads the first scene and runs.
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/FrontEnd.h"
#include "app/GameRun.h"
#include "app/UiDemo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Run.h"
#include "platform/log/Log.h"
#include "scenes/GameLinks.h"
#include "scenes/Scenes.h"

// The bot plays on coarser frames: every routine and animation copes with any frame length, and a
// turn costs a third of the frames.
constexpr double kBotFrameTime = 1.0 / 20.0;

int main(int argc, char** argv) {
  RunOptions options;
  CLI::App cli{"Morvane: a narrative prison game"};
  cli.set_version_flag("--version", std::string("morvane ") + MORVANE_VERSION);
  cli.add_flag("--console", options.console, "Play in the terminal");
  cli.add_flag("--headless", options.headless, "Run without output on a virtual clock");
  cli.add_option("--autoplay", options.autoplayTurns, "Headless: let a bot play this many turns")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--seed", options.seed, "Seed of the game's randomness");
  cli.add_option("--server", options.server, "Base address of an external game server");
  cli.add_option("--data-dir", options.dataDir, "Folder for saves, preferences and downloads");
  cli.add_option("--config", options.configFile, "Settings file (TOML)");
  cli.add_flag("--dev", options.dev, "Run as the development environment");
  cli.add_option("--frames", options.maxFrames, "Headless: stop after this many frames");
  cli.add_flag("--voice", options.voice, "Read the game aloud (window and terminal)");
  // For checking the renderers; not part of the player's options.
  cli.add_flag("--ui-demo", options.uiDemo)->group("");
  cli.add_option("--screenshot", options.screenshotPath)->group("");
  cli.add_option("--screenshot-frames", options.screenshotFrames)->check(CLI::NonNegativeNumber)->group("");
  cli.add_option("--screenshot-when", options.screenshotWhen)->group("");
  cli.add_option("--screenshot-press", options.screenshotPresses)->group("");
  cli.add_option("--autoplay-think", options.autoplayThinkSeconds, "Seconds the bot waits between two presses")
      ->check(CLI::Range(0.0, 60.0));
  cli.add_option("--screenshot-open", options.screenshotOpen)->group("");
  cli.add_option("--window-width", options.windowWidth)->check(CLI::Range(200, 8192))->group("");
  cli.add_option("--window-height", options.windowHeight)->check(CLI::Range(200, 8192))->group("");
  CLI11_PARSE(cli, argc, argv);

  // Each run links the game's folders as it starts. This one holds the state of the game in play and
  // outlives the engine, whose objects still reach it as they are destroyed.
  Run::SetLinker(LinkGame);
  Run gameState(options.seed != 0 ? static_cast<std::uint64_t>(options.seed) : Run::FreshSeed());

  const bool virtualClock = options.headless;
  Engine engine(virtualClock ? std::unique_ptr<IGameClock>(std::make_unique<VirtualClock>(
                                   options.autoplayTurns > 0 ? kBotFrameTime : 1.0 / 60.0))
                             : std::unique_ptr<IGameClock>(std::make_unique<WallClock>()));

  std::unique_ptr<IFrontEnd> frontEnd;
  if (options.headless) {
    frontEnd = MakeHeadlessFrontEnd(options);
  } else if (!options.console) {
    frontEnd = MakeDesktopFrontEnd(options);
  }
  if (!frontEnd) frontEnd = MakeConsoleFrontEnd(options);
  if (options.console || !options.headless) Log::SetConsoleOutput(false);

  UiDemo demo;
  GameRun run;
  if (options.uiDemo) {
    BuildUiDemo(demo);
  } else {
    if (auto error = run.Prepare(options, engine)) {
      std::cerr << "morvane: " << *error << "\n";
      return 1;
    }
    RegisterScenes();
    SceneManager::LoadScene(static_cast<int>(SceneIndex::Loading));
  }
  return run.Finish(frontEnd->Run(engine));
}

// morvane: parses the command line, picks the front-end, loads the first scene and runs.
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/FrontEnd.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "scenes/Scenes.h"

int main(int argc, char** argv) {
  RunOptions options;
  CLI::App cli{"Morvane: a narrative prison game"};
  cli.set_version_flag("--version", std::string("morvane ") + MORVANE_VERSION);
  cli.add_flag("--console", options.console, "Play in the terminal");
  cli.add_flag("--headless", options.headless, "Run without output on a virtual clock");
  cli.add_option("--autoplay", options.autoplayTurns, "Headless: let a bot play this many turns")->check(CLI::NonNegativeNumber);
  cli.add_option("--seed", options.seed, "Seed of the game's randomness");
  cli.add_option("--server", options.server, "Base address of an external game server");
  cli.add_option("--data-dir", options.dataDir, "Folder for saves, preferences and downloads");
  cli.add_option("--config", options.configFile, "Settings file (TOML)");
  cli.add_flag("--dev", options.dev, "Run as the development environment");
  cli.add_option("--frames", options.maxFrames, "Headless: stop after this many frames");
  CLI11_PARSE(cli, argc, argv);

  const bool virtualClock = options.headless;
  Engine engine(virtualClock ? std::unique_ptr<IGameClock>(std::make_unique<VirtualClock>())
                             : std::unique_ptr<IGameClock>(std::make_unique<WallClock>()));

  std::unique_ptr<IFrontEnd> frontEnd;
  if (options.headless) {
    frontEnd = MakeHeadlessFrontEnd(options);
  } else if (!options.console) {
    frontEnd = MakeDesktopFrontEnd(options);
  }
  if (!frontEnd) frontEnd = MakeConsoleFrontEnd(options);
  if (options.console || !options.headless) Log::SetConsoleOutput(false);

  RegisterScenes();
  SceneManager::LoadScene(static_cast<int>(SceneIndex::Loading));
  return frontEnd->Run(engine);
}

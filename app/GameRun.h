// What a run of the game sets up around its front-end: the real services, the game server (in-process
// unless --server names one), the HTTP pump on the frame loop and, for --autoplay, the bot whose
// summary is printed when the run ends.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/FrontEnd.h"
#include "app/InProcessServer.h"

class AutoplayBot;
class Engine;
class LogCapture;

class GameRun {
 public:
  GameRun();
  ~GameRun();

  // Before the first scene loads. Returns why the run cannot start.
  std::optional<std::string> Prepare(const RunOptions& options, Engine& engine);
  // After the front-end has stopped: the exit status (the autoplay summary is printed here).
  int Finish(int frontEndStatus);

 private:
  GameServerConnection server_;
  AutoplayBot* bot_ = nullptr;
  std::shared_ptr<LogCapture> errors_;
};

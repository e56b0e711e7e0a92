// Console: the widget tree as text in a terminal; the player types commands on standard input.
// Frames run on the wall clock; the loop sleeps on standard input between frames, never spins.
#include <poll.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "app/FrontEnd.h"
#include "platform/engine/Engine.h"

namespace {

class ConsoleFrontEnd final : public IFrontEnd {
 public:
  explicit ConsoleFrontEnd(const RunOptions& options) : options_(options) {}

  int Run(Engine& engine) override {
    std::cout << "Morvane " << MORVANE_VERSION << " (console). Type q and Enter to quit.\n" << std::flush;
    const int frameMs = static_cast<int>(engine.clock().FrameTime() * 1000.0);
    std::string pending;
    while (!engine.quitRequested()) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      if (poll(&input, 1, frameMs) > 0) {
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
          engine.Quit();  // end of input is the player leaving
        } else {
          pending.append(buffer, static_cast<size_t>(n));
          for (size_t eol; (eol = pending.find('\n')) != std::string::npos; pending.erase(0, eol + 1)) {
            HandleLine(engine, pending.substr(0, eol));
          }
        }
      }
      engine.Step();
    }
    return 0;
  }

 private:
  void HandleLine(Engine& engine, const std::string& line) {
    if (line == "q" || line == "quit") engine.Quit();
  }

  RunOptions options_;
};

}  // namespace

std::unique_ptr<IFrontEnd> MakeConsoleFrontEnd(const RunOptions& options) {
  return std::make_unique<ConsoleFrontEnd>(options);
}

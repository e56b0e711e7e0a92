// Headless: no output but logs; frames run on the engine's virtual clock as fast as they can.
#include <atomic>
#include <csignal>

#include "app/FrontEnd.h"
#include "platform/engine/Engine.h"

namespace {

std::atomic<bool> gStopSignal{false};

class HeadlessFrontEnd final : public IFrontEnd {
 public:
  explicit HeadlessFrontEnd(const RunOptions& options) : options_(options) {}

  int Run(Engine& engine) override {
    std::signal(SIGINT, [](int) { gStopSignal = true; });
    std::signal(SIGTERM, [](int) { gStopSignal = true; });
    // Nobody watches the frames go by: each answer may as well land on the frame after its request, which
    // makes a seeded run replay alike.
    engine.SetSettleOutsideWork(true);
    for (long long frame = 0; !engine.quitRequested(); ++frame) {
      if (gStopSignal || (options_.maxFrames >= 0 && frame >= options_.maxFrames)) {
        // The game has heard it quit and forced its save: a further frame could answer a request and
        // leave the device's save ahead of the one sent to the cloud.
        engine.Quit();
        break;
      }
      engine.Step();
    }
    return 0;
  }

 private:
  RunOptions options_;
};

}  // namespace

std::unique_ptr<IFrontEnd> MakeHeadlessFrontEnd(const RunOptions& options) {
  return std::make_unique<HeadlessFrontEnd>(options);
}

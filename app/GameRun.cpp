#include "app/GameRun.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "app/autoplay/AutoplayBot.h"
#if MORVANE_HAS_SDL
#include "app/desktop/SdlOffscreenRenderer.h"
#endif
#include "platform/analytics/AnalyticsCollector.h"
#include "platform/engine/Engine.h"
#include "platform/http/FakeHttp.h"
#include "platform/log/Log.h"
#include "platform/outside/OutsideServices.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/Services.h"
#include "platform/services/Ticks.h"
#include "save/CloudSaveSender.h"
#include "scenes/VideoOverlay.h"

namespace {
// How long the quit lets what is still on its way out go (the setting `key`, 3 s unless set): a player
// waits that long at most; tests on a loaded machine give it longer.
std::chrono::milliseconds QuitDrain(const char* key) {
  const double seconds = Services::GetSettings().GetDouble(key, 3);
  if (!(seconds > 0)) return std::chrono::milliseconds(0);
  return std::chrono::milliseconds(static_cast<long long>(std::min(seconds, 600.0) * 1000));
}
}  // namespace

GameRun::GameRun() = default;

GameRun::~GameRun() {
  if (errors_) LogCapture::Detach(errors_);
  // The client goes first: its kept-alive connections close, so the in-process server stops at once.
  Services::InstallHttp(std::make_shared<FakeHttp>());
  server_.Close();
}

std::optional<std::string> GameRun::Prepare(const RunOptions& options, Engine& engine) {
  DesktopServicesOptions services;
  if (!options.dataDir.empty()) services.dataDir = options.dataDir;
  if (!options.configFile.empty()) services.configFile = options.configFile;
  services.developmentEnvironment = options.dev;
  services.openUrls = !options.headless;
  if (options.headless) {
    // The device clock runs on the virtual clock, from the moment the run started: the prize cooldowns
    // pass with the simulated hours.
    const std::int64_t start = DateTimeTicks::LocalNow();
    services.localNow = [start] {
      const Engine* current = Engine::TryCurrent();
      const double seconds = current ? current->realtimeSinceStartup() : 0.0;
      return start + static_cast<std::int64_t>(seconds * DateTimeTicks::kTicksPerSecond);
    };
  }
  if (auto error = InstallDesktopServices(services)) return error;
#if MORVANE_HAS_SDL
  Services::InstallPictures(std::make_shared<SdlOffscreenRenderer>());
#endif

  const std::uint64_t seed = options.seed != 0 ? static_cast<std::uint64_t>(options.seed) : 1;
  if (auto error = server_.Open(options.server, Services::Paths().persistentDataPath(), seed, options.dev))
    return error;
  engine.AddPump(&Services::HttpPump());
  engine.AddPump(&Services::PrefsPump());
  engine.AddPump(&OutsideServices::Pump());
  // A screen shows the stand-in's videos, which the viewer may close early; a headless run's play unseen.
  if (!options.headless) InstallVideoOverlay();

  if (options.autoplayTurns > 0) {
    errors_ = LogCapture::Attach();
    GameObject* object = GameObject::Create("Autoplay");
    object->SetActive(false);
    bot_ = object->AddComponent<AutoplayBot>();
    bot_->targetTurns = options.autoplayTurns;
    bot_->seed = seed;
    bot_->thinkSeconds = static_cast<float>(options.autoplayThinkSeconds);
    object->SetActive(true);
  }
  return std::nullopt;
}

int GameRun::Finish(int frontEndStatus) {
  // The last answers' backup and the quit's save wait in the preferences' memory no longer.
  Services::Prefs().Flush();
  OutsideServices::FlushAnalytics();
  // The save forced at quit is on its way to the cloud: it lands (or is given up, and kept for the next
  // start) before the services go.
  CloudSaveSender::Drain(QuitDrain("cloud.quit_drain_seconds"));
  // The analytics events still queued for the collector go out while the in-process server still runs.
  if (auto collector = OutsideServices::Collector()) collector->Drain(QuitDrain("analytics.quit_drain_seconds"));
  if (!bot_) return frontEndStatus;
  std::vector<std::string> errors = errors_ ? errors_->Texts(LogLevel::Error) : std::vector<std::string>{};
  // A key shown for want of its text is as much a fault of the run as an error.
  if (errors_) {
    for (std::string& warning : errors_->Texts(LogLevel::Warning)) {
      if (warning.starts_with("Translation for ")) errors.push_back(std::move(warning));
    }
  }
  std::cout << bot_->Summary(errors) << std::endl;
  const bool failed = !errors.empty() || bot_->wedged() || !bot_->done();
  return failed ? 1 : frontEndStatus;
}

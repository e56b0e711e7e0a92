// Console: the widget tree as text in a terminal; the player types commands on standard input.
// Frames run on the engine's clock; the loop sleeps on the input between frames, never spins. A screen
// is printed once it has stopped changing for a moment, so a text being typed out is shown whole.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <iostream>
#include <string>

#include "app/FrontEnd.h"
#include "app/Voice.h"
#include "app/console/ConsoleRenderer.h"
#include "app/console/ConsoleStatus.h"
#include "platform/engine/Engine.h"
#include "platform/services/DesktopAppInfo.h"
#include "platform/services/Services.h"
#include "startup/LocalizationManager.h"
#include "turn/GameManager.h"
#include "turn/StoryHistory.h"

namespace {

// Ctrl+C ends the run as closing the window does: the game hears it quit and saves.
std::atomic<bool> gInterrupted{false};

// A screen is shown after it has stayed the same this long; one that changes with no line typed is
// shown again at most this often. A screen with nothing to press is most often a window still coming
// in (a text about to be typed out, rows arriving one by one), so it waits longer.
constexpr double kSettleSeconds = 0.25;
constexpr double kIdleSettleSeconds = 1.5;
constexpr double kRepeatSeconds = 1.5;
// Skipping runs frames back to back, each stretched to about this much game time (a typing routine shows
// at most one character a frame), until the screen has stayed the same for a moment of game time; it
// gives up after so many frames or so much real time.
constexpr double kSkipFrameSeconds = 0.2;
constexpr double kSkipSettledSeconds = 1.0;
constexpr int kSkipMaxFrames = 4000;
constexpr double kSkipMaxRealSeconds = 3;
// Once the input has ended, the last answer is shown before quitting, waiting at most this long.
constexpr double kClosingSeconds = 2;

// The terminal's width: the terminal's own, else $COLUMNS, else the usual 80.
size_t TerminalColumns(int fd) {
  winsize size{};
  if (isatty(fd) && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    const long value = std::strtol(columns, nullptr, 10);
    if (value > 0 && value < 1000) return static_cast<size_t>(value);
  }
  return ConsoleRenderer::kDefaultWidth;
}

// The rule over each screen; during a sentence it carries where the character stands, unless the
// screen under it already says so (the status band, the status panel).
std::string StatusRule(size_t width, const std::string& screen) {
  std::string status;
  const GameManager* game = GameManager::Ins();
  if (game && game->isActiveAndEnabled() &&
      screen.find(LocalizationManager::Localize("rank") + ": ") == std::string::npos) {
    status = ConsoleStatus::Words();  // the money and karma counters are on the screen itself
  }
  size_t columns = 0;
  for (unsigned char c : status) columns += (c & 0xC0) != 0x80;
  if (columns + 4 > width) return "── " + ConsoleRenderer::Wrap(status, width) + "\n" + std::string();
  std::string rule = "──" + status;
  for (size_t i = columns + 2; i < width; ++i) rule += "─";
  return rule;
}

class ConsoleFrontEnd final : public IFrontEnd {
 public:
  ConsoleFrontEnd(const RunOptions& options, int input, std::ostream& output)
      : options_(options), input_(input), out_(output), voice_(options.voice) {}

  int Run(Engine& engine) override {
    renderer_.SetWidth(TerminalColumns(STDOUT_FILENO));
    out_ << "Morvane " << MORVANE_VERSION << " (console). Type ? and Enter for help, q to quit.\n" << std::flush;
    // The terminal's share sheet: the text with its link, and where the picture is.
    auto* app = dynamic_cast<DesktopAppInfo*>(&Services::App());
    if (app) {
      app->SetShareHook([this](std::string_view text, std::string_view picture) {
        out_ << "\nShared:\n" << text << '\n' << "Picture: " << (picture.empty() ? "-" : picture) << '\n' << std::flush;
      });
    }
    const int frameMs = engine.clock().IsVirtual() ? 0 : static_cast<int>(engine.clock().FrameTime() * 1000.0);
    std::string pending;
    gInterrupted = false;
    auto previousInt = std::signal(SIGINT, [](int) { gInterrupted = true; });
    auto previousTerm = std::signal(SIGTERM, [](int) { gInterrupted = true; });
    while (!engine.quitRequested()) {
      if (gInterrupted) {
        engine.Quit();
        break;
      }
      pollfd ready{input_, POLLIN, 0};
      if (inputClosed_) {
        poll(nullptr, 0, frameMs);
      } else if (poll(&ready, 1, frameMs) > 0) {
        char buffer[512];
        const ssize_t n = read(input_, buffer, sizeof buffer);
        if (n <= 0) {
          inputClosed_ = true;  // end of input is the player leaving, once what was typed is answered
          closedAt_ = engine.realtimeSinceStartup();
        } else {
          pending.append(buffer, static_cast<size_t>(n));
        }
      }
      // A line answers the screen the player has seen: lines typed ahead wait for the next screen.
      if (const size_t eol = pending.find('\n'); eol != std::string::npos && !engine.quitRequested()) {
        const std::string line = pending.substr(0, eol);
        if (answered_ || Urgent(line)) {
          pending.erase(0, eol + 1);
          HandleLine(engine, line);
        }
      }
      // Quitting forced the save; a further frame could change the game after it.
      if (engine.quitRequested()) break;
      engine.Step();
      voice_.Update(engine.realtimeSinceStartup());
      ShowWhenSettled(engine);
      if (inputClosed_ && pending.find('\n') == std::string::npos && !engine.quitRequested() &&
          (printed_ == last_ || engine.realtimeSinceStartup() - closedAt_ > kClosingSeconds)) {
        engine.Quit();
      }
    }
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    if (app) app->SetShareHook(nullptr);
    return 0;
  }

 private:
  void HandleLine(Engine& engine, const std::string& line) {
    const ConsoleRenderer::Result result = renderer_.HandleLine(line);
    switch (result.outcome) {
      case ConsoleRenderer::Outcome::Quit:
        engine.Quit();
        return;
      case ConsoleRenderer::Outcome::Skip:
        FastForward(engine);
        break;
      case ConsoleRenderer::Outcome::History:
        out_ << '\n' << HistoryText() << '\n' << std::flush;
        break;
      default:
        break;
    }
    if (!result.message.empty()) out_ << result.message << '\n' << std::flush;
    // The answer to a line is the next settled screen, even when it looks the same.
    printed_.clear();
    answered_ = false;
  }

  // Skipping does not wait for the screen to settle: it is how a player makes it settle.
  static bool Urgent(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

  // Runs the animations through for a game that does not honour the skip request itself: frames back
  // to back, time-scaled so that each counts as a short frame, until the screen stays the same.
  void FastForward(Engine& engine) {
    const float scale = engine.timeScale();
    const double realStart = engine.realtimeSinceStartup();
    std::string before = renderer_.Peek();
    double settledSince = engine.time();
    for (int frame = 0; frame < kSkipMaxFrames && !engine.quitRequested(); ++frame) {
      if (engine.time() - settledSince >= kSkipSettledSeconds) break;
      if (engine.realtimeSinceStartup() - realStart >= kSkipMaxRealSeconds) break;
      const double real = std::max(1e-5, static_cast<double>(engine.unscaledDeltaTime()));
      engine.SetTimeScale(static_cast<float>(std::clamp(kSkipFrameSeconds / real, 1.0, 10000.0)) * scale);
      engine.Step();
      std::string now = renderer_.Peek();
      if (now != before) settledSince = engine.time();
      before = std::move(now);
    }
    engine.SetTimeScale(scale);
  }

  void ShowWhenSettled(Engine& engine) {
    std::string screen = renderer_.Peek();
    const double now = engine.realtimeSinceStartup();
    if (screen != last_) {
      last_ = std::move(screen);
      changedAt_ = now;
      return;
    }
    const bool wall = !engine.clock().IsVirtual();
    const double settle = renderer_.OffersControls() ? kSettleSeconds : kIdleSettleSeconds;
    if (last_ == printed_ || (wall && now - changedAt_ < settle)) return;
    // A screen that changes by itself (a clock ticking) is shown again only now and then.
    if (wall && answered_ && now - printedAt_ < kRepeatSeconds) return;
    printedAt_ = now;
    printed_ = renderer_.Render();
    answered_ = true;
    out_ << '\n' << StatusRule(renderer_.width(), printed_) << '\n' << printed_ << "> " << std::flush;
  }

  std::string HistoryText() const {
    return "── " + LocalizationManager::Localize("history_title") + " ──\n" +
           ConsoleRenderer::Wrap(StoryHistory::Text(), renderer_.width());
  }

  RunOptions options_;
  int input_;
  std::ostream& out_;
  ConsoleRenderer renderer_;
  Voice voice_;
  std::string last_;
  std::string printed_;
  double changedAt_ = 0;
  double closedAt_ = 0;
  double printedAt_ = 0;
  bool inputClosed_ = false;
  bool answered_ = false;  // a screen was printed since the last line
};

}  // namespace

std::unique_ptr<IFrontEnd> MakeConsoleFrontEnd(const RunOptions& options) {
  return MakeConsoleFrontEnd(options, STDIN_FILENO, std::cout);
}

std::unique_ptr<IFrontEnd> MakeConsoleFrontEnd(const RunOptions& options, int input, std::ostream& output) {
  return std::make_unique<ConsoleFrontEnd>(options, input, output);
}

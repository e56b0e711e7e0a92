// A front-end shows the widget tree and feeds it input; it owns the frame loop of the run.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class Engine;

struct RunOptions {
  bool console = false;
  bool headless = false;
  int autoplayTurns = 0;
  double autoplayThinkSeconds = 0.3;  // the bot's pause between two presses (slower to watch it play)
  long long seed = 0;
  std::string server;
  std::string dataDir;
  std::string configFile;
  bool dev = false;
  int maxFrames = -1;   // headless: stop after this many frames (-1: run until quit)
  bool uiDemo = false;  // show the widget demo instead of the game (for checking the renderers)
  // Desktop: after `screenshotFrames` frames, save the window to `screenshotPath` and quit.
  std::string screenshotPath;
  int screenshotFrames = 0;
  // Desktop: count those frames from the first frame that shows the object of this name (a window), once
  // the controls of `screenshotPresses` were pressed in turn, each as soon as it could be reached.
  std::string screenshotWhen;
  std::vector<std::string> screenshotPresses;
  // Desktop: the object of that name switched on once its scene is up (a window for a screenshot).
  std::string screenshotOpen;
  // Desktop: the window's first size in points (0: half the canvas, 540 x 960).
  int windowWidth = 0;
  int windowHeight = 0;
  bool voice = false;  // read the game aloud (also the settings window's switch)
};

class IFrontEnd {
 public:
  virtual ~IFrontEnd() = default;
  // Steps the engine until the application quits; returns the process exit status.
  virtual int Run(Engine& engine) = 0;
};

std::unique_ptr<IFrontEnd> MakeHeadlessFrontEnd(const RunOptions& options);
std::unique_ptr<IFrontEnd> MakeConsoleFrontEnd(const RunOptions& options);
// The console on other streams than the terminal's (tests): lines are read from `input`.
std::unique_ptr<IFrontEnd> MakeConsoleFrontEnd(const RunOptions& options, int input, std::ostream& output);
// None when the desktop cannot be opened (no display, no SDL in the build).
std::unique_ptr<IFrontEnd> MakeDesktopFrontEnd(const RunOptions& options);

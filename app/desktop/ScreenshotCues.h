// What a screenshot run waits for: controls to press, in turn, once each can be reached (windows the
// autoplay bot never opens, such as the settings, or a page to take away from over another), and a window
// whose first showing, after those presses, starts the count of frames before the picture (a window that
// opens after a slow start, a scene change or a fade); and an object switched on once its scene is up (a
// window that no control opens, such as the purchase panel).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class Engine;

class ScreenshotCues {
 public:
  ScreenshotCues(std::vector<std::string> presses, std::string startWhenShown, std::string open = {});

  // Once a frame, after the engine's step: presses the next control due if it can be reached, and
  // notes the frame on which the awaited window first showed once every press was made.
  void Step(Engine& engine, long long frame);
  // The frame from which the screenshot's frames count; -1 while the awaited window has not shown.
  long long countFrom() const { return countFrom_; }

 private:
  static bool Shown(Engine& engine, const std::string& name);
  // Switches the object to open on once it is found in a scene that is up.
  void Open(Engine& engine);

  std::vector<std::string> presses_;
  std::size_t next_ = 0;
  std::string startWhenShown_;
  long long countFrom_ = -1;
  std::string open_;
};

// Pictures of a branch of the widget tree drawn without a window: the letter's picture, drawn by its own
// camera's canvas (a Canvas marked `offscreen`, which the screen never shows), at a given pixel size and
// encoded as PNG. The front-ends install the real drawing; the stand-in records what it was asked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GameObject;

class IOffscreenRenderer {
 public:
  virtual ~IOffscreenRenderer() = default;
  // The PNG of the branch under `root` drawn alone, the portrait canvas fitted into `width` x `height`
  // pixels; none (and the reason logged) when it cannot be drawn.
  virtual std::optional<std::vector<std::uint8_t>> RenderPng(GameObject& root, int width, int height) = 0;
};

// For tests and builds without a renderer: answers with `picture` (none by default) and keeps each request.
class FakeOffscreenRenderer : public IOffscreenRenderer {
 public:
  struct Request {
    std::string root;
    int width = 0;
    int height = 0;
  };
  std::optional<std::vector<std::uint8_t>> picture;
  std::vector<Request> requests;

  std::optional<std::vector<std::uint8_t>> RenderPng(GameObject& root, int width, int height) override;
};

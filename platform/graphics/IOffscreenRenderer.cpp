/*
 * Stands in for real drawing: notes the root's name and size, even when no picture is set.
 */
#include "platform/graphics/IOffscreenRenderer.h"

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

std::optional<std::vector<std::uint8_t>> FakeOffscreenRenderer::RenderPng(GameObject& root, int width, int height) {
  requests.push_back({root.name, width, height});
  if (!picture) Log::Warning("No pictures are drawn off screen here");
  return picture;
}

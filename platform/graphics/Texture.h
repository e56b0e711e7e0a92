// Pictures as the game sees them: encoded PNG bytes with their size. Decoding to pixels is the
// renderer's business, so the game layer never touches an image library.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> png;  // the encoded picture

  // Reads the size from the PNG header; none for bytes that are not a PNG.
  static std::optional<Texture> FromPng(std::span<const std::uint8_t> bytes, std::string name = {});
  // The same, keeping the bytes given instead of a copy (a background is megabytes).
  static std::optional<Texture> FromPng(std::vector<std::uint8_t>&& bytes, std::string name = {});
};

// A picture placed on a widget: the whole texture or a rectangle of it, in pixels.
struct Sprite {
  std::shared_ptr<const Texture> texture;
  std::string name;
  float x = 0, y = 0, width = 0, height = 0;

  static std::shared_ptr<Sprite> Create(std::shared_ptr<const Texture> texture, std::string name = {});
};

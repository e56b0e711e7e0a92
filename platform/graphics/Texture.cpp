/*
 * Wraps encoded PNG bytes as a texture and makes sprites that cover a whole texture. Only the
 * first 24 bytes are checked, so a picture damaged further on still passes.
 */
#include "platform/graphics/Texture.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Needs four bytes from `at`; the 24-byte check in FromPng covers offsets 16 and 20. Bytes 0, 0,
// 1, 2 give 258.
std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> bytes, size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
         std::uint32_t{bytes[at + 3]};
}

}  // namespace

std::optional<Texture> Texture::FromPng(std::span<const std::uint8_t> bytes, std::string name) {
  return FromPng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), std::move(name));
}

std::optional<Texture> Texture::FromPng(std::vector<std::uint8_t>&& bytes, std::string name) {
  // Signature, then the IHDR chunk: length (4), type (4), width (4), height (4).
  if (bytes.size() < 24 || !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) return std::nullopt;
  if (bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R') return std::nullopt;
  const std::uint32_t width = ReadBigEndian32(bytes, 16);
  const std::uint32_t height = ReadBigEndian32(bytes, 20);
  // Sides from 1 to 65536 pass, which also keeps the casts to int below in range.
  if (width == 0 || height == 0 || width > 1u << 16 || height > 1u << 16) return std::nullopt;
  Texture texture;
  texture.name = std::move(name);
  texture.width = static_cast<int>(width);
  texture.height = static_cast<int>(height);
  texture.png = std::move(bytes);
  return texture;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<const Texture> texture, std::string name) {
  auto sprite = std::make_shared<Sprite>();
  // Without a texture the sprite keeps size 0. The texture is read here, before the move below
  // empties the pointer.
  if (texture) {
    sprite->width = static_cast<float>(texture->width);
    sprite->height = static_cast<float>(texture->height);
    if (name.empty()) name = texture->name;
  }
  sprite->texture = std::move(texture);
  sprite->name = std::move(name);
  return sprite;
}

#include "app/desktop/PngEncoder.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <string_view>

namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void Chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::uint8_t* data, std::size_t size) {
  Put32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  if (size > 0) out.insert(out.end(), data, data + size);
  Put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PngEncoder::Encode(const void* pixels, int width, int height,
                                                            int pitchBytes) {
  if (!pixels || width <= 0 || height <= 0 || pitchBytes < width * 4) return std::nullopt;
  const auto w = static_cast<std::size_t>(width);
  const std::size_t rowBytes = 1 + w * 4;  // the filter's byte, then RGBA
  std::vector<std::uint8_t> filtered(rowBytes * static_cast<std::size_t>(height));
  std::vector<std::uint8_t> rgba(w * 4);
  for (int y = 0; y < height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitchBytes;
    for (std::size_t x = 0; x < w; ++x) {
      std::uint32_t argb;
      std::memcpy(&argb, row + x * 4, 4);
      rgba[x * 4] = static_cast<std::uint8_t>(argb >> 16);
      rgba[x * 4 + 1] = static_cast<std::uint8_t>(argb >> 8);
      rgba[x * 4 + 2] = static_cast<std::uint8_t>(argb);
      rgba[x * 4 + 3] = static_cast<std::uint8_t>(argb >> 24);
    }
    std::uint8_t* out = filtered.data() + static_cast<std::size_t>(y) * rowBytes;
    out[0] = 1;  // Sub: each byte less the same byte of the pixel on its left
    for (std::size_t i = 0; i < w * 4; ++i) out[1 + i] = static_cast<std::uint8_t>(rgba[i] - (i >= 4 ? rgba[i - 4] : 0));
  }

  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) return std::nullopt;
  std::vector<std::uint8_t> deflated(deflateBound(&stream, static_cast<uLong>(filtered.size())));
  stream.next_in = filtered.data();
  stream.avail_in = static_cast<uInt>(filtered.size());
  stream.next_out = deflated.data();
  stream.avail_out = static_cast<uInt>(deflated.size());
  const int rc = deflate(&stream, Z_FINISH);
  deflated.resize(stream.total_out);
  deflateEnd(&stream);
  if (rc != Z_STREAM_END) return std::nullopt;

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  png.reserve(png.size() + deflated.size() + 64);
  std::array<std::uint8_t, 13> header{};
  for (int i = 0; i < 4; ++i) {
    header[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
    header[static_cast<std::size_t>(4 + i)] =
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
  }
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA; compression, filtering and interlace stay 0
  Chunk(png, "IHDR", header.data(), header.size());
  Chunk(png, "IDAT", deflated.data(), deflated.size());
  Chunk(png, "IEND", nullptr, 0);
  return png;
}

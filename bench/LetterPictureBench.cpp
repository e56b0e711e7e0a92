// The letter's picture written as PNG: 1080 x 1920 pixels of paper with a few bands of text-like ink,
// most rows blank, as a shared letter is.
#if MORVANE_HAS_SDL
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/desktop/PngEncoder.h"

namespace {

constexpr int kWidth = 1080, kHeight = 1920;
constexpr std::uint32_t kPaper = 0xffe8e0d0u, kInk = 0xff20222au, kEdge = 0xff8a8680u;

std::vector<std::uint32_t> LetterPixels() {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, kPaper);
  // Lines of "words" 40 rows tall every 95 rows down to the middle, and a signature near the foot: strokes
  // a few pixels wide in words of 60 with gaps of 20, their edges a shade between ink and paper.
  auto inkLine = [&](int top, int left, int right) {
    for (int y = top; y < top + 40; ++y) {
      for (int x = left; x < right; ++x) {
        if ((x - left) % 80 >= 60) continue;
        const int stroke = (x + 3 * ((y - top) / 5)) % 9;
        std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * kWidth + x];
        if (stroke < 2) pixel = kInk;
        if (stroke == 2) pixel = kEdge;
      }
    }
  };
  for (int top = 120; top < 900; top += 95) inkLine(top, 70, 950);
  inkLine(1700, 700, 1010);
  return pixels;
}

void BM_LetterPicturePng(benchmark::State& state) {
  const std::vector<std::uint32_t> pixels = LetterPixels();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = PngEncoder::Encode(pixels.data(), kWidth, kHeight, kWidth * 4);
    if (!png) {
      state.SkipWithError("not encoded");
      break;
    }
    bytes = png->size();
    benchmark::DoNotOptimize(png);
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_LetterPicturePng)->Unit(benchmark::kMillisecond);
#endif

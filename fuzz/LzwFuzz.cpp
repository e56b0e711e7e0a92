// Feeds arbitrary bytes to the saved game's LZW codec: as a stream, Decompress must answer data or null
// without touching memory it does not own; as data, Compress must write exactly the stream of the plain
// encoder (the stored format), and Decompress must give it back unchanged. The streaming forms must answer
// exactly what the whole forms answer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "save/LZW.h"
#include "tests/save/PlainLzw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);

  std::string failure;
  const auto decoded = LZW::Decompress(input, &failure);
  if (!decoded && failure.empty()) {
    std::fprintf(stderr, "Decompress refused a stream without saying why\n");
    std::abort();
  }

  LZW::Bytes streamed;
  const LZW::Sink append = [](void* context, std::span<const std::uint8_t> piece) {
    static_cast<LZW::Bytes*>(context)->insert(static_cast<LZW::Bytes*>(context)->end(), piece.begin(), piece.end());
    return true;
  };
  std::string streamFailure;
  if (LZW::DecompressTo(input, append, &streamed, &streamFailure) != decoded.has_value() ||
      (decoded && streamed != *decoded) || (!decoded && streamFailure != failure)) {
    std::fprintf(stderr, "DecompressTo differs from Decompress\n");
    std::abort();
  }

  const auto stream = LZW::Compress(input);
  if (!stream) std::abort();
  if (size > 0 && *stream != PlainLzw::Pack(PlainLzw::Encode(input))) {
    std::fprintf(stderr, "Compress differs from the plain encoder on %zu bytes\n", size);
    std::abort();
  }
  streamed.clear();
  if (!LZW::CompressTo(input, append, &streamed) || streamed != *stream) {
    std::fprintf(stderr, "CompressTo differs from Compress\n");
    std::abort();
  }
  const auto back = LZW::Decompress(*stream, &failure);
  if (!back || *back != LZW::Bytes(input.begin(), input.end())) {
    std::fprintf(stderr, "round trip of %zu bytes failed: %s\n", size, back ? "data changed" : failure.c_str());
    std::abort();
  }
  return 0;
}

// Feeds arbitrary bytes to the save text's decoding, as a cloud node might hold them: it must answer a
// saved game or null with a reason, never crash. As JSON text they must also survive the way to the save
// text and back: unchanged when they are ASCII, and stable after one pass otherwise.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "save/SaveText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  std::string failure;
  const auto save = SaveText::Decode(input, &failure);
  if (!save && failure.empty()) {
    std::fprintf(stderr, "Decode refused a text without saying why\n");
    std::abort();
  }

  if (size == 0) return 0;
  const auto text = SaveText::EncodeJson(input);
  if (!text) std::abort();
  const auto back = SaveText::DecodeToJson(*text, &failure);
  if (!back) {
    std::fprintf(stderr, "round trip of %zu bytes failed: %s\n", size, failure.c_str());
    std::abort();
  }
  bool ascii = true;
  for (const char c : input) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii && *back != input) std::abort();
  // Ill-formed UTF-8 is mended on the first pass; a second pass changes nothing.
  const auto again = SaveText::DecodeToJson(*SaveText::EncodeJson(*back));
  if (!again || *again != *back) std::abort();
  return 0;
}

// Any bytes as a game server's answer: reading never crashes or throws, and whatever reads as a record
// writes back to a text that reads as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "story/records/Json.h"
#include "story/records/Records.h"

namespace {

template <class T>
void RoundTrip(std::string_view text) {
  auto read = ReadJson<T>(text);
  if (!read) return;
  const std::string written = WriteJson(*read);
  auto again = ReadJson<T>(written);
  if (!again || WriteJson(*again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RoundTrip<StateData>(text);
  RoundTrip<MoveMessage>(text);
  RoundTrip<SelectVariantMessage>(text);
  RoundTrip<ItemsMessage>(text);
  RoundTrip<ListAnswer<Quest>>(text);
  return 0;
}

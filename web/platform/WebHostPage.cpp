#include "web/platform/WebHostPage.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "platform/page/PageMessages.h"

namespace {

// Null when the page took the script; otherwise why not (no bridge, the script threw). Freed by the caller.
EM_JS(char*, JsEvaluate, (const char* script), {
  const refusal = MorvanePage.bridge.evaluate(UTF8ToString(script));
  if (refusal === null) return 0;
  const size = lengthBytesUTF8(refusal) + 1;
  const text = _malloc(size);
  stringToUTF8(refusal, text, size);
  return text;
});

}  // namespace

std::optional<std::string> WebHostPage::Evaluate(std::string_view script) {
  std::unique_ptr<char, decltype(&std::free)> refusal(JsEvaluate(std::string(script).c_str()), &std::free);
  if (!refusal) return std::nullopt;
  return std::string(refusal.get());
}

// The page calls the game: Unity's SendMessage(object, entry point, text).
extern "C" EMSCRIPTEN_KEEPALIVE int morvane_page_message(const char* object, const char* entryPoint,
                                                          const char* argument) {
  return PageMessages::Send(object ? object : "", entryPoint ? entryPoint : "", argument ? argument : "") ? 1 : 0;
}

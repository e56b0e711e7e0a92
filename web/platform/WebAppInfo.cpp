/*
 * Answers the game's questions about its surroundings from the browser. The constructor reads the
 * browser's language once and derives both the culture name and the language from it, while
 * reachability is asked anew on each call. Opening, copying and sharing are handed to the page
 * without waiting for their outcome.
 */
#include "web/platform/WebAppInfo.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "platform/log/Log.h"

namespace {

// The text is allocated on the module's heap, with one byte more for the closing null, and the
// caller frees it.
EM_JS(char*, JsLanguage, (), {
  const language = navigator.language || "";
  const size = lengthBytesUTF8(language) + 1;
  const text = _malloc(size);
  stringToUTF8(language, text, size);
  return text;
});
EM_JS(int, JsOnline, (), { return navigator.onLine ? 1 : 0; });
EM_JS(void, JsOpen, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
EM_JS(void, JsCopy, (const char* text), {
  if (navigator.clipboard) navigator.clipboard.writeText(UTF8ToString(text)).catch(() => {});
});
// Returns 1 once sharing is offered, even if the player then dismisses it: the rejected promise is
// swallowed.
EM_JS(int, JsShare, (const char* text), {
  if (!navigator.share) return 0;
  navigator.share({text : UTF8ToString(text)}).catch(() => {});
  return 1;
});

SystemLanguage LanguageOf(std::string_view tag) {
  // Cuts the region off: "ru-RU" gives "ru", and a tag without a separator stays whole. The
  // comparison is case-sensitive.
  const std::string_view code = tag.substr(0, tag.find_first_of("-_"));
  if (code == "ru") return SystemLanguage::Russian;
  if (code == "en") return SystemLanguage::English;
  if (code == "uk") return SystemLanguage::Ukrainian;
  if (code == "be") return SystemLanguage::Belarusian;
  if (code == "de") return SystemLanguage::German;
  if (code == "fr") return SystemLanguage::French;
  if (code == "es") return SystemLanguage::Spanish;
  return SystemLanguage::Unknown;
}

}  // namespace

WebAppInfo::WebAppInfo() {
  std::unique_ptr<char, decltype(&std::free)> language(JsLanguage(), &std::free);
  culture_ = language ? language.get() : "";
  language_ = LanguageOf(culture_);
}

bool WebAppInfo::IsDebugBuild() const {
#ifdef MORVANE_DEBUG_BUILD
  return true;
#else
  return false;
#endif
}

NetworkReachability WebAppInfo::InternetReachability() const {
  // The browser's flag tells online from offline but not the kind of network, so online is
  // reported as a local area network.
  return JsOnline() ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

bool WebAppInfo::OpenURL(std::string_view url) {
  if (!IsOpenableUrl(url)) return false;
  JsOpen(std::string(url).c_str());
  return true;
}

void WebAppInfo::SetClipboard(std::string_view text) {
  // Kept first, so GetClipboard returns this text even when the browser refuses the copy.
  clipboard_ = text;
  JsCopy(clipboard_.c_str());
}

void WebAppInfo::Share(std::string_view text, std::string_view) {
  // The image path is ignored; the text alone is shared.
  if (!JsShare(std::string(text).c_str())) Log::Info("The browser offers no sharing; nothing was shared");
}

// Texts in the player's language: the language choice, the lookup by key in the built-in pack and then
// in the pack downloaded from the server, and the start-up check that keeps the downloaded pack fresh.
// One language per run at a time; the state lives in the run, the component only runs the start-up check.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"
#include "platform/engine/Run.h"

// One positional argument of a translation: shown at "{0}", "{1}", ...
using LocalizationArg = std::variant<std::int64_t, float, double, std::string>;
using LocalizationArgs = std::vector<LocalizationArg>;

class LocalizationManager : public Component {
 public:
  COMPONENT_CLONE(LocalizationManager)

  using TextCallback = std::function<void(const std::string&)>;
  // How the manager asks the game server; the server client by default, a script in tests.
  using ServerCall = std::function<void(const std::string& lang, TextCallback callback)>;

  // Raised after a language switch has finished.
  static Notification<>& LanguageChange() { return Part().LanguageChange; }
  static inline const std::string langKey = "language";
  // Followed directly by a language code: the server time of the pack last pulled for it.
  static inline const std::string langUpdateKey = "language";

  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Dictionary = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;
  // Translations found so far in the current language; misses are never kept.
  static Dictionary& cache() { return Part().cache; }

  static ServerCall& checkLocalization() { return Part().checkLocalization; }
  static ServerCall& pullLocalization() { return Part().pullLocalization; }
  // Replaces the named keys of a translated text with the character's values: the turn's templating,
  // set when the run is linked. Unset, texts come back with their keys. A key stands in braces, so a text
  // without a brace is not handed to it.
  static std::function<std::string(std::string_view)>& replaceKeys() { return Part().replaceKeys; }

  // The preference "language"; without one, "ru" on a Russian or Ukrainian device, else "en".
  static const std::string& Language();
  // Sets the language for this run only; SetLanguage also stores it.
  static void Language(std::string value);

  // The translation of `key` with its positional arguments filled and its named keys replaced; the key
  // itself (with a warning) when no pack has it, and "NULL" for an empty key.
  static std::string Localize(std::string_view key, const LocalizationArgs& args = {});
  // The same, telling in `lasting` whether the text is one the same key and arguments give again for as
  // long as TranslationsVersion stays: found in a pack, no numbers filled in by the device's culture, and
  // no named key templated from the character.
  static std::string Localize(std::string_view key, const LocalizationArgs& args, bool& lasting);
  // Changes whenever the translations found so far are dropped (a language switch, other services).
  static std::uint64_t TranslationsVersion();
  // Drops the translations found so far.
  static void ForgetTranslations();

  // Switches the language; `callback` runs once the pack is fresh and LanguageChange was raised.
  static void SetLanguage(const std::string& l, std::function<void()> callback);
  // Writes `localization` as the downloaded pack of `lang`, replacing the old one whole. A text that
  // is not a JSON object is refused (and logged) so that a broken answer cannot replace a good pack.
  static bool SaveLocalization(const std::string& lang, std::string_view localization);
  // The downloaded pack's file: the persistent data directory, code + ".json".
  static std::string PackPath(std::string_view lang);

  // Compares the downloaded pack's write time with the server's pack time, pulls a newer pack and
  // reports "Localization" to the loading sequence. Run when the component starts.
  static void CheckPack();

  // The "message" date-time of a CheckLocalization answer, in UTC ticks; none when unreadable.
  static std::optional<std::int64_t> ReadServerTime(std::string_view answer);
  // A date-time text ("2024-05-01T12:34:56.123+03:00", "2024-05-01 12:34:56", ...) in UTC ticks.
  // Without a zone the time is taken as UTC.
  static std::optional<std::int64_t> ParseDateTime(std::string_view text);
  // The stored form of a server time: "yyyy-MM-dd HH:mm:ss" in UTC, whole seconds.
  static std::string FormatDateTime(std::int64_t ticks);
  // Fills "{0}", "{1}", ... with `args`; numbers in the device's culture. Other braces are left alone.
  static std::string FillArguments(std::string_view text, const LocalizationArgs& args);

 protected:
  void Start() override;

 private:
  // The language of the run and what was found in it.
  struct RunPart {
    Notification<> LanguageChange;
    Dictionary cache;
    std::uint64_t translationsVersion = NextTranslationsVersion();
    ServerCall checkLocalization;
    ServerCall pullLocalization;
    std::function<std::string(std::string_view)> replaceKeys;
    std::optional<std::string> _Language;
    std::set<std::string, std::less<>> shortOfArguments;  // keys already reported shown without one
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }
  // Unique across runs, so that a version seen in one run never stands for another's translations.
  static std::uint64_t NextTranslationsVersion();
  static std::optional<std::string>& _Language() { return Part()._Language; }
};

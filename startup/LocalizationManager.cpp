#include "startup/LocalizationManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <utility>

#include "platform/compat/Toolchain.h"
#include "platform/engine/Run.h"
#include "platform/json/OutsideJson.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/services/Ticks.h"
#include "startup/LoadManager.h"
#include "story/client/Requests.h"

namespace {

using Dictionary = LocalizationManager::Dictionary;

// Packs are parsed once and kept: the built-in ones never change during a run, a downloaded one is read
// again only when its file's write time moves (a pull, another program's write).
struct DownloadedPack {
  bool loaded = false;
  bool damaged = false;  // the file is there but does not read as a pack
  std::optional<std::int64_t> writeTime;
  Dictionary entries;
};

struct PackStore {
  const IResources* resources = nullptr;
  const IFiles* files = nullptr;
  std::map<std::string, Dictionary, std::less<>> builtIn;
  std::map<std::string, DownloadedPack, std::less<>> downloaded;
};

// Kept by the run: the packs read in one run are not the next run's.
PackStore& Packs() { return Run::Current().Get<PackStore>(); }

// The services are installed once in a real run; tests install fresh ones, and what was read from the
// previous ones (packs and found translations) must not leak into the next test.
void FollowServices() {
  PackStore& store = Packs();
  const IResources* resources = &Services::Resources();
  const IFiles* files = &Services::Files();
  if (store.resources == resources && store.files == files) return;
  store.resources = resources;
  store.files = files;
  store.builtIn.clear();
  store.downloaded.clear();
  LocalizationManager::ForgetTranslations();
}

// A pack is a JSON object of strings. Entries of another kind are skipped; false when the text is not
// an object at all.
bool ParsePack(std::string_view text, Dictionary& out, size_t& skipped) {
  const nlohmann::json json = OutsideJson::Parse(text);
  if (json.is_discarded() || !json.is_object()) return false;
  out.reserve(json.size());
  for (const auto& [key, value] : json.items()) {
    if (value.is_string()) {
      out.emplace(key, value.get<std::string>());
    } else {
      ++skipped;
    }
  }
  return true;
}

const Dictionary& BuiltInPack(const std::string& lang) {
  PackStore& store = Packs();
  if (const auto found = store.builtIn.find(lang); found != store.builtIn.end()) return found->second;
  Dictionary& pack = store.builtIn[lang];
  const std::optional<std::string> text = Services::Resources().LoadText("Localizations/" + lang);
  if (!text) {
    Log::Error("The built-in localization pack " + lang + " is missing");
    return pack;
  }
  size_t skipped = 0;
  if (!ParsePack(*text, pack, skipped)) {
    Log::Error("The built-in localization pack " + lang + " is not a JSON object of strings");
  } else if (skipped > 0) {
    Log::Error("The built-in localization pack " + lang + " has " + std::to_string(skipped) +
               " entries that are not texts");
  }
  return pack;
}

// A language code names a file: letters, digits, "-" and "_" only.
bool IsValidCode(std::string_view lang) {
  if (lang.empty() || lang.size() > 16) return false;
  for (const char c : lang) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

void WarnOfSkipped(const std::string& path, size_t skipped) {
  if (skipped == 0) return;
  Log::Warning("The downloaded localization pack " + path + " has " + std::to_string(skipped) +
               " entries that are not texts; they are ignored");
}

const Dictionary& Downloaded(const std::string& lang) {
  DownloadedPack& pack = Packs().downloaded[lang];
  if (!IsValidCode(lang)) return pack.entries;
  const std::string path = LocalizationManager::PackPath(lang);
  const std::optional<std::int64_t> writeTime = Services::Files().GetLastWriteTimeUtc(path);
  if (pack.loaded && pack.writeTime == writeTime) return pack.entries;
  pack.loaded = true;
  pack.damaged = false;
  pack.writeTime = writeTime;
  pack.entries.clear();
  if (!writeTime) return pack.entries;
  const std::optional<std::string> text = Services::Files().ReadAllText(path);
  size_t skipped = 0;
  if (!text || !ParsePack(*text, pack.entries, skipped)) {
    pack.entries.clear();
    pack.damaged = true;
    Log::Error("The downloaded localization pack " + path + " is damaged and is ignored");
  } else {
    WarnOfSkipped(path, skipped);
  }
  return pack.entries;
}

// The downloaded pack's write time when the file is there and reads as a pack: a missing or damaged file
// is as old as can be, so that the next check pulls the server's pack again.
std::int64_t UsablePackTime(const std::string& lang) {
  FollowServices();
  Downloaded(lang);
  const DownloadedPack& pack = Packs().downloaded[lang];
  if (!pack.writeTime || pack.damaged) return DateTimeTicks::kMinValue;
  return *pack.writeTime;
}

// Whether the game ships a pack for `lang`; a stored choice of any other code cannot be shown.
bool HasBuiltInPack(const std::string& lang) {
  if (!IsValidCode(lang)) return false;
  FollowServices();
  const PackStore& store = Packs();
  if (const auto found = store.builtIn.find(lang); found != store.builtIn.end() && !found->second.empty()) return true;
  return Services::Resources().LoadText("Localizations/" + lang).has_value();
}

const std::string* Lookup(const std::string& lang, std::string_view key) {
  const Dictionary& builtIn = BuiltInPack(lang);
  if (const auto found = builtIn.find(key); found != builtIn.end()) return &found->second;
  const Dictionary& downloaded = Downloaded(lang);
  if (const auto found = downloaded.find(key); found != downloaded.end()) return &found->second;
  return nullptr;
}

LocalizationManager::ServerCall CheckCall() {
  if (const auto& check = LocalizationManager::checkLocalization()) return check;
  return [](const std::string& lang, LocalizationManager::TextCallback callback) {
    Requests::CheckLocalization(lang, std::move(callback));
  };
}

LocalizationManager::ServerCall PullCall() {
  if (const auto& pull = LocalizationManager::pullLocalization()) return pull;
  return [](const std::string& lang, LocalizationManager::TextCallback callback) {
    Requests::PullLocalization(lang, std::move(callback));
  };
}

// Cultures that write a decimal comma.
bool UsesDecimalComma(std::string_view culture) {
  static constexpr std::array<std::string_view, 30> kComma = {
      "ru", "uk", "be", "kk", "de", "fr", "es", "it", "pt", "pl", "cs", "sk", "nl", "sv", "fi",
      "da", "nb", "nn", "no", "tr", "el", "hu", "ro", "bg", "hr", "sr", "sl", "lt", "lv", "et"};
  const std::string_view language = culture.substr(0, culture.find_first_of("-_"));
  for (const std::string_view code : kComma) {
    if (language == code) return true;
  }
  return false;
}

template <class Float>
std::string FormatFloat(Float value, bool comma) {
  std::array<char, 64> buffer{};
  const auto result = Compat::FloatToChars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), result.ptr);
  if (comma) {
    for (char& c : text) {
      if (c == '.') c = ',';
    }
  }
  return text;
}

std::string FormatArg(const LocalizationArg& arg, bool comma) {
  if (const auto* integer = std::get_if<std::int64_t>(&arg)) return std::to_string(*integer);
  if (const auto* single = std::get_if<float>(&arg)) return FormatFloat(*single, comma);
  if (const auto* number = std::get_if<double>(&arg)) return FormatFloat(*number, comma);
  return std::get<std::string>(arg);
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian), and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
}

bool ReadDigits(std::string_view text, size_t& at, size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  at += count;
  return true;
}

bool Expect(std::string_view text, size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// The argument place "{n}" opening at `open`: its number and where its "}" is; none for other braces.
std::optional<std::pair<size_t, size_t>> ArgumentPlace(std::string_view text, size_t open) {
  size_t close = open + 1;
  while (close < text.size() && text[close] >= '0' && text[close] <= '9' && close - open <= 9) ++close;
  if (close == open + 1 || close >= text.size() || text[close] != '}') return std::nullopt;
  size_t index = 0;
  std::from_chars(text.data() + open + 1, text.data() + close, index);
  return std::pair{index, close};
}

// The first argument place of `text` that `given` arguments leave empty.
std::optional<size_t> UnfilledArgument(std::string_view text, size_t given) {
  for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    if (const auto place = ArgumentPlace(text, open); place && place->first >= given) return place->first;
  }
  return std::nullopt;
}

}  // namespace

const std::string& LocalizationManager::Language() {
  if (!_Language()) {
    const SystemLanguage system = Services::App().GetSystemLanguage();
    const std::string systemChoice =
        system == SystemLanguage::Russian || system == SystemLanguage::Ukrainian ? "ru" : "en";
    const std::string stored = Services::Prefs().GetString(langKey);
    if (stored.empty()) {
      _Language() = systemChoice;
    } else if (HasBuiltInPack(stored)) {
      _Language() = stored;
    } else {
      // A code the game has no pack for (an older version's, a hand-edited one) would wait for ever on a
      // server that has no pack of it either. The stored choice stays until the player picks again.
      _Language() = HasBuiltInPack(systemChoice) ? systemChoice : "en";
      Log::Warning("The stored language \"" + stored + "\" has no localization pack; " + *_Language() +
                   " is used instead");
    }
  }
  return *_Language();
}

void LocalizationManager::Language(std::string value) { _Language() = std::move(value); }

std::uint64_t LocalizationManager::NextTranslationsVersion() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

std::uint64_t LocalizationManager::TranslationsVersion() {
  FollowServices();
  return Part().translationsVersion;
}

void LocalizationManager::ForgetTranslations() {
  RunPart& part = Part();
  part.cache.clear();
  part.translationsVersion = NextTranslationsVersion();
}

std::string LocalizationManager::Localize(std::string_view key, const LocalizationArgs& args) {
  bool lasting = false;
  return Localize(key, args, lasting);
}

std::string LocalizationManager::Localize(std::string_view key, const LocalizationArgs& args, bool& lasting) {
  lasting = false;
  if (key.empty()) return "NULL";
  FollowServices();
  RunPart& part = Part();
  std::string_view found = key;
  bool inPack = false;
  if (const auto cached = part.cache.find(key); cached != part.cache.end()) {
    found = cached->second;
    inPack = true;
  } else {
    const std::string& language = Language();
    if (const std::string* translation = Lookup(language, key)) {
      found = part.cache.emplace(std::string(key), *translation).first->second;
      inPack = true;
    } else {
      Log::Warning("Translation for " + std::string(key) + " on " + language + " not found");
    }
  }
  // Most texts hold no brace: no argument place to fill or miss, no key to template.
  if (found.find_first_of("{}") == std::string_view::npos) {
    lasting = inPack;
    return std::string(found);
  }
  std::string text(found);
  if (const std::optional<size_t> wanted = UnfilledArgument(text, args.size())) {
    // The templating would leave an empty hole there ("Record: "): the caller forgot the argument.
    if (part.shortOfArguments.emplace(key).second) {
      Log::Error("Translation for " + std::string(key) + " needs argument {" + std::to_string(*wanted) + "}; " +
                 std::to_string(args.size()) + " given");
    }
  }
  if (!args.empty()) text = FillArguments(text, args);
  if (!part.replaceKeys || text.find_first_of("{}") == std::string::npos) {
    const bool textsOnly =
        std::all_of(args.begin(), args.end(), [](const auto& arg) { return std::holds_alternative<std::string>(arg); });
    lasting = inPack && textsOnly && text.find_first_of("{}") == std::string::npos;
    return text;
  }
  return part.replaceKeys(text);
}

void LocalizationManager::SetLanguage(const std::string& l, std::function<void()> callback) {
  ForgetTranslations();
  _Language() = l;
  Services::Prefs().SetString(langKey, l);
  CheckCall()(l, [l, callback = std::move(callback)](const std::string& answer) {
    const auto finish = [callback] {
      LanguageChange().Raise();
      if (callback) callback();
    };
    const std::optional<std::int64_t> server = ReadServerTime(answer);
    if (!server) {
      Log::Error("The localization date of " + l + " could not be read; the packs at hand are kept");
      finish();
      return;
    }
    Log::Info("Localization pack " + l + " changed on the server at " + FormatDateTime(*server));
    // The stored form keeps whole seconds, so the server time is compared at that precision too, or a
    // fraction of a second would pull the same pack at every switch.
    const std::int64_t serverTime = *server - *server % DateTimeTicks::kTicksPerSecond;
    const std::string updateKey = langUpdateKey + l;
    std::int64_t stored = DateTimeTicks::kMinValue;
    // The stored time speaks for the file it came with: a pack deleted or damaged since is pulled again.
    if (Services::Prefs().HasKey(updateKey) && UsablePackTime(l) != DateTimeTicks::kMinValue) {
      stored = ParseDateTime(Services::Prefs().GetString(updateKey)).value_or(DateTimeTicks::kMinValue);
    }
    if (serverTime - stored <= 0) {
      finish();
      return;
    }
    PullCall()(l, [l, serverTime, updateKey, finish](const std::string& pack) {
      // The time is stored only with the pack it belongs to, so a broken pull is tried again.
      if (SaveLocalization(l, pack)) Services::Prefs().SetString(updateKey, FormatDateTime(serverTime));
      finish();
    });
  });
}

bool LocalizationManager::SaveLocalization(const std::string& lang, std::string_view localization) {
  if (!IsValidCode(lang)) {
    Log::Error("Refused to save a localization pack under the code \"" + lang + "\"");
    return false;
  }
  Dictionary entries;
  size_t skipped = 0;
  if (!ParsePack(localization, entries, skipped)) {
    Log::Error("The localization pack " + lang + " from the server is not a JSON object; the old pack is kept");
    return false;
  }
  // A copy of the server's pack: a lost or torn one reads as damaged and is pulled again, so no sync.
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(localization.data()), localization.size());
  if (!Services::Files().WriteFetchedBytes(PackPath(lang), bytes)) return false;
  WarnOfSkipped(PackPath(lang), skipped);
  FollowServices();
  // The pack just read is what the file now holds: kept, so the next lookup does not read it again.
  DownloadedPack& kept = Packs().downloaded[lang];
  kept.loaded = true;
  kept.damaged = false;
  kept.writeTime = Services::Files().GetLastWriteTimeUtc(PackPath(lang));
  kept.entries = std::move(entries);
  if (!kept.writeTime) Packs().downloaded.erase(lang);
  return true;
}

std::string LocalizationManager::PackPath(std::string_view lang) {
  return Services::Paths().persistentDataPath() + "/" + std::string(lang) + ".json";
}

void LocalizationManager::CheckPack() {
  const std::string lang = Language();
  CheckCall()(lang, [lang](const std::string& answer) {
    const std::optional<std::int64_t> server = ReadServerTime(answer);
    if (!server) {
      // The loading must not wait for ever on an answer it cannot read: the pack at hand serves.
      Log::Error("The localization date of " + lang + " could not be read; the pack at hand is kept");
      LoadManager::ReportProgress(0.05f, "Localization pack is kept", true, {"Localization"});
      return;
    }
    Log::Info("Localization pack " + lang + " changed on the server at " + FormatDateTime(*server));
    const std::int64_t local = UsablePackTime(lang);
    if (*server - local <= 0) {
      LoadManager::ReportProgress(0.05f, "Localization pack is up to date", true, {"Localization"});
      return;
    }
    const std::int64_t serverTime = *server - *server % DateTimeTicks::kTicksPerSecond;
    PullCall()(lang, [lang, serverTime](const std::string& pack) {
      if (SaveLocalization(lang, pack)) {
        Services::Prefs().SetString(langUpdateKey + lang, FormatDateTime(serverTime));
        LoadManager::ReportProgress(0.05f, "Localization pack is refreshed", true, {"Localization"});
      } else {
        LoadManager::ReportProgress(0.05f, "Localization pack is kept", true, {"Localization"});
      }
    });
  });
}

std::optional<std::int64_t> LocalizationManager::ReadServerTime(std::string_view answer) {
  const nlohmann::json json = OutsideJson::Parse(answer);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  const auto message = json.find("message");
  if (message == json.end() || !message->is_string()) return std::nullopt;
  return ParseDateTime(message->get_ref<const std::string&>());
}

std::optional<std::int64_t> LocalizationManager::ParseDateTime(std::string_view input) {
  const std::string_view text = Trim(input);
  size_t at = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadDigits(text, at, 4, year) || !Expect(text, at, '-') || !ReadDigits(text, at, 2, month) ||
      !Expect(text, at, '-') || !ReadDigits(text, at, 2, day)) {
    return std::nullopt;
  }
  std::int64_t fraction = 0;  // in ticks
  std::int64_t offsetMinutes = 0;
  if (at < text.size()) {
    if (text[at] != 'T' && text[at] != 't' && text[at] != ' ') return std::nullopt;
    ++at;
    if (!ReadDigits(text, at, 2, hour) || !Expect(text, at, ':') || !ReadDigits(text, at, 2, minute)) {
      return std::nullopt;
    }
    if (at < text.size() && text[at] == ':') {
      ++at;
      if (!ReadDigits(text, at, 2, second)) return std::nullopt;
      if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
        ++at;
        std::int64_t scale = DateTimeTicks::kTicksPerSecond / 10;
        size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
          fraction += (text[at] - '0') * scale;
          scale /= 10;
          ++at;
          ++digits;
        }
        if (digits == 0) return std::nullopt;
      }
    }
    if (at < text.size()) {
      const char zone = text[at];
      if (zone == 'Z' || zone == 'z') {
        ++at;
      } else if (zone == '+' || zone == '-') {
        ++at;
        int zoneHours = 0, zoneMinutes = 0;
        if (!ReadDigits(text, at, 2, zoneHours)) return std::nullopt;
        if (at < text.size() && text[at] == ':') ++at;
        if (at < text.size() && !ReadDigits(text, at, 2, zoneMinutes)) return std::nullopt;
        if (zoneHours > 14 || zoneMinutes > 59) return std::nullopt;
        offsetMinutes = (zoneHours * 60 + zoneMinutes) * (zone == '-' ? -1 : 1);
      }
      if (at != text.size()) return std::nullopt;
    }
  }
  static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > kDays[static_cast<size_t>(month - 1)]) {
    return std::nullopt;
  }
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const std::int64_t seconds = days * 86'400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
  const std::int64_t ticks = DateTimeTicks::kUnixEpoch + seconds * DateTimeTicks::kTicksPerSecond + fraction;
  if (ticks < DateTimeTicks::kMinValue || ticks > DateTimeTicks::kMaxValue) return std::nullopt;
  return ticks;
}

std::string LocalizationManager::FormatDateTime(std::int64_t ticks) {
  const std::int64_t sinceEpoch = ticks - DateTimeTicks::kUnixEpoch;
  std::int64_t seconds = sinceEpoch / DateTimeTicks::kTicksPerSecond;
  if (sinceEpoch % DateTimeTicks::kTicksPerSecond < 0) --seconds;
  std::int64_t days = seconds / 86'400;
  std::int64_t rest = seconds % 86'400;
  if (rest < 0) {
    rest += 86'400;
    --days;
  }
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  std::array<char, 32> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%04lld-%02u-%02u %02lld:%02lld:%02lld", static_cast<long long>(year),
                month, day, static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                static_cast<long long>(rest % 60));
  return buffer.data();
}

std::string LocalizationManager::FillArguments(std::string_view text, const LocalizationArgs& args) {
  const bool comma = UsesDecimalComma(Services::App().CultureName());
  std::string out;
  out.reserve(text.size() + 16);
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    if (const auto place = ArgumentPlace(text, open); place && place->first < args.size()) {
      out.append(text.substr(at, open - at));
      out += FormatArg(args[place->first], comma);
      at = place->second + 1;
      continue;
    }
    out.append(text.substr(at, open + 1 - at));
    at = open + 1;
  }
  out.append(text.substr(at));
  return out;
}

void LocalizationManager::Start() { CheckPack(); }

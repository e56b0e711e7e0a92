/*
 * Answers the game's questions about its surroundings and carries out its requests to open
 * addresses, share and use the clipboard. The locale is settled once in the constructor, from the
 * first environment variable that is set, and is read without a lock afterwards. State that can
 * change later is guarded by one mutex. Front-end hooks are copied under that mutex and called
 * after it is released, and without a clipboard hook the text is kept in memory. Opening an
 * address starts a separate program, and a detached thread waits for its end.
 */
#include "platform/services/DesktopAppInfo.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/log/Log.h"

namespace {

struct LanguageCode {
  std::string_view code;
  SystemLanguage language;
};

// Several codes may lead to one language: the older "iw" and "in" stand beside "he" and "id", and
// "no", "nb" and "nn" are all Norwegian. Chinese is absent because ParseLocale chooses its script
// from the territory.
constexpr LanguageCode kLanguages[] = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},        {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian},    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},        {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},       {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},        {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},         {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},     {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian},    {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},       {"lt", SystemLanguage::Lithuanian},
    {"no", SystemLanguage::Norwegian},     {"nb", SystemLanguage::Norwegian},     {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},    {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},       {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian},     {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},          {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese},
};

bool AllOf(std::string_view text, int (*test)(int)) {
  for (const char c : text) {
    // The character tests are undefined for negative values, which a plain char can hold for
    // non-ASCII bytes; hence the cast.
    if (!test(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::optional<std::string> ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing gives an empty string, not nullopt; the constructor skips both.
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

// "ru_RU.UTF-8" is cut at the dot to "ru_RU", split into "ru" and "RU", and gives Russian with the
// culture "ru-RU". "C" fails on its length and "POSIX" on its length and capitals, so both give
// the empty Locale.
DesktopAppInfo::Locale DesktopAppInfo::ParseLocale(std::string_view name) {
  // language[_territory][.codeset][@modifier]
  name = name.substr(0, std::min(name.find('.'), name.find('@')));
  const size_t underscore = name.find('_');
  const std::string_view language = name.substr(0, underscore);
  const std::string_view territory = underscore == std::string_view::npos ? "" : name.substr(underscore + 1);
  const bool languageOk = (language.size() == 2 || language.size() == 3) && AllOf(language, islower);
  // Two capitals or three digits are accepted, so "es_419" gives the culture "es-419". A malformed
  // territory rejects the whole name, not just that part.
  const bool territoryOk = territory.empty() || ((territory.size() == 2 && AllOf(territory, isupper)) ||
                                                 (territory.size() == 3 && AllOf(territory, isdigit)));
  if (!languageOk || !territoryOk) return {};
  Locale locale;
  locale.culture = territory.empty() ? std::string(language) : fmt::format("{}-{}", language, territory);
  if (language == "zh") {
    // "zh_TW" gives Traditional; "zh_CN" and a bare "zh" give Simplified.
    const bool traditional = territory == "TW" || territory == "HK" || territory == "MO";
    locale.language = traditional ? SystemLanguage::ChineseTraditional : SystemLanguage::ChineseSimplified;
    return locale;
  }
  // A well-formed code that is not in the table keeps its culture while the language stays
  // Unknown: "cy_GB" gives "cy-GB".
  for (const auto& entry : kLanguages) {
    if (entry.code == language) locale.language = entry.language;
  }
  return locale;
}

DesktopAppInfo::DesktopAppInfo() : DesktopAppInfo(Options{}) {}

DesktopAppInfo::DesktopAppInfo(Options options) : options_(std::move(options)) {
  // Must come before the loop below, which calls the function without checking it.
  if (!options_.environment) options_.environment = ProcessEnvironment;
  // The same order the C library uses for the language of messages.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // The first variable with text decides, even if it cannot be parsed: LC_ALL=C leaves the
    // language Unknown although LANG may name Russian.
    if (auto value = options_.environment(variable); value && !value->empty()) {
      locale_ = ParseLocale(*value);
      break;
    }
  }
}

std::string DesktopAppInfo::Version() const { return MORVANE_VERSION; }

bool DesktopAppInfo::IsDebugBuild() const {
#ifdef MORVANE_DEBUG_BUILD
  return true;
#else
  return false;
#endif
}

NetworkReachability DesktopAppInfo::InternetReachability() const {
  std::lock_guard lock(mutex_);
  return reachability_;
}

void DesktopAppInfo::SetInternetReachability(NetworkReachability reachability) {
  std::lock_guard lock(mutex_);
  reachability_ = reachability;
}

// True means that the address was accepted and, if a command is set, that its program was started;
// how that program ends is not reported.
bool DesktopAppInfo::OpenURL(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    Log::Warning(fmt::format("Refused to open the address {}", url));
    return false;
  }
  const std::string address(url);
  {
    std::lock_guard lock(mutex_);
    // Recorded before the launch, so an address stays in OpenedUrls even when its program cannot
    // be started.
    openedUrls_.push_back(address);
  }
  if (options_.openCommand.empty()) {
    Log::Info(fmt::format("Open address: {}", address));
    return true;
  }
  // An argument list straight to the program: nothing in the address is ever read by a shell.
  std::string command = options_.openCommand;
  // The argument list needs writable char pointers, so it points into local strings that live
  // until the spawn call returns.
  std::string argument = address;
  char* argv[] = {command.data(), argument.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads from /dev/null, so it cannot take input from the terminal the game runs in.
  // Its output streams are inherited.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  // The command is looked up in PATH. The error number is the return value and not errno, which is
  // why `rc` goes to strerror below.
  const int rc = posix_spawnp(&pid, command.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Log::Error(fmt::format("Could not open the address {} with {}: {}", address, command, std::strerror(rc)));
    return false;
  }
  // Reap the opener when it ends, without making the caller wait for it.
  std::thread([pid] {
    int status = 0;
    // A wait broken off by a signal is repeated; without a completed wait the ended child would
    // remain as a zombie. The thread holds only the pid, so it may outlive this object.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

// The hook is copied under the lock, so replacing it from another thread cannot destroy the
// function while it runs.
std::string DesktopAppInfo::GetClipboard() const {
  std::unique_lock lock(mutex_);
  // The hook runs outside the lock, so it may call back into this object.
  if (auto get = clipboardHook_.get) {
    lock.unlock();
    return get();
  }
  return clipboard_;
}

void DesktopAppInfo::SetClipboard(std::string_view text) {
  std::unique_lock lock(mutex_);
  // With a hook installed the text goes only to the hook, and the copy kept in memory stays as it
  // was.
  if (auto set = clipboardHook_.set) {
    lock.unlock();
    set(text);
    return;
  }
  clipboard_ = std::string(text);
}

void DesktopAppInfo::SetClipboardHook(ClipboardHook hook) {
  std::lock_guard lock(mutex_);
  clipboardHook_ = std::move(hook);
}

void DesktopAppInfo::Share(std::string_view text, std::string_view imagePath) {
  Log::Info(fmt::format("Share: {} (picture {})", text, imagePath));
  std::unique_lock lock(mutex_);
  // Stored before the hook runs, so LastShare called from inside the hook already returns this
  // share. A newer share replaces it.
  lastShare_ = ShareRequest{std::string(text), std::string(imagePath)};
  if (ShareHook hook = shareHook_) {
    lock.unlock();
    hook(text, imagePath);
  }
}

void DesktopAppInfo::SetShareHook(ShareHook hook) {
  std::lock_guard lock(mutex_);
  shareHook_ = std::move(hook);
}

// Returns a copy taken under the lock, so the caller can walk through it while other threads open
// addresses.
std::vector<std::string> DesktopAppInfo::OpenedUrls() const {
  std::lock_guard lock(mutex_);
  return openedUrls_;
}

std::optional<DesktopAppInfo::ShareRequest> DesktopAppInfo::LastShare() const {
  std::lock_guard lock(mutex_);
  return lastShare_;
}

// The qualified name calls the base class version directly; an unqualified call would come back to
// this override without end.
std::int64_t DesktopAppInfo::LocalNow() const { return options_.localNow ? options_.localNow() : IAppInfo::LocalNow(); }

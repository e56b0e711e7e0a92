/*
 * Checks the services that tell the game about its platform, language and network and that open
 * addresses, share and use the clipboard. The desktop service gets its environment, opener command
 * and clipboard from outside, so the tests supply their own and do not depend on the machine's
 * locale or browser. The fake records requests instead of carrying them out, and refuses an
 * unsuitable address as the desktop service does.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "platform/log/Log.h"
#include "platform/services/DesktopAppInfo.h"
#include "platform/services/FakeAppInfo.h"
#include "tests/platform/ServicesTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The returned function owns its copy of the map, so it stays usable after this call. A missing
// name gives no value, while a name set to an empty text gives that text, a difference the locale
// order test relies on.
DesktopAppInfo::Environment Env(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> std::optional<std::string> {
    const auto it = values.find(name);
    return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
}

// With the default empty command no program is started when an address is opened.
DesktopAppInfo Desktop(std::string openCommand = "", std::map<std::string, std::string> env = {}) {
  DesktopAppInfo::Options options;
  options.openCommand = std::move(openCommand);
  options.environment = Env(std::move(env));
  return DesktopAppInfo(std::move(options));
}

TEST(DesktopAppInfo, LocaleNamesGiveLanguageAndCulture) {
  struct Case {
    const char* locale;
    SystemLanguage language;
    const char* culture;
  };
  // Whatever follows a dot or an at sign is cut off and the underscore becomes a hyphen, so
  // de_DE@euro gives de-DE. For Chinese the region decides between the two scripts. An unknown
  // language keeps its culture, but C, POSIX, an empty name and a malformed one give none.
  const Case cases[] = {
      {"ru_RU.UTF-8", SystemLanguage::Russian, "ru-RU"},
      {"uk_UA.UTF-8", SystemLanguage::Ukrainian, "uk-UA"},
      {"en_US.UTF-8", SystemLanguage::English, "en-US"},
      {"de_DE@euro", SystemLanguage::German, "de-DE"},
      {"pt_BR", SystemLanguage::Portuguese, "pt-BR"},
      {"nb_NO.UTF-8", SystemLanguage::Norwegian, "nb-NO"},
      {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional, "zh-TW"},
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified, "zh-CN"},
      {"es_419.UTF-8", SystemLanguage::Spanish, "es-419"},
      {"ru", SystemLanguage::Russian, "ru"},
      {"tlh_XX", SystemLanguage::Unknown, "tlh-XX"},
      {"C.UTF-8", SystemLanguage::Unknown, ""},
      {"POSIX", SystemLanguage::Unknown, ""},
      {"", SystemLanguage::Unknown, ""},
      {"ru_RU;rm -rf", SystemLanguage::Unknown, ""},
  };
  for (const auto& c : cases) {
    const auto locale = DesktopAppInfo::ParseLocale(c.locale);
    // Compares names, not enum values, so that a failure prints a readable language.
    EXPECT_EQ(SystemLanguageName(locale.language), SystemLanguageName(c.language)) << c.locale;
    EXPECT_EQ(locale.culture, c.culture) << c.locale;
  }
}

TEST(DesktopAppInfo, LocaleVariablesAreReadInTheLibraryOrder) {
  struct Case {
    std::map<std::string, std::string> env;
    SystemLanguage language;
  };
  // LC_ALL comes before LC_MESSAGES, and that before LANG. An empty variable counts as unset: in
  // the second case the empty LC_ALL is passed over and German is taken from LC_MESSAGES.
  const Case cases[] = {
      {{{"LC_ALL", "uk_UA.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "en_US.UTF-8"}}, SystemLanguage::Ukrainian},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "de_DE"}, {"LANG", "ru_RU.UTF-8"}}, SystemLanguage::German},
      {{{"LANG", "ru_RU.UTF-8"}}, SystemLanguage::Russian},
      {{}, SystemLanguage::Unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SystemLanguageName(Desktop("", c.env).GetSystemLanguage()), SystemLanguageName(c.language));
  }
}

TEST(DesktopAppInfo, BuildFactsComeFromTheBuild) {
  DesktopAppInfo::Options options;
  options.developmentEnvironment = true;
  DesktopAppInfo app(options);
  EXPECT_EQ(app.Version(), MORVANE_VERSION);
  EXPECT_EQ(app.Platform(), RuntimePlatform::Desktop);
  EXPECT_TRUE(app.IsDevelopmentEnvironment());
#ifdef MORVANE_DEBUG_BUILD
  EXPECT_TRUE(app.IsDebugBuild());
#else
  EXPECT_FALSE(app.IsDebugBuild());
#endif
  // Without the option the answer is false, so a development environment has to be asked for.
  EXPECT_FALSE(DesktopAppInfo().IsDevelopmentEnvironment());
  // The network counts as reachable until something sets another state.
  EXPECT_EQ(app.InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  app.SetInternetReachability(NetworkReachability::NotReachable);
  EXPECT_EQ(app.InternetReachability(), NetworkReachability::NotReachable);
}

TEST(AppInfo, OnlyPlainWebAddressesMayBeOpened) {
  // The scheme may be in capitals, and the host may carry a port or be an IPv6 address in
  // brackets.
  const char* allowed[] = {"https://play.google.com/store/apps/details?id=com.Kelvragames.Morvane",
                           "http://localhost:5000/x", "HTTPS://EXAMPLE.COM", "https://[::1]:8080/"};
  // Refused are other schemes, addresses without a host, and spaces or control characters
  // anywhere. A text such as --help would reach the opener as an option, not as an address.
  const char* refused[] = {"file:///etc/passwd",
                           "javascript:alert(1)",
                           "https://",
                           "http:///path",
                           "ftp://host",
                           "--help",
                           "https://a b",
                           "https://a\n--x",
                           "mailto:a@b.c",
                           "https://\x7f",
                           ""};
  for (const char* url : allowed) EXPECT_TRUE(IAppInfo::IsOpenableUrl(url)) << url;
  for (const char* url : refused) EXPECT_FALSE(IAppInfo::IsOpenableUrl(url)) << url;
  // The address holds only plain letters after its scheme, so it is the length that gets it
  // refused.
  EXPECT_FALSE(IAppInfo::IsOpenableUrl("https://" + std::string(3000, 'a')));
}

TEST(DesktopAppInfo, OpenerGetsTheAddressAsOneArgumentWithoutAShell) {
  ScratchDir dir;
  const std::string opener = dir / "opener.sh";
  const std::string record = dir / "record";
  // The script records how many arguments it got and the first of them. It writes to a second file
  // and renames it, so that the record appears only once it is complete and the waiting loop
  // cannot read half of it.
  WriteWholeFile(opener, "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"" + record + ".part\" && mv \"" + record +
                             ".part\" \"" + record + "\"\n");
  fs::permissions(opener, fs::perms::owner_all);
  auto app = Desktop(opener);
  // A shell would run the command inside this address and create the pwned file. The ${IFS} takes
  // the place of a space, which would have the address refused before it reached the opener.
  const std::string url = "https://example.com/a?b=1&c=$(touch${IFS}" + dir.path() + "/pwned);d='`id`'|\"x\"";

  ASSERT_TRUE(app.OpenURL(url));
  // Wait for the opener to finish; it runs on its own.
  for (int i = 0; i < 1000 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The leading 1 is the argument count, and the rest has to equal the address character for
  // character.
  EXPECT_EQ(ReadWholeFile(record), "1\n" + url);
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_EQ(app.OpenedUrls(), std::vector<std::string>{url});
}

TEST(DesktopAppInfo, RefusedOrFailedOpensAreLogged) {
  ScopedLogCapture log;
  // No program exists at this path, so an accepted address fails at the launch. That is logged as
  // an error and returns false, while a refused address is a warning and is not recorded as
  // opened.
  auto app = Desktop("/nonexistent/xdg-open");
  EXPECT_FALSE(app.OpenURL("file:///etc/passwd"));
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "Refused to open the address file:///etc/passwd"));
  EXPECT_TRUE(app.OpenedUrls().empty());

  EXPECT_FALSE(app.OpenURL("https://example.com"));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "Could not open the address https://example.com"));

  // Without an opener command the address is still accepted and recorded, and the call succeeds.
  auto headless = Desktop("");
  EXPECT_TRUE(headless.OpenURL("https://example.com/rate"));
  EXPECT_EQ(headless.OpenedUrls(), std::vector<std::string>{"https://example.com/rate"});
}

TEST(DesktopAppInfo, ClipboardAndShare) {
  auto app = Desktop();
  app.SetClipboard("Version 1.0.0\nID: 42");
  EXPECT_EQ(app.GetClipboard(), "Version 1.0.0\nID: 42");

  std::string system;
  // The getter returns a fixed text that differs from what is set below, which shows that reading
  // goes through the hook and not to a text the service kept.
  app.SetClipboardHook({[&] { return "from the system"; }, [&](std::string_view text) { system = text; }});
  app.SetClipboard("to the system");
  EXPECT_EQ(system, "to the system");
  EXPECT_EQ(app.GetClipboard(), "from the system");

  ScopedLogCapture log;
  app.Share("Letter from prison", "/memory/cache/letter.png");
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Share: Letter from prison"));
  // The last share is kept besides being logged, as the log check covers only its text.
  ASSERT_TRUE(app.LastShare().has_value());
  EXPECT_EQ(app.LastShare()->imagePath, "/memory/cache/letter.png");
}

TEST(FakeAppInfo, RecordsWhatTheGameAsked) {
  FakeAppInfo app;
  app.language = SystemLanguage::Ukrainian;
  app.platform = RuntimePlatform::WebGL;
  // The calls go through the interface, as game code makes them, and the results are read from the
  // fake's own fields.
  IAppInfo& info = app;
  EXPECT_EQ(info.GetSystemLanguage(), SystemLanguage::Ukrainian);
  EXPECT_EQ(info.Platform(), RuntimePlatform::WebGL);

  EXPECT_TRUE(info.OpenURL("https://store.example/store/apps/details?id=com.Kelvragames.Morvane"));
  // The refused address returns false and stays out of the recorded list, which holds only the
  // first one.
  EXPECT_FALSE(info.OpenURL("intent://x"));
  EXPECT_EQ(app.openedUrls,
            std::vector<std::string>{"https://store.example/store/apps/details?id=com.Kelvragames.Morvane"});
  info.Share("text", "/tmp/letter.png");
  ASSERT_EQ(app.shares.size(), 1u);
  EXPECT_EQ(app.shares[0].text, "text");
}

}  // namespace

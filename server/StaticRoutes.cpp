/*
 * Registers read-only GET routes that answer from files, the clock or the server's options. The
 * two file routes first match the requested name against a pattern, then hand it to SendFile,
 * which checks the resolved path again before reading. The other routes build small JSON texts
 * directly, and LondonTime works out the summer time offset by itself, without a time zone
 * database.
 */
#include "server/StaticRoutes.h"

#include <fmt/format.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "server/HttpReply.h"
#include "server/ServerContext.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Sends a file that must lie inside root; anything else is a 404.
void SendFile(httplib::Response& response, const fs::path& root, const std::string& name, const char* type) {
  std::error_code error;
  // Both paths are resolved, symbolic links included, so the comparison below sees where the file
  // really lies.
  const fs::path base = fs::weakly_canonical(root, error);
  const fs::path file = fs::weakly_canonical(root / name, error);
  const auto relative = file.lexically_relative(base);
  // The first path component is compared, not the leading characters, so a file named "..a" is not
  // mistaken for a step upwards. The root itself gives "." and fails as a directory.
  if (error || relative.empty() || *relative.begin() == ".." || !fs::is_regular_file(file, error)) {
    return HttpReply::Error(response, 404, "no such file");
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  // A failed open sets the fail bit without end of file and is answered 500. An empty file leaves
  // the stream good and gives an empty body.
  if (!in.good() && !in.eof()) return HttpReply::Error(response, 500, "the file cannot be read");
  response.status = 200;
  response.set_content(buffer.str(), type);
}

sys_seconds LastSundayAtOne(int y, unsigned m) {
  // For 2024 and month 3 this is 31 March, 01:00 UTC; for month 10 it is 27 October.
  const year_month_weekday_last last = std::chrono::year{y} / std::chrono::month{m} / Sunday[std::chrono::last];
  return sys_days{last} + hours{1};
}

}  // namespace

namespace StaticRoutes {

std::string LondonTime(std::int64_t unixMicros) {
  const sys_time<microseconds> now{microseconds{unixMicros}};
  // The year is taken in UTC, which is enough because both changes fall far from the new year.
  const int thisYear = static_cast<int>(year_month_day{floor<days>(now)}.year());
  // The start is included and the end is not. On 31 March 2024 at 01:00 UTC the answer reads 02:00
  // with +01:00; on 27 October at 01:00 UTC it reads 01:00 with +00:00.
  const bool summer = now >= LastSundayAtOne(thisYear, 3) && now < LastSundayAtOne(thisYear, 10);
  // Shifted only to print the local date and clock; unixtime below still comes from the unshifted
  // value.
  const auto local = now + hours{summer ? 1 : 0};
  const auto day = floor<days>(local);
  const year_month_day date{day};
  const hh_mm_ss time{local - day};
  const char* offset = summer ? "+01:00" : "+00:00";
  // Doubled braces print as single ones. The fraction is padded to six digits, so 5000
  // microseconds appear as .005000.
  return fmt::format(
      R"({{"abbreviation":"{}","datetime":"{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}{}","dst":{},"timezone":"Europe/London","unixtime":{},"utc_offset":"{}"}})",
      summer ? "BST" : "GMT", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
      static_cast<unsigned>(date.day()), time.hours().count(), time.minutes().count(), time.seconds().count(),
      time.subseconds().count(), offset, summer ? "true" : "false", unixMicros / 1'000'000, offset);
}

// The handlers keep a reference to the context, so it must outlive the server's last request.
void Register(httplib::Server& server, const ServerContext& context) {
  server.Get(R"(/uploads/i18n/([^/]*))", [&context](const httplib::Request& request, httplib::Response& response) {
    static const std::regex name(R"(([a-z]{2})\.json)");
    std::smatch match;
    // A named copy is needed because the match points into this text and is read after the test.
    const std::string file = request.matches[1];
    // A well-formed name is not enough: "en.json" is served only if "en" is among the loaded
    // packs.
    if (!std::regex_match(file, match, name) || !context.content.packs.contains(match[1].str())) {
      return HttpReply::Error(response, 404, "no such pack");
    }
    SendFile(response, fs::path(context.storyDir) / "i18n", file, "application/json; charset=utf-8");
  });

  server.Get(R"(/uploads/game-images/(.*))", [&context](const httplib::Request& request, httplib::Response& response) {
    // Comes before the name is looked at, so a request that fails the check is not told whether
    // its name was acceptable.
    if (!context.auth.Check(request, response)) return;
    // Built once, at the first request, and reused. The route's own pattern also lets slashes
    // through; this one refuses them, so a nested path ends as a 404.
    static const std::regex name(R"([A-Za-z0-9_-]{1,128}\.png)");
    const std::string file = request.matches[1];
    if (!std::regex_match(file, name)) return HttpReply::Error(response, 404, "no such picture");
    SendFile(response, context.imagesDir, file, "image/png");
  });

  server.Get("/api/timezone/Europe/London", [](const httplib::Request&, httplib::Response& response) {
    const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    HttpReply::Json(response, LondonTime(now));
  });

  // The two remote values, set by the server's settings.
  server.Get("/remote-config", [&context](const httplib::Request&, httplib::Response& response) {
    HttpReply::Json(response, fmt::format(R"({{"critical_version":{},"custom_state":{}}})",
                                          context.options.criticalVersion, context.options.customState));
  });
  server.Get(R"(/remote-config/([^/]+))", [&context](const httplib::Request& request, httplib::Response& response) {
    const std::string key = request.matches[1];
    std::int64_t value = 0;
    if (key == "critical_version") {
      value = context.options.criticalVersion;
    } else if (key == "custom_state") {
      value = context.options.customState;
    } else {
      // An unknown key is refused rather than answered with the initial 0, which would look like a
      // real value.
      return HttpReply::Error(response, 404, "no such remote value");
    }
    HttpReply::Json(response, fmt::format(R"({{"key":{},"value":{}}})", HttpReply::Quote(key), value));
  });

  // For a load balancer: the process answers. The database is not asked: every server shares it, so
  // one that cannot reach it is no worse than the others, and its requests answer 503 themselves.
  server.Get("/health", [](const httplib::Request&, httplib::Response& response) {
    HttpReply::Json(response, R"({"status":"ok"})");
  });
}

}  // namespace StaticRoutes

/*
 * Takes batches of client events over HTTP into the storage and turns the stored ones into a
 * plain-text report. A posted batch passes the authorization check, the shape check and the limit
 * on its event count before any event is read. Each event is then validated by itself, and the
 * readable ones go to the storage in one call. The report works from the store's tallies alone and
 * needs nothing of the HTTP side.
 */
#include "server/AnalyticsRoutes.h"

#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/json/OutsideJson.h"
#include "server/HttpReply.h"
#include "server/PlayerRows.h"
#include "server/ServerContext.h"

namespace AnalyticsRoutes {

namespace {

// The limit counts bytes, not characters. The type check has to come first, because get_ref throws
// on a value that is not a string.
bool ShortText(const nlohmann::json& value, std::size_t limit) {
  return value.is_string() && !value.get_ref<const std::string&>().empty() &&
         value.get_ref<const std::string&>().size() <= limit;
}

// A well-formed event of a batch, or none.
std::optional<AnalyticsRecord> ReadEvent(const nlohmann::json& e) {
  if (!e.is_object()) return std::nullopt;
  // A missing field reads as a shared null, which fails each type check below, so absent and
  // wrongly typed fields are turned down alike.
  const auto field = [&](const char* name) -> const nlohmann::json& {
    static const nlohmann::json missing;
    const auto it = e.find(name);
    return it == e.end() ? missing : *it;
  };
  if (!ShortText(field("service"), 32) || !ShortText(field("event"), kMaxNameLength) ||
      !ShortText(field("installation"), 64) || !field("params").is_object() || !field("time").is_number_integer()) {
    return std::nullopt;
  }
  // Bytes that are not valid UTF-8 become replacement characters here, where the default handler
  // would throw. The length limit applies to this compact text, not to the params as they were
  // posted.
  std::string params = field("params").dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (params.size() > kMaxParamsLength) return std::nullopt;
  return AnalyticsRecord{field("installation").get<std::string>(), field("service").get<std::string>(),
                         field("event").get<std::string>(), std::move(params), field("time").get<std::int64_t>()};
}

}  // namespace

// The handler keeps a reference to the context, so the context has to outlive the server.
void Register(httplib::Server& server, ServerContext& context) {
  server.Post(
      PATH, PlayerRows::Guarded([&context](const httplib::Request& request, httplib::Response& response) {
        if (!context.auth.Check(request, response)) return;
        const nlohmann::json body = OutsideJson::Parse(request.body);
        if (body.is_discarded() || !body.is_object() || !body.contains("events") || !body["events"].is_array()) {
          return HttpReply::Error(response, 400, "expected {\"events\": [...]}");
        }
        const auto& events = body["events"];
        // Checked before the reserve below, so that the limit also bounds the memory set aside.
        if (events.size() > kMaxBatchEvents) {
          return HttpReply::Error(response, 413, fmt::format("at most {} events in one batch", kMaxBatchEvents));
        }
        std::vector<AnalyticsRecord> records;
        records.reserve(events.size());
        for (const auto& e : events) {
          if (auto record = ReadEvent(e)) records.push_back(std::move(*record));
        }
        context.storage->AddAnalyticsEvents(records);
        // Events that cannot be read are left out; the rest of the batch is kept.
        HttpReply::Json(response, fmt::format(R"({{"accepted":{},"rejected":{}}})", records.size(),
                                              events.size() - records.size()));
      }));
}

std::string Report(AnalyticsStore& store, const std::string& service) {
  const std::vector<AnalyticsTally> tallies = store.TallyAnalyticsEvents(service);
  std::map<std::string, std::int64_t> perName;
  std::set<std::string> installations;
  for (const auto& t : tallies) {
    perName[t.event] += t.count;
    installations.insert(t.installation);
  }

  struct Step {
    const char* label;
    bool (*matches)(const std::string& event);
  };
  static const Step steps[] = {
      {"Loading_Finished", [](const std::string& e) { return e == "Loading_Finished"; }},
      {"Game_Opened", [](const std::string& e) { return e == "Game_Opened"; }},
      // The first answer of a game opens its consequences.
      {"first turn (Consequenses_Showed)", [](const std::string& e) { return e == "Consequenses_Showed"; }},
      {"Game_Middle", [](const std::string& e) { return e == "Game_Middle"; }},
      // "Game_End_Die" and "Game_End_Free", with or without the crime category in front.
      {"an ended sentence (Game_End_*)",
       [](const std::string& e) {
         for (const char* end : {"Game_End_Die", "Game_End_Free"}) {
           const std::string_view name(end);
           // For "X_Game_End_Die", 14 characters, the comparison with the 12 of "Game_End_Die"
           // starts at 2. The length test comes first because the unsigned subtraction would wrap
           // on a shorter name.
           if (e.size() >= name.size() && e.compare(e.size() - name.size(), name.size(), name) == 0) return true;
         }
         return false;
       }},
  };

  std::string out = fmt::format("Analytics events of the service \"{}\": {} installation{}\n\nevents per name:\n",
                                service, installations.size(), installations.size() == 1 ? "" : "s");
  std::vector<std::pair<std::string, std::int64_t>> names(perName.begin(), perName.end());
  // The map hands the names over in their sorted order, and the stable sort keeps that order among
  // equal counts.
  std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  for (const auto& [name, count] : names) out += fmt::format("  {:>8}  {}\n", count, name);

  out += "\nfunnel (installations that reached each step; events in brackets):\n";
  for (const Step& step : steps) {
    // Each step is counted by itself, without asking for the earlier ones. Two installations with
    // 3 and 2 matching events show as 2 reached and (5).
    std::set<std::string> reached;
    std::int64_t count = 0;
    for (const auto& t : tallies) {
      if (!step.matches(t.event)) continue;
      reached.insert(t.installation);
      count += t.count;
    }
    out += fmt::format("  {:<34} {:>6}  ({})\n", step.label, reached.size(), count);
  }
  return out;
}

}  // namespace AnalyticsRoutes

/*
 * Answers the game's requests for player states, for the lists of quests, locations and items, and
 * for the dates of the language packs. Each handler checks authorization before anything else and
 * stops there if it fails. A new player is built inside the storage's create call, because his
 * state needs the fresh id, and the row's key is then given along with the state. Purchases and
 * removals load the row, apply the rules to a copy and save it against the version they loaded,
 * starting again when the row has changed meanwhile.
 */
#include "server/ApiRoutes.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <httplib.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <limits>
#include <utility>

#include "server/HttpReply.h"
#include "server/PlayerRows.h"
#include "server/ServerContext.h"
#include "server/StoryRandom.h"
#include "story/records/Json.h"

namespace fs = std::filesystem;

namespace {

// With both limits the largest first index is about 2.1 million million, far inside 64 bits.
constexpr std::int64_t kMaxPageSize = 1000;
constexpr std::int64_t kMaxPageNumber = std::numeric_limits<std::int32_t>::max();

// The whole text has to be one decimal number: "", "12x", "+5" and a value beyond 64 bits all give
// nothing. "-3" does parse, so callers check the range themselves.
std::optional<std::int64_t> ParseNumber(std::string_view text) {
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// The writer appends to the text already in the body, so the order of these steps makes the
// wrapping object.
std::string StateAnswer(const State& state) {
  std::string body = R"({"data":)";
  WriteJson(state, body);
  body += "}";
  return body;
}

// A page of a list: ?pageNum=&size= (defaults 0 and 50); a number out of range is a 422. Both are
// bounded before they are multiplied, so the first index cannot overflow.
template <class T>
void AnswerPage(const httplib::Request& request, httplib::Response& response, const std::vector<T>& all) {
  // The defaults stand in only for an absent parameter. One that is present but unreadable gives
  // an empty optional and ends in the 422 below.
  const auto page = request.has_param("pageNum") ? ParseNumber(request.get_param_value("pageNum")) : 0;
  const auto size = request.has_param("size") ? ParseNumber(request.get_param_value("size")) : 50;
  if (!page || !size || *page < 0 || *page > kMaxPageNumber || *size < 1 || *size > kMaxPageSize) {
    return HttpReply::Error(response, 422,
                            fmt::format("pageNum must be 0 to {} and size 1 to {}", kMaxPageNumber, kMaxPageSize));
  }
  ListAnswer<T> answer;
  // Both levels are filled in before the range is looked at, so a page past the end still answers
  // with an empty list and not with an error.
  answer.data.emplace();
  answer.data->content.emplace();
  const std::uint64_t first = static_cast<std::uint64_t>(*page) * static_cast<std::uint64_t>(*size);
  if (first < all.size()) {
    const std::size_t begin = static_cast<std::size_t>(first);
    // With 120 entries, page 2 of size 50 starts at 100 and ends at min(120, 150) = 120, giving 20
    // entries. Page 3 would start at 150 and stays empty.
    const std::size_t end = std::min(all.size(), begin + static_cast<std::size_t>(*size));
    answer.data->content->assign(all.begin() + static_cast<std::ptrdiff_t>(begin),
                                 all.begin() + static_cast<std::ptrdiff_t>(end));
  }
  HttpReply::Json(response, WriteJson(answer));
}

// A player as read from the storage. The version belongs to the row at that moment and goes back
// with the save, which is how a change made in between is noticed.
struct LoadedPlayer {
  std::int64_t id = 0;
  std::int64_t version = 0;
  State state;
};

// Loads a stored player, answering 404 when there is none and 500 when his record is damaged.
std::optional<LoadedPlayer> LoadPlayer(ServerContext& context, const std::string& idText, httplib::Response& response) {
  // Text that is no player id skips the storage and gets the same 404 as an unknown id. On failure
  // the response is already filled in, so callers just return.
  const auto id = PlayerRows::ParseId(idText);
  const auto stored = id ? context.storage->Load(*id) : std::nullopt;
  if (!stored) {
    HttpReply::Error(response, 404, "no such player");
    return std::nullopt;
  }
  Result<State> state = ReadJson<State>(stored->state);
  if (!state) {
    HttpReply::Error(response, 500, "the stored player cannot be read");
    return std::nullopt;
  }
  return LoadedPlayer{*id, stored->version, std::move(state).Value()};
}

void WrongKey(httplib::Response& response) {
  HttpReply::Error(response, 403, "the player key is missing or not this player's");
}

// The file clock's epoch is up to the library, hence the conversion to system time, which is UTC
// as the Z says. Fractions of a second are cut off, so 12:00:59.9 becomes 12:00:59.
std::string IsoTime(fs::file_time_type time) {
  const auto system = std::chrono::file_clock::to_sys(time);
  return fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", std::chrono::floor<std::chrono::seconds>(system));
}

}  // namespace

namespace ApiRoutes {

// The handlers hold the context by reference, so it must live as long as the server does. In the
// patterns each group takes one path segment: the first is the player id or the language, the
// second the item id.
void Register(httplib::Server& server, ServerContext& context) {
  using PlayerRows::Guarded;
  server.Get("/players/createstate", Guarded([&context](const httplib::Request& request, httplib::Response& response) {
               if (!context.auth.Check(request, response)) return;
               const std::string category = request.get_param_value("crimeCategory");
               // Tested before the storage is touched, so an unknown category leaves no row
               // behind.
               if (!context.content.FindCategory(category)) {
                 return HttpReply::Error(response, 400, fmt::format("unknown crime category \"{}\"", category));
               }
               // Declared outside the callback, which fills it in and returns its JSON for the
               // row; the same state is then sent as the answer.
               State state;
               const auto created = context.storage->Create([&](std::int64_t fresh) {
                 context.rules.NewCharacter(category, std::to_string(fresh), 0, state);
                 return WriteJson(state);
               });
               PlayerRows::GiveKey(response, created.key);
               HttpReply::Json(response, StateAnswer(state));
             }));

  server.Get(R"(/players/([^/]+)/state)",
             Guarded([&context](const httplib::Request& request, httplib::Response& response) {
               if (!context.auth.Check(request, response)) return;
               if (auto player = LoadPlayer(context, request.matches[1], response)) {
                 HttpReply::Json(response, StateAnswer(player->state));
               }
             }));

  server.Post("/players/resetstate", Guarded([&context](const httplib::Request& request, httplib::Response& response) {
                if (!context.auth.Check(request, response)) return;
                const std::string category = request.get_param_value("crimeCategory");
                if (!context.content.FindCategory(category)) {
                  return HttpReply::Error(response, 400, fmt::format("unknown crime category \"{}\"", category));
                }
                const auto old = PlayerRows::ReadPosted(context.content.balance, request, response);
                if (!old) return;
                // A new life of a player whose key came along keeps his number; any other gets a fresh row and key,
                // so that nobody's row is written over by a state that merely names it.
                const std::uint64_t salt = StoryRandom::Hash(fmt::format(
                    "{}/{}/{}/{}/{}", old->step, old->termCounter, old->money, old->karma, old->status.value_or("")));
                State state;
                if (const auto knownId = PlayerRows::IdOf(*old)) {
                  context.rules.NewCharacter(category, *old->id, salt, state);
                  // The new life is not built from the stored row, so no version goes along here.
                  // Any result but Written falls through to the creation below, which builds the
                  // character again under the fresh id.
                  const auto write = context.storage->Save(*knownId, PlayerRows::KeyOf(request), WriteJson(state));
                  if (write == PlayerStore::Write::Written) return HttpReply::Json(response, StateAnswer(state));
                }
                const auto created = context.storage->Create([&](std::int64_t fresh) {
                  context.rules.NewCharacter(category, std::to_string(fresh), salt, state);
                  return WriteJson(state);
                });
                PlayerRows::GiveKey(response, created.key);
                HttpReply::Json(response, StateAnswer(state));
              }));

  server.Get("/quests", [&context](const httplib::Request& request, httplib::Response& response) {
    if (!context.auth.Check(request, response)) return;
    std::vector<Quest> quests;
    // Only the quest part of each definition is copied out and sent.
    for (const auto& def : context.content.quests) quests.push_back(def.quest);
    AnswerPage(request, response, quests);
  });

  server.Get("/locations", [&context](const httplib::Request& request, httplib::Response& response) {
    if (!context.auth.Check(request, response)) return;
    AnswerPage(request, response, context.content.locations);
  });

  // Unlike the two lists above, the items come all at once, without paging.
  server.Get("/items/all", [&context](const httplib::Request& request, httplib::Response& response) {
    if (!context.auth.Check(request, response)) return;
    ItemsMessage message;
    message.data.emplace();
    for (const auto& def : context.content.items) message.data->push_back(def.item);
    HttpReply::Json(response, WriteJson(message));
  });

  // A purchase or removal reads the row, changes it and writes it back only while the row is still as
  // read; a story answer stored in between makes it start again from the newer state.
  const auto itemRoute = [&context](bool buy) {
    // One handler serves both routes. The flag is captured by value because the parameter is gone
    // by the time a request arrives.
    return Guarded([&context, buy](const httplib::Request& request, httplib::Response& response) {
      if (!context.auth.Check(request, response)) return;
      const auto itemId = ParseNumber(request.matches[2].str());
      // The range is tested before the cast to int; otherwise an id such as 4294967297 could be
      // cut down to 1 and name another item.
      if (!itemId || !std::in_range<std::int32_t>(*itemId)) {
        return HttpReply::Error(response, 404, "the item id is not a number of an item");
      }
      const int item = static_cast<int>(*itemId);
      constexpr int kAttempts = 4;
      // Each attempt loads the player anew, since the copy from the last one already carries the
      // change and an outdated version.
      for (int attempt = 0; attempt < kAttempts; ++attempt) {
        auto player = LoadPlayer(context, request.matches[1], response);
        if (!player) return;
        // A refusal by the rules ends the request before the save, so the stored row stays as it
        // was.
        if (auto fault = buy ? context.rules.Buy(player->state, item) : context.rules.RemoveItem(player->state, item)) {
          return HttpReply::Error(response, fault->status, fault->message);
        }
        const auto write =
            context.storage->Save(player->id, PlayerRows::KeyOf(request), WriteJson(player->state), player->version);
        if (write == PlayerStore::Write::Written) return HttpReply::Json(response, StateAnswer(player->state));
        if (write == PlayerStore::Write::WrongKey) return WrongKey(response);
        // The row was there when loaded, but it can be gone by the time of the save. A result that
        // none of these three lines handles leads to the next attempt.
        if (write == PlayerStore::Write::NoPlayer) return HttpReply::Error(response, 404, "no such player");
      }
      HttpReply::Error(response, 503, "the player changed while this request was answered; try again");
    });
  };
  server.Get(R"(/players/([^/]+)/buy/([^/]+))", itemRoute(true));
  server.Get(R"(/players/([^/]+)/removeItem/([^/]+))", itemRoute(false));

  server.Get(R"(/locales/([^/]+)/updated)", [&context](const httplib::Request& request, httplib::Response& response) {
    if (!context.auth.Check(request, response)) return;
    const std::string lang = request.matches[1];
    // The language has to be among the loaded packs before it becomes part of a file name.
    if (!context.content.packs.contains(lang)) return HttpReply::Error(response, 404, "no pack for that language");
    std::error_code error;
    // The overload with an error code does not throw when the file cannot be examined, so the
    // failure can be answered with a 500 here.
    const auto time = fs::last_write_time(fs::path(context.storyDir) / "i18n" / (lang + ".json"), error);
    if (error) return HttpReply::Error(response, 500, "the pack's date cannot be read");
    HttpReply::Json(response, fmt::format(R"({{"message":"{}"}})", IsoTime(time)));
  });
}

}  // namespace ApiRoutes

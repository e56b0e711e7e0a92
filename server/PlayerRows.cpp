/*
 * Reads the player state, id and key out of a request, and turns storage trouble into an answer. A
 * posted body becomes a State either from the kept answers or by parsing and a bounds check.
 * StoreAnswer goes on to the store only when the state has a valid id and the request has a key.
 */
#include "server/PlayerRows.h"

#include <httplib.h>

#include <atomic>
#include <charconv>
#include <chrono>

#include "platform/log/Log.h"
#include "server/HttpReply.h"
#include "server/StateBounds.h"
#include "story/records/Json.h"
#include "story/records/WireHeaders.h"

namespace PlayerRows {

std::optional<State> ReadPosted(const Balance& balance, const httplib::Request& request, httplib::Response& response,
                                AnsweredStates* answered) {
  std::optional<State> state = answered ? answered->Take(request.body) : std::nullopt;
  // Take may come up empty, and then the body goes through the full parse and check: a kept state
  // is only a shortcut.
  if (!state) {
    Result<State> read = ReadJson<State>(request.body);
    if (!read) {
      HttpReply::Error(response, 400, "the posted state cannot be read: " + read.Error());
      return std::nullopt;
    }
    state.emplace(std::move(read).Value());
    if (auto beyond = StateBounds::Check(*state, balance)) {
      HttpReply::Error(response, 400, "the posted state is out of bounds: " + *beyond);
      return std::nullopt;
    }
  }
  return state;
}

std::optional<std::int64_t> ParseId(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12x" fails the end test; a number
  // past 64 bits sets the error, and "-5" parses but fails the sign test. Leading zeros pass:
  // "007" is 7.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

std::optional<std::int64_t> IdOf(const State& state) { return state.id ? ParseId(*state.id) : std::nullopt; }

std::string KeyOf(const httplib::Request& request) { return request.get_header_value(WireHeaders::kPlayerKey); }

// Headers never reach the server's log, so the key is not registered there as a secret: a list of
// every key issued would only grow.
void GiveKey(httplib::Response& response, const std::string& key) { response.set_header(WireHeaders::kPlayerKey, key); }

namespace {

template <class MakeJson>
void Store(PlayerStore& store, const httplib::Request& request, const State& state, const MakeJson& json) {
  const auto id = IdOf(state);
  const std::string key = KeyOf(request);
  if (id && !key.empty()) store.Save(*id, key, json());
}

}  // namespace

void StoreAnswer(PlayerStore& store, const httplib::Request& request, const State& state,
                 const std::string& stateJson) {
  // The spelled-out return type hands back a reference; a deduced one would copy the whole JSON
  // string.
  Store(store, request, state, [&]() -> const std::string& { return stateJson; });
}

void StoreAnswer(PlayerStore& store, const httplib::Request& request, const State& state) {
  Store(store, request, state, [&] { return WriteJson(state); });
}

void AnswerStorageFault(httplib::Response& response, const StorageError& error) {
  // While a database is away every request fails the same way: a line every few seconds tells it.
  static std::atomic<std::int64_t> lastLine{0};
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::int64_t last = lastLine.load();
  // Of several threads that read the same old time, one wins the exchange and logs. After a line
  // at second 100, a fault at 103 stays quiet and one at 105 is logged.
  if (now - last >= 5 && lastLine.compare_exchange_strong(last, now)) {
    Log::Warning(std::string("Player store: ") + error.what() + "; answering 503");
  }
  HttpReply::Error(response, 503, "the player store is unavailable; try again");
}

}  // namespace PlayerRows

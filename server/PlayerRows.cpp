#include "server/PlayerRows.h"

#include <httplib.h>

#include <charconv>

#include "server/HttpReply.h"
#include "server/StateBounds.h"
#include "story/records/Json.h"
#include "story/records/WireHeaders.h"

namespace PlayerRows {

std::optional<State> ReadPosted(const Balance& balance, const httplib::Request& request, httplib::Response& response) {
  Result<State> state = ReadJson<State>(request.body);
  if (!state) {
    HttpReply::Error(response, 400, "the posted state cannot be read: " + state.Error());
    return std::nullopt;
  }
  if (auto beyond = StateBounds::Check(*state, balance)) {
    HttpReply::Error(response, 400, "the posted state is out of bounds: " + *beyond);
    return std::nullopt;
  }
  return std::move(state).Value();
}

std::optional<std::int64_t> ParseId(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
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
bool Store(PlayerStore& store, const httplib::Request& request, const State& state, const MakeJson& json,
           httplib::Response& response) {
  const auto id = IdOf(state);
  const std::string key = KeyOf(request);
  if (!id || key.empty()) return true;
  if (store.Save(*id, key, json()) != PlayerStore::Write::Failed) return true;
  HttpReply::Error(response, 503, "the player store cannot be written");
  return false;
}

}  // namespace

bool StoreAnswer(PlayerStore& store, const httplib::Request& request, const State& state, const std::string& stateJson,
                 httplib::Response& response) {
  return Store(
      store, request, state, [&]() -> const std::string& { return stateJson; }, response);
}

bool StoreAnswer(PlayerStore& store, const httplib::Request& request, const State& state, httplib::Response& response) {
  return Store(
      store, request, state, [&] { return WriteJson(state); }, response);
}

}  // namespace PlayerRows

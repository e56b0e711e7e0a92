// How the route handlers reach a player's row: the row a posted state belongs to, the key that came
// with the request, and the store's answers turned into HTTP answers. A story answer is stored over
// the row only when the request carries the player's key; without it the story is answered all the
// same (it needs nothing but the posted state) and no row is touched. A store that cannot be reached
// (a database restarting) is a 503, which the client retries with the same request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/AnsweredStates.h"
#include "server/storage/PlayerStore.h"
#include "server/storage/StorageError.h"
#include "story/records/Records.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

struct Balance;

namespace PlayerRows {

// The posted state, or nothing with a 400 answered when it cannot be read or holds what no game
// reaches (StateBounds). A post of a state kept in `answered` is taken from there, as it was checked when kept.
std::optional<State> ReadPosted(const Balance& balance, const httplib::Request& request, httplib::Response& response,
                                AnsweredStates* answered = nullptr);

// A player number as the paths and states spell it: decimal digits, above 0, within 64 bits.
std::optional<std::int64_t> ParseId(std::string_view text);
std::optional<std::int64_t> IdOf(const State& state);

// The key that came with the request ("" when none).
std::string KeyOf(const httplib::Request& request);
// Hands the key of a freshly made row to the client.
void GiveKey(httplib::Response& response, const std::string& key);

// Writes an answered state over its player's row when the request holds his key. A store that cannot
// be written throws StorageError: the answer must not go out as if stored.
void StoreAnswer(PlayerStore& store, const httplib::Request& request, const State& state, const std::string& stateJson);
// The same, writing the state's JSON only when there is a row to store it in.
void StoreAnswer(PlayerStore& store, const httplib::Request& request, const State& state);

// Answers 503 for a store that could not do its work (and says so in the log, now and then).
void AnswerStorageFault(httplib::Response& response, const StorageError& error);

// A route handler whose store calls may fail.
template <class Handler>
auto Guarded(Handler handler) {
  return [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    try {
      handler(request, response);
    } catch (const StorageError& error) {
      AnswerStorageFault(response, error);
    }
  };
}

}  // namespace PlayerRows

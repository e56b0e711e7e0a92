// How the route handlers reach a player's row: the row a posted state belongs to, the key that came
// with the request, and the store's answers turned into HTTP answers. A story answer is stored over
// the row only when the request carries the player's key; without it the story is answered all the
// same (it needs nothing but the posted state) and no row is touched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/PlayerStore.h"
#include "story/records/Records.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

struct Balance;

namespace PlayerRows {

// The posted state, or nothing with a 400 answered when it cannot be read or holds what no game
// reaches (StateBounds).
std::optional<State> ReadPosted(const Balance& balance, const httplib::Request& request, httplib::Response& response);

// A player number as the paths and states spell it: decimal digits, above 0, within 64 bits.
std::optional<std::int64_t> ParseId(std::string_view text);
std::optional<std::int64_t> IdOf(const State& state);

// The key that came with the request ("" when none).
std::string KeyOf(const httplib::Request& request);
// Hands the key of a freshly made row to the client.
void GiveKey(httplib::Response& response, const std::string& key);

// Writes an answered state over its player's row when the request holds his key. False, with a 503
// answered, only when the store could not be written: the answer must not go out as if stored.
bool StoreAnswer(PlayerStore& store, const httplib::Request& request, const State& state, const std::string& stateJson,
                 httplib::Response& response);
// The same, writing the state's JSON only when there is a row to store it in.
bool StoreAnswer(PlayerStore& store, const httplib::Request& request, const State& state, httplib::Response& response);

}  // namespace PlayerRows

// The headers that travel beside the records, which the client and the game server must spell alike.
#pragma once

namespace WireHeaders {

// The player's key: the game server gives it in the answer that creates a player's row, and only a
// request that carries it back may write that row. The state in the body stays as it is.
inline constexpr const char* kPlayerKey = "X-Player-Key";

}  // namespace WireHeaders

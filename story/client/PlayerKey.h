// The key of the player's row on the game server. The server gives it once, in the answer that makes
// the row (a new player, or a reset the server could not match to a row of ours); the client sends it
// back with every request, and only requests that carry it have their story stored over that row.
// Kept in its own file of the persistent data folder, readable by its owner only, and never logged.
#pragma once

#include <memory>
#include <string>

#include "platform/http/Http.h"

class IFiles;

class PlayerKey {
 public:
  static constexpr const char* kFile = "game-server-key";

  // The key held, or empty before the server has given one.
  static std::string Current();
  // Keeps the key an answer gives; an answer without one changes nothing.
  static void TakeFrom(const HttpResponse& response);
  // The request headers with the key added, when there is one.
  static HttpHeaders With(HttpHeaders headers);

 private:
  // The key as the file holds it, read once per run and files service, then kept in step with the
  // writes made here.
  struct RunPart {
    std::weak_ptr<const IFiles> files;
    std::string path;
    std::string key;
  };
  static RunPart& Held();
};

// The game service of this machine: the reference server's game-service stand-in over HTTP, at the base
// address in the setting "server.game_service_url". The shape of its REST interface:
//   POST {base}/games/v1/signin                      {"deviceId": D}  -> {"playerId": P, "serverAuthCode": C
//                                                                          [, "playerToken": T]}
//   GET  {base}/games/v1/players/{P}/achievements                      -> {"achievements": [{"id", "completed",
//                                                                          "currentSteps", "totalSteps", "revealed"}]}
//   POST {base}/games/v1/players/{P}/achievements/{id}/increment {"steps": n}
//   POST {base}/games/v1/players/{P}/achievements/{id}/progress  {"percent": p}   (100 unlocks)
//   POST {base}/games/v1/players/{P}/achievements/{id}/unlock
//   POST {base}/games/v1/players/{P}/achievements/{id}/reveal
//   POST {base}/games/v1/players/{P}/leaderboards/{board}/scores {"score": n}
//   GET  {base}/games/v1/leaderboards/{board}/scores                   -> {"scores": [{"playerId", "score"}]}
// Any 2xx is success. A player token, when the sign-in gives one, goes with every later request as
// "Authorization: Bearer T" (a secret: registered with the log). D is this installation's own random id,
// kept in the file "game-service-device" of the persistent data directory. Path segments are
// percent-encoded. Completions arrive on the main thread, inside the HTTP client's pump.
#pragma once

#include <memory>
#include <string>

#include "platform/gameservice/IGameService.h"

class HttpGameService final : public IGameService {
 public:
  static constexpr const char* kDeviceFile = "game-service-device";

  // Empty `baseUrl`: the setting "server.game_service_url" at each request.
  explicit HttpGameService(std::string baseUrl = {});

  void Activate() override;
  bool IsAuthenticated() const override;
  void Authenticate(Result done) override;
  std::string GetServerAuthCode() const override;
  void LoadAchievements(std::function<void(std::optional<std::vector<GameAchievement>>)> done) override;
  void IncrementAchievement(const std::string& id, std::int32_t steps, Result done) override;
  void ReportProgress(const std::string& id, double progress, Result done) override;
  void RevealAchievement(const std::string& id) override;
  void ReportScore(std::int64_t score, const std::string& leaderboardId, Result done) override;
  void ShowAchievementsUI() override;
  void ShowLeaderboardUI(const std::string& leaderboardId) override;

  // The installation's device id, made and stored on first use.
  static std::string DeviceId();
  // A path segment with everything but letters, digits, "-", "_" and "." percent-encoded.
  static std::string EncodeSegment(const std::string& text);

 private:
  struct Session;
  std::string Base() const;
  void Post(const std::string& path, std::string body, Result done);

  std::string baseUrl_;
  bool activated_ = false;
  std::shared_ptr<Session> session_;
};

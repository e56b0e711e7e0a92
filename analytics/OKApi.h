// The requests the game makes of the social network's page: the invitation check, made as soon as the
// page reports a successful start.
#pragma once

class OKApi {
 public:
  // The text the page evaluates for the check.
  static constexpr const char* kCheckRequest = "FAPI.UI.showInvite(\"check\");";

  static void Check();
};

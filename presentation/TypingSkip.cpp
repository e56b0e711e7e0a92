/*
 * Counts requests to skip typing and raises a notification for each; a player's request is first
 * checked against a preference.
 */
#include "presentation/TypingSkip.h"

#include "platform/services/Services.h"

namespace {
long long gRequests = 0;
}

void TypingSkip::Request() {
  // Counted before the notification is raised, so a listener that reads requests() sees the new
  // count.
  ++gRequests;
  requested().Raise();
}

bool TypingSkip::AllowedByPlayer() { return Services::Prefs().GetInt(PREF_KEY, 1) != 0; }

bool TypingSkip::RequestByPlayer() {
  if (!AllowedByPlayer()) return false;
  Request();
  return true;
}

long long TypingSkip::requests() { return gRequests; }

Notification<>& TypingSkip::requested() {
  static Notification<> notification;
  return notification;
}

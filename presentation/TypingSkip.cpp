#include "presentation/TypingSkip.h"

namespace {
long long gRequests = 0;
}

void TypingSkip::Request() {
  ++gRequests;
  requested().Raise();
}

long long TypingSkip::requests() { return gRequests; }

Notification<>& TypingSkip::requested() {
  static Notification<> notification;
  return notification;
}

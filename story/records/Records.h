// The story records that the game server sends and the client sends back, and the envelopes of the
// server's answers. Plain data shared by the client and the reference server; JSON form in Json.h.
#pragma once

#include "story/records/Aftermath.h"
#include "story/records/Envelopes.h"
#include "story/records/Event.h"
#include "story/records/State.h"
#include "story/records/StateParts.h"

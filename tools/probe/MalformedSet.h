// Requests a game server must survive and answer clearly: JSON nested 100,000 deep on every route that
// reads JSON, numbers of any size, states no game reaches, bodies of the wrong kind or size, lengths
// that disagree (the stuff of request smuggling behind a balancer), heads that break every limit.
#pragma once

#include <string>

#include "tools/probe/Probe.h"

namespace Probe {

// Sends the whole set once and checks each answer; afterwards the server must still answer a plain
// request. With `report`, each unexpected answer is printed. False when anything was unexpected.
bool SendMalformedSet(const Target& target, const std::string& token, bool report);

// A state the server itself made for a fresh player (its JSON), or "{}".
std::string FreshState(const Target& target, const std::string& token);

}  // namespace Probe

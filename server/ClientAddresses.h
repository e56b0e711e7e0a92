// Where a game client finds every part of a reference server: the API and story servers, the pack
// store, the content server, world time, remote values, the game service and the cloud stand-ins.
// The in-process server of `morvane`, the tests and the benchmarks point the client with this one table.
#pragma once

#include <string>

class Settings;

// Writes the client's addresses into `settings`; with `keepExisting`, keys the settings already name
// (a deployment's settings file) stay as they are.
void PointClientAtServer(Settings& settings, const std::string& api, const std::string& story,
                         bool keepExisting = false);

// The saved game: the state, the event on screen, the letter pieces, the years served, the start
// values and the endless record, stored after every answer. (For now it keeps what it is told; the
// storage comes with the saving work.)
#pragma once

#include <cstdint>

#include "story/records/Records.h"

class SaveManager {
 public:
  static void SaveState(const State& state, bool force);
  static void ReportEvent(const Event& event);
  static void ReportStartValues(std::int32_t karma, std::int32_t money);
};

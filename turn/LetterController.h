// The letter that tells the character's story. (For now only the class-wide store of the two latest
// letter pieces; the letter screen comes with the letters work.)
#pragma once

#include <string>

#include "platform/engine/Run.h"
#include "save/SaveData.h"

class LetterController {
  // The run's latest pieces.
  struct Pieces {
    List<LetterData> lastEvents;
  };

 public:
  // Element 0 the latest piece, element 1 the one before; either may be absent. Part of the save.
  static List<LetterData>& lastEvents() { return Run::Current().Get<Pieces>().lastEvents; }

  // Stores `piece` as the latest piece and hands the pair to the save; `nameCode` is not used.
  static void AddLetterPiece(const std::string& nameCode, const std::string& piece);
};

// The letter that tells the character's story. (For now only the class-wide store of the two latest
// letter pieces; the letter screen comes with the letters work.)
#pragma once

#include <string>

#include "save/SaveData.h"

class LetterController {
 public:
  // Element 0 the latest piece, element 1 the one before; either may be absent. Part of the save.
  static inline List<LetterData> lastEvents{};

  // Stores `piece` as the latest piece and hands the pair to the save; `nameCode` is not used.
  static void AddLetterPiece(const std::string& nameCode, const std::string& piece);
};

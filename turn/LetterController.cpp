#include "turn/LetterController.h"

#include "save/SaveManager.h"

void LetterController::AddLetterPiece(const std::string& /*nameCode*/, const std::string& piece) {
  std::vector<LetterData> pieces(2);
  if (lastEvents && !lastEvents->empty()) pieces[1] = (*lastEvents)[0];
  pieces[0] = LetterData{piece};
  lastEvents = std::move(pieces);
  SaveManager::ReportLetter(lastEvents);
}

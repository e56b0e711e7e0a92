#include "turn/LetterController.h"

#include "save/SaveManager.h"

void LetterController::AddLetterPiece(const std::string& /*nameCode*/, const std::string& piece) {
  List<LetterData>& latest = lastEvents();
  std::vector<LetterData> pieces(2);
  if (latest && !latest->empty()) pieces[1] = (*latest)[0];
  pieces[0] = LetterData{piece};
  latest = std::move(pieces);
  SaveManager::ReportLetter(latest);
}

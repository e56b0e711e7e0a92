// The page that hosts the game: scripts go to the page's bridge, which evaluates them; its calls into
// the game arrive through morvane_page_message (by scene object name, as PageMessages delivers them).
#pragma once

#include "platform/page/IHostPage.h"

class WebHostPage final : public IHostPage {
 public:
  std::optional<std::string> Evaluate(std::string_view script) override;
};

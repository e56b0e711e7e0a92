// The web page that hosts the game, as the game reaches it: a script text handed to the page to evaluate.
// What the page answers comes back later through PageMessages, by the name of a scene object.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class IHostPage {
 public:
  virtual ~IHostPage() = default;
  // Has the page evaluate `script`. Returns why it could not (no page, the script threw at once);
  // none when the page took it.
  virtual std::optional<std::string> Evaluate(std::string_view script) = 0;
};

// Outside a page (the desktop, the terminal): nothing is evaluated, and the caller is told so.
class NoHostPage final : public IHostPage {
 public:
  std::optional<std::string> Evaluate(std::string_view script) override;
};

// The test double of the hosting page: records every script, and refuses the next ones when told to.
#pragma once

#include <string>
#include <vector>

#include "platform/page/IHostPage.h"

class FakeHostPage final : public IHostPage {
 public:
  std::optional<std::string> Evaluate(std::string_view script) override {
    scripts.emplace_back(script);
    if (!refusal.empty()) return refusal;
    return std::nullopt;
  }

  std::vector<std::string> scripts;
  std::string refusal;  // non-empty: every script fails with this text
};

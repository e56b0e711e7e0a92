// The game's test executables link every run's folders as the program does, so a test of one folder
// sees what the folders above it do on its notifications (the save after an answer, the templating of a
// localized text, the achievement check).
#include <gtest/gtest.h>

#include "platform/engine/Run.h"
#include "scenes/GameLinks.h"

namespace {

class LinkedGame : public ::testing::Environment {
 public:
  void SetUp() override { Run::SetLinker(LinkGame); }
};

const auto* const linkedGame = ::testing::AddGlobalTestEnvironment(new LinkedGame);

}  // namespace

#include <gtest/gtest.h>

#include "platform/anim/AnimatorStates.h"
#include "platform/ui/CanvasGroup.h"
#include "scenes/GameWidgets.h"
#include "tests/support/EngineFixture.h"

namespace {

class StateFadeTest : public EngineFixture {};

float Alpha(const GameObject* object) { return object->GetComponent<CanvasGroup>()->alpha; }

// A piece fades the group of its own object: a copy fades itself and not the piece it was copied from,
// and a group that takes the place of the one it had is the one it fades.
TEST_F(StateFadeTest, APieceFadesItsOwnGroupAfterBeingCopiedOrGivenAnotherGroup) {
  GameObject* piece = GameObject::Create("Piece");
  kit::FadeStates(piece, {0.3f, 0.3f, 0});
  RunFor(1);
  EXPECT_FLOAT_EQ(Alpha(piece), 1) << "came in";

  GameObject* copy = GameObject::Instantiate(*piece);
  RunFor(1);
  copy->GetComponent<Animator>()->Play(AnimatorState::DISABLE);
  RunFor(1);
  EXPECT_FLOAT_EQ(Alpha(copy), 0) << "the copy went out";
  EXPECT_FLOAT_EQ(Alpha(piece), 1) << "the piece it was copied from stays";

  engine.DestroyImmediate(piece->GetComponent<CanvasGroup>());
  piece->AddComponent<CanvasGroup>()->alpha = 0.5f;
  RunFor(0.1);
  EXPECT_FLOAT_EQ(Alpha(piece), 1) << "the new group is held shown";
  piece->GetComponent<Animator>()->Play(AnimatorState::DISABLE);
  RunFor(1);
  EXPECT_FLOAT_EQ(Alpha(piece), 0) << "and goes out with the piece";
}

}  // namespace

/*
 * Steps a turning light frame by frame and checks when it rests, which way it turns and where it
 * counts as arrived. Make builds the light, and a frame has to run before the angle is read,
 * because Z() goes through light->rt, which Make leaves unset. Several tests then write the angle,
 * target and onTarget directly to start a sweep from a known place. Setting onTarget to false is
 * what puts the light in motion.
 */
#include "presentation/JailLightRotationController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace {

// The signed turn from one angle to another, between -180 and 180.
float Turn(float from, float to) {
  // fmod keeps the sign of the difference, so d lies between -360 and 360 and one correction is
  // enough: 350 to 10 gives -340, then 20. A half turn comes out as 180, not -180.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

class Searchlight : public EngineFixture {
 protected:
  GameObject* object = nullptr;
  JailLightRotationController* light = nullptr;

  // One degree a frame at 60 frames a second.
  void Make(std::vector<float> targets, float waitingTime, float initialZ = 0) {
    object = GameObject::Create("Searchlight");
    // Set before the controller is added, because the start turns the light on from this angle: 10
    // with target 30 ends at 40.
    RectTransform::Ensure(object)->SetLocalEulerZ(initialZ);
    light = object->AddComponent<JailLightRotationController>();
    light->targets = std::move(targets);
    light->speed = 60;
    light->waitingTime = waitingTime;
  }
  float Z() const { return light->rt->localEulerZ(); }
};

TEST_F(Searchlight, StartsTurnedByOneOfItsTargetsAndResting) {
  Make({30, 120, 250}, 5, 10);
  Frames(1);
  ASSERT_TRUE(light->rt);
  EXPECT_EQ(light->rt.get(), object->GetComponent<RectTransform>());
  const float turned = Z() - 10;
  EXPECT_TRUE(turned == 30 || turned == 120 || turned == 250) << turned;
  EXPECT_TRUE(light->onTarget);
  // Stays inside the 5 s rest, so neither the flag nor the angle may change.
  RunFor(4.5);
  EXPECT_TRUE(light->onTarget);
  EXPECT_FLOAT_EQ(Z(), 10 + turned);
}

struct WayCase {
  float from;
  float target;
  float firstStep;  // degrees turned in the first frame
  // Two degrees short of the target in each row. From 5 to 359 the light passes 2, which is
  // exactly three away, and stops at 1, so a distance of three still moves on.
  float stopsAt;
};

TEST_F(Searchlight, TurnsTheShorterWayAndStopsWithinThreeDegrees) {
  const std::vector<WayCase> cases{
      {350, 10, +1, 8},                                              // forward through 360
      {10, 350, -1, 352},                                            // back through 0
      {100, 200, +1, 198}, {200, 100, -1, 102}, {300, 100, +1, 98},  // 200 degrees back is longer than 160 forward
      {5, 359, -1, 1},                                               // close enough across 0
  };
  // The very long rest keeps the light from choosing a target of its own between the cases.
  Make({0, 180}, 1000);
  Frames(1);
  for (const auto& c : cases) {
    light->rt->SetLocalEulerZ(c.from);
    light->target = c.target;
    light->onTarget = false;
    Frames(1);
    EXPECT_NEAR(Turn(c.from, Z()), c.firstStep, 1e-3f) << c.from << " -> " << c.target;
    int frames = 1;
    // The cap ends the loop if the light never arrives; the check after it then fails instead of
    // the test hanging.
    while (!light->onTarget && frames < 400) {
      Frames(1);
      ++frames;
    }
    EXPECT_TRUE(light->onTarget) << c.from << " -> " << c.target;
    EXPECT_NEAR(Z(), c.stopsAt, 1e-2f) << c.from << " -> " << c.target;
    // At a degree a frame the longest turn here, 160 degrees, takes about 158 frames. The same
    // turn the other way would take about 198, so 180 tells the two apart.
    EXPECT_LT(frames, 180) << c.from << " -> " << c.target;
  }
}

TEST_F(Searchlight, RestsThenSweepsBetweenDifferentTargets) {
  Make({10, 200}, 2);
  light->target = 10;  // the first new target is then always the other one
  Frames(1);
  RunFor(1.9);
  EXPECT_TRUE(light->onTarget);
  RunFor(0.2);
  EXPECT_EQ(light->target, 200);

  std::vector<float> visited;
  for (int i = 0; i < 60 * 20; ++i) {
    const bool was = light->onTarget;
    Frames(1);
    // Counts the change from moving to resting, so a rest of many frames is one arrival.
    if (!was && light->onTarget) visited.push_back(light->target);
  }
  // 190 degrees at 60 a second plus a 2 s rest for each leg: at least four arrivals in 20 s.
  ASSERT_GE(visited.size(), 4u);
  for (size_t i = 1; i < visited.size(); ++i) EXPECT_NE(visited[i], visited[i - 1]);
}

TEST_F(Searchlight, TheRunsSeedReplaysItsPath) {
  const auto path = [this](std::uint64_t seed) {
    // Written ::Run because testing::Test has a member of that name, which would be found first.
    // The named object lives until the lambda returns, so the whole path is made under its seed.
    const ::Run run(seed);
    Make({0, 60, 120, 180, 240, 300}, 0.2f);
    std::vector<float> angles;
    for (int i = 0; i < 12; ++i) {
      RunFor(0.5);
      angles.push_back(Z());
    }
    // The old light goes before the next path is built, and the frame lets the delayed Destroy
    // take effect.
    Object::Destroy(object);
    Frames(1);
    return angles;
  };
  EXPECT_EQ(path(2), path(2));
  EXPECT_NE(path(2), path(3));
}

TEST_F(Searchlight, StandsStillWhileTimeIsStopped) {
  Make({10, 200}, 0.5f);
  Frames(1);
  light->rt->SetLocalEulerZ(90);
  // Leaves the light 110 degrees short of its target and in motion, so just the stopped time can
  // hold it at 90.
  light->target = 200;
  light->onTarget = false;
  Time::SetTimeScale(0);
  RunFor(3);
  EXPECT_FLOAT_EQ(Z(), 90);
  EXPECT_FALSE(light->onTarget);
}

TEST_F(Searchlight, SwitchedOffWhileRestingMovesOnWhenSwitchedOnAgain) {
  Make({10, 200}, 1);
  light->target = 10;
  Frames(1);
  // Switched off for longer than the 1 s rest. One frame after it is on again the light already
  // has its next target.
  object->SetActive(false);
  RunFor(3);
  EXPECT_TRUE(light->onTarget);
  object->SetActive(true);
  Frames(1);
  EXPECT_EQ(light->target, 200);
  EXPECT_FALSE(light->onTarget);
}

TEST_F(Searchlight, TargetsWithoutASecondAngleAreAnErrorNotAHang) {
  // Two equal angles offer no different target to pick, so a search that repeats until it finds
  // one would not end.
  Make({45, 45}, 0.5f);
  Frames(1);
  RunFor(2);
  EXPECT_TRUE(light->onTarget);
  EXPECT_NEAR(Turn(Z(), 45), 0, 3);
  EXPECT_EQ(log->Texts(LogLevel::Error),
            (std::vector<std::string>{"Searchlight \"Searchlight\" needs at least two different target angles"}));
  RunFor(2);
  // Still one after two more seconds: the error is not logged again at each rest.
  EXPECT_EQ(log->Count(LogLevel::Error), 1u);

  Make({}, 0.5f);
  Frames(1);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "has no target angles"));
}

}  // namespace

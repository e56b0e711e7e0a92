/*
 * Checks a component that turns scaled game time into ticks and announces them through two static
 * events, one for every tick and one for each tenth. The fixture subscribes to both and writes
 * what it hears into a single list, so a test can check count and order together. The tick counter
 * is static and carries over from test to test, so expectations are counts or are worked out from
 * its current value.
 */
#include "ostrel/TickingMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace {

using Ostrel::TickingMachine;

class Ticking : public EngineFixture {
 protected:
  std::vector<std::string> heard;
  // Both subscriptions write to heard, so they are declared after it and destroyed before it.
  Subscription every{TickingMachine::EveryTick, [this] { heard.push_back(std::to_string(TickingMachine::ticks)); }};
  Subscription tenth{TickingMachine::TenthTick,
                     [this] { heard.push_back("tenth " + std::to_string(TickingMachine::ticks)); }};

  TickingMachine* AddMachine(float tickTime) {
    auto* machine = GameObject::Create("Ticks")->AddComponent<TickingMachine>();
    machine->tickTime = tickTime;
    return machine;
  }
};

TEST_F(Ticking, LongFrameTicksOnceAndLeavesTheBacklogToTheNextFrames) {
  TickingMachine* machine = AddMachine(1.0f);
  // The 3.5 seconds hold three ticks of one second. This step takes the first and leaves 2.5, and
  // the two zero-length steps after it bring that down to 0.5, too little for a fourth.
  engine.Step(3.5);
  EXPECT_EQ(heard.size(), 1u);
  engine.Step(0);
  EXPECT_EQ(heard.size(), 2u);
  engine.Step(0);
  EXPECT_EQ(heard.size(), 3u);
  engine.Step(0);
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_NEAR(machine->time, 0.5f, 1e-5f);
}

TEST_F(Ticking, FollowsScaledTime) {
  AddMachine(1.0f);
  Time::SetTimeScale(0);
  RunFor(5);
  EXPECT_TRUE(heard.empty());
  Time::SetTimeScale(1);
  RunFor(2.5);
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(Ticking, TenthTickFollowsEveryTickOnMultiplesOfTen) {
  // The counter runs for the whole program; start just before a multiple of ten.
  while (TickingMachine::ticks % 10 != 9) TickingMachine::OneMoreTick();
  // Drops whatever the lead-up loop made the subscriptions record.
  heard.clear();
  const auto base = TickingMachine::ticks;
  for (int i = 0; i < 12; ++i) TickingMachine::OneMoreTick();

  std::vector<std::string> expected;
  // With a base of 19 the ticks are 20 to 31, so a tenth entry follows 20 and another follows 30.
  for (auto tick = base + 1; tick <= base + 12; ++tick) {
    expected.push_back(std::to_string(tick));
    if (tick % 10 == 0) expected.push_back("tenth " + std::to_string(tick));
  }
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(heard[1], "tenth " + std::to_string(base + 1));
}

}  // namespace

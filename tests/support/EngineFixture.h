// A fresh engine on a virtual clock (60 frames a second) for each test, with the log captured.
#pragma once

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

class EngineFixture : public ::testing::Test {
 protected:
  ScopedLogCapture log;
  Engine engine{std::make_unique<VirtualClock>(1.0 / 60.0)};

  // Steps frames of the clock's length until `seconds` of virtual time have passed.
  void RunFor(double seconds) { engine.RunFor(seconds); }
  void Frames(int n) { engine.RunFrames(n); }
};

// A fresh run and a fresh engine on a virtual clock (60 frames a second) for each test, with the log
// captured and the installed HTTP client and outside stand-ins advanced by the frame loop. The run outlives the engine:
// the objects reach the run's state as they are destroyed.
#pragma once

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Run.h"
#include "platform/log/Log.h"
#include "platform/outside/OutsideServices.h"
#include "platform/services/Services.h"

class EngineFixture : public ::testing::Test {
 protected:
  ScopedLogCapture log;
  ::Run run{1};
  Engine engine{std::make_unique<VirtualClock>(1.0 / 60.0)};

  EngineFixture() {
    engine.AddPump(&Services::HttpPump());
    engine.AddPump(&OutsideServices::Pump());
  }

  // Steps frames of the clock's length until `seconds` of virtual time have passed.
  void RunFor(double seconds) { engine.RunFor(seconds); }
  void Frames(int n) { engine.RunFrames(n); }
};

// Test entry point: the console log is muted so that test output shows only failures;
// tests that care about log lines attach a ScopedLogCapture. Debug lines are on in every build, so a
// test that reads them passes the same in the debug and the release presets.
#include <gtest/gtest.h>

#include "platform/log/Log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Log::SetConsoleOutput(false);
  Log::SetDebugEnabled(true);
  return RUN_ALL_TESTS();
}

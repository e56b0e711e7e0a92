// Test entry point: the console log is muted so that test output shows only failures;
// tests that care about log lines attach a ScopedLogCapture.
#include <gtest/gtest.h>

#include "platform/log/Log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Log::SetConsoleOutput(false);
  return RUN_ALL_TESTS();
}

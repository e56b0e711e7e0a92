/*
 * Keeps the process's one installed voice pointer, null until Install sets it.
 */
#include "platform/voice/ISpeech.h"

namespace {
ISpeech*& Installed() {
  static ISpeech* speech = nullptr;
  return speech;
}
}  // namespace

ISpeech* ISpeech::Current() { return Installed(); }

void ISpeech::Install(ISpeech* speech) { Installed() = speech; }

// The voice of a run in the window or the terminal: eSpeak speaking through the machine's speaker,
// installed as the run's ISpeech, and the narrator that tells it what to say after each frame.
// Nothing is said, and nothing is opened, while the voice is off and has never been on.
#pragma once

#include <memory>

#include "app/Narrator.h"

class EspeakSpeech;

class Voice {
 public:
  // `on`: the command line asked for the voice (it is then on in the preferences too).
  explicit Voice(bool on);
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  void Update(double now);

 private:
  bool Start();

  struct Speaker;
  std::unique_ptr<Speaker> speaker_;
  std::unique_ptr<EspeakSpeech> speech_;
  std::unique_ptr<Narrator> narrator_;
  bool askedOn_;
  bool failed_ = false;
  double checkedAt_ = -1;
};

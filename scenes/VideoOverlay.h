// The advertising stand-in's video as the desktop and the console show it: a dark layer over every
// scene with the seconds left and a control that closes it early, which forfeits the reward. Without
// it (a headless run) the stand-in's videos play unseen and are watched to their end.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

class VideoOverlay : public Component {
 public:
  COMPONENT_CLONE(VideoOverlay)
  void RemapReferences(const ObjectRemap& remap) override;

  Ref<GameObject> layer;  // on while a video plays
  Ref<Text> countdown;
  Ref<Button> close;

  // Plays a video of `seconds`; `ended` learns once whether it was watched to its end. A video asked for
  // while another plays ends the earlier one unwatched.
  void Play(double seconds, std::function<void(bool watched)> ended);
  // The viewer's close: the video ends unwatched.
  void Close();
  bool Playing() const { return static_cast<bool>(ended_); }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void Finish(bool watched);
  void Show();

  double left_ = 0;
  std::function<void(bool)> ended_;
};

// Builds the overlay on a canvas of its own that stays for the run, and makes it the stand-in's player.
void InstallVideoOverlay();

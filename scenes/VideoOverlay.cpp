/*
 * Counts a video down and reports how it ended. Play stores the callback and Update spends the
 * seconds. Running out, an early close, a newer Play and destruction all end in Finish, the one
 * place that calls the stored callback. A non-empty ended_ is the sole sign that a video is
 * playing.
 */
#include "scenes/VideoOverlay.h"

#include <cmath>
#include <utility>

#include "platform/ads/StandInRewardedVideoService.h"
#include "platform/engine/Engine.h"
#include "platform/outside/OutsideServices.h"
#include "scenes/ControlNames.h"
#include "scenes/GameWidgets.h"

namespace {

using kit::Palette;
using kit::Place;

struct VideoLayout {
  int sortingOrder = 103;  // over the run's dialogs: a video covers everything while it plays
  kit::LabelShape title{Place::At(0, 120, 900, 120), {56, TextAnchor::MiddleCenter, Palette::textDim}};
  kit::LabelShape countdown{Place::At(0, -40, 600, 200), {140, TextAnchor::MiddleCenter, Palette::accent}};
  kit::ButtonShape close{Place::TopRight(-40, -60, 260, 110), {Palette::panelLight, Palette::text, 40}};
};
constexpr VideoLayout kVideo{};

}  // namespace

void VideoOverlay::RemapReferences(const ObjectRemap& remap) {
  remap.Map(layer);
  remap.Map(countdown);
  remap.Map(close);
}

void VideoOverlay::Play(double seconds, std::function<void(bool)> ended) {
  // The earlier video is settled before its callback is overwritten; otherwise its caller would
  // never hear back.
  if (ended_) Finish(false);
  ended_ = std::move(ended);
  left_ = seconds;
  if (layer) layer->SetActive(true);
  Show();
}

void VideoOverlay::Close() {
  if (ended_) Finish(false);
}

void VideoOverlay::Update() {
  if (!ended_) return;
  // Unscaled time keeps the count running while the game's time scale is slowed or zero.
  left_ -= Time::unscaledDeltaTime();
  if (left_ <= 0) return Finish(true);
  Show();
}

void VideoOverlay::OnDestroy() { Close(); }

void VideoOverlay::Show() {
  // Rounds up, so 4.2 s left shows 5 and the last second shows 1, not 0.
  if (countdown) countdown->text = std::to_string(static_cast<int>(std::ceil(left_)));
}

void VideoOverlay::Finish(bool watched) {
  // The callback is moved out and the layer turned off before the call, so a callback that starts
  // another video finds ended_ empty and its layer stays on.
  auto ended = std::move(ended_);
  ended_ = nullptr;
  if (layer) layer->SetActive(false);
  if (ended) ended(watched);
}

void InstallVideoOverlay() {
  auto* ads = dynamic_cast<StandInRewardedVideoService*>(&OutsideServices::RewardedVideo());
  if (!ads) return;  // a real service draws its own videos
  GameObject* canvas = kit::CanvasRoot("AdVideo", kVideo.sortingOrder);
  GameObject::DontDestroyOnLoad(canvas);
  auto* overlay = canvas->AddComponent<VideoOverlay>();
  // Opaque, as a video is: what lies below is neither seen nor read out.
  GameObject* layer = kit::Backdrop(canvas, "Video", Color{0.02f, 0.02f, 0.03f, 1})->gameObject();
  kit::LocalLabel(layer, "Title", "video_playing", kVideo.title);
  overlay->countdown = kit::Label(layer, "Countdown", "", kVideo.countdown);
  const kit::LabeledButton close = kit::LocalButton(layer, ControlName::CLOSE_VIDEO, "close", kVideo.close);
  overlay->close = close.button;
  overlay->layer = layer;
  const Ref<VideoOverlay> self(overlay);
  kit::OnClick(close.button, [self] {
    if (self) self->Close();
  });
  layer->SetActive(false);
  ads->SetPlayer([self](const std::string&, double seconds, std::function<void(bool)> ended) {
    // With the overlay gone the video counts as watched at once, so the caller still gets an
    // answer.
    if (!self) return ended(true);
    self->Play(seconds, std::move(ended));
  });
}

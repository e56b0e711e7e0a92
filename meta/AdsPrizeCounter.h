// The prize button for a watched video: a fixed amount of karma or money, then an hour's lock with a
// countdown. The countdown goes on while the button is away (disabled, paused, the game closed): each
// stop notes what was left and when, on the device's clock, and each start takes off the time since.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Notification.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

class AdsPrizeCounter : public Component {
 public:
  COMPONENT_CLONE(AdsPrizeCounter)
  void RemapReferences(const ObjectRemap& remap) override;

  static constexpr int COOLDOWN_SECONDS = 3600;

  Ref<Text> text;               // the countdown
  Ref<Button> button;           // the prize button
  Ref<GameObject> buttonBlock;  // the cover over the locked button
  bool isKarma = false;         // karma prize at the Karma place, else money at the Coins place
  int amount = 0;
  int secondsRemain = 0;

  // The preference keys of this kind of counter: "RemainTrue" / "lastActualizedTrue" for karma, with
  // "False" for money.
  std::string RemainKey() const;
  std::string LastActualizedKey() const;

  // The prize button.
  void ShowAdForPrize();
  // Grants the prize and starts the cooldown.
  void ResetTime();
  void OnTick();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

 private:
  void StartCounter();
  void StopCounter();

  Subscription tick_;
};

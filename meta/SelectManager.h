// The screen on which a new game begins: four tabs (three crime categories and the endless mode),
// locked until earned, each with its title, description and spotlight; the start button asks the
// game server for a fresh character in the tab's mode and shows the new card.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Notification.h"

class Animator;
class Button;
class Image;
class LocalizationText;
class Profile;
class SliderController;
class SoundController;
class Text;
struct Sprite;

class SelectManager : public Component {
 public:
  COMPONENT_CLONE(SelectManager)

  // The states of `blockedInfoAnim`: the locked tab's notice goes away, or comes.
  static constexpr const char* HIDE_INFO = "HideInfo";
  static constexpr const char* SHOW_INFO = "ShowInfo";

  Profile* profile = nullptr;
  GameObject* description = nullptr;
  Text* descrText = nullptr;
  std::array<std::string, 4> categories{"lite", "middle", "hard", "infinite"};
  Image* spotLight = nullptr;
  std::shared_ptr<Sprite> lightOff;
  std::shared_ptr<Sprite> lightOn;
  float LightsDelay = 0.35f;
  GameObject* Light = nullptr;
  std::array<std::string, 4> diffCodes{"crime_lite", "crime_middle", "crime_hard", "endless_mode"};
  std::array<bool, 4> available{true, false, false, false};
  std::array<std::string, 3> conditionCodes{"condition_middle", "condition_hard", "condition_endless"};
  Text* conditionText = nullptr;
  LocalizationText* modeType = nullptr;
  Text* diff = nullptr;
  Animator* blockedInfoAnim = nullptr;
  Button* button = nullptr;
  SliderController* slider = nullptr;
  SoundController* soundController = nullptr;
  std::string projOn = "proj_on";
  std::string projOff = "proj_off";
  GameObject* achievmentLabel = nullptr;
  int currentState = 0;
  static constexpr std::array<const char*, 4> crimeDesc{"crime_lite_desc", "crime_middle_desc", "crime_hard_desc",
                                                        "endless_info"};

  void ChangeState(int state);
  void SetMode();
  void ShowDescription();
  void LightOn();
  void LightOff();
  void OnLanguage();

  // Rebuilds `available` from the years served, the term achievements and the finished-game flag.
  void ComputeAvailability();

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Subscription languageChange_;
};

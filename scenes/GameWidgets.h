// Pieces that more than one scene shows: the five-place star bar and the character card, and the
// small parts the scenes are made of: value bars, localized labels and buttons, icons (drawn or one-colour) and the
// state machines that bring a widget in and take it out.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/anim/Animator.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "scenes/SceneKit.h"

class LocalizationText;
class Profile;
class Reading;
class SoundController;
class StarsSlider;

namespace kit {

StarsSlider* StarBar(GameObject* parent, std::string name, const Place& place, Color color = Palette::accent);

// The player's card (three skill bars) or the cellmate's card (a relation line instead).
Profile* ProfileCard(GameObject* parent, std::string name, const Place& place, bool cellmate);

// A bar that shows a value 0..1 and is not a control (a player cannot drag it).
Slider* ValueBar(GameObject* parent, std::string name, const Place& place, Color fill = Palette::accent);

// A label whose text is the localization of `key`, following language switches.
LocalizationText* LocalLabel(GameObject* parent, std::string name, std::string key, const Place& place,
                             int fontSize = 40, TextAnchor alignment = TextAnchor::MiddleCenter,
                             Color color = Palette::text);
LocalizationText* LocalLabel(GameObject* parent, std::string name, std::string key, const LabelShape& shape);

// Gives `text` the words that say what its figure counts where it is not seen (the console, the
// voice): the localization of `key`, in which "{0}" stands for the text ("Money {0}").
Reading* ReadAs(Text* text, std::string key);
// Gives a symbol (a "<", a "?") the words it stands for where it is not seen: the localization of `key`.
Reading* ReadAsWords(Text* text, std::string key);

// The clips of the content's "Sounds" folder that the scenes play (tools/sound/make-sounds.py makes them).
struct Clips {
  static constexpr const char* loadingTheme = "Sounds/loading_theme";
  static constexpr const char* menuTheme = "Sounds/menu_theme";
  static constexpr const char* gameTheme = "Sounds/game_theme";
  static constexpr const char* endTheme = "Sounds/end_theme";
  static constexpr const char* button = "Sounds/button";
  static constexpr const char* choice = "Sounds/variant_chosen";
  static constexpr const char* purchase = "Sounds/buy";
  static constexpr const char* results = "Sounds/results";
  static constexpr const char* prize = "Sounds/prize";
  static constexpr const char* lampOn = "Sounds/proj_on";
  static constexpr const char* lampOff = "Sounds/proj_off";
};

// The scene's music and sounds: a controller with its music and sound sources, playing `theme`.
SoundController* SceneSound(GameObject* parent, const char* theme);

// Every button under `root`, switched on or not, plays the button sound as it is pressed, but those
// whose names `own` lists: they have sounds of their own.
void ButtonSounds(GameObject* root, SoundController* sound, std::initializer_list<std::string_view> own = {});

// A button whose label is the localization of `key`.
LabeledButton LocalButton(GameObject* parent, std::string name, std::string key, const ButtonShape& shape);

// A one-pixel picture of one colour, for icons that have no drawing of their own (a renderer
// stretches it over the widget).
std::shared_ptr<Sprite> SolidSprite(Color color, std::string name);

// The drawing "Icons/<name>" of the content, or the one-colour picture of `fallback` when the
// drawing is missing or unreadable, so a bare content folder still shows every icon.
std::shared_ptr<Sprite> IconSprite(const std::string& name, Color fallback);

// The states every piece of the game scene comes in and goes out by: "Enable" (the default, so
// switching the object on brings it in) fading a CanvasGroup from 0 to 1, then "Shown"; "Disable"
// fading it out without catching taps, then "Gone". Callers bind the ends of the states.
struct FadeLengths {
  float in = 0.3f;
  float out = 0.3f;
  // The alpha a piece comes in from and goes out at: from it on, its texts read against their face.
  float least = 0;
};
// What a piece does once it has gone out.
enum class WhenGone { Stay, SwitchOff, DisactivateRow };
Animator* FadeStates(GameObject* object, FadeLengths lengths, WhenGone whenGone = WhenGone::Stay);

// Follows the object's own state machine with its own CanvasGroup each frame. It finds both at run
// time and keeps them while they are its object's, so a copied piece (an extra result row) fades itself
// and not the piece it was copied from.
class StateFade : public Component {
 public:
  COMPONENT_CLONE(StateFade)

  WhenGone whenGone = WhenGone::Stay;
  float least = 0;  // see FadeLengths

 protected:
  void OnEnable() override { LateUpdate(); }
  void LateUpdate() override;

 private:
  // The kept component while it lives on this object, else the object's own found anew.
  template <class T>
  T* Own(Ref<T>& kept) const {
    if (T* found = kept.get(); found && found->gameObject() == gameObject()) return found;
    T* found = GetComponent<T>();
    kept = found;
    return found;
  }

  bool goneHandled_ = false;
  Ref<Animator> animator_;
  Ref<CanvasGroup> group_;
};

}  // namespace kit

// A character card: the player's own (name, age, perk, nickname, crime, term left, rank title and
// three skill bars) or the cellmate's (name, nickname, age, crime, term, rank title, relation).
#pragma once

#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "turn/StarsSlider.h"

class Profile : public Component {
 public:
  COMPONENT_CLONE(Profile)

  static constexpr float FULL_SKILL = 6.0f;

  Ref<Text> name;
  Ref<Text> age;
  Ref<Text> description;
  Ref<Text> alt_description;
  Ref<Text> status;                     // may be absent
  Ref<Text> nickName;                   // may be absent
  Ref<GameObject> informer;             // may be absent
  Ref<GameObject> debt;                 // may be absent
  std::vector<Ref<StarsSlider>> stats;  // strength, vitality, agility
  std::vector<Ref<Text>> statsLabels;

  void SetUp(bool isCellMate);

  void RemapReferences(const ObjectRemap& remap) override;

 private:
  void SetUpCellmate();
  void SetUpPlayer();
};

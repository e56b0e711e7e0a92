// The quest window: one row per quest of the character with its prize, open quests first and completed
// ones after them; its buttons open the game service's achievements and leaderboard pages.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/graphics/Texture.h"

class GameObject;

class QuestsController : public Component {
 public:
  COMPONENT_CLONE(QuestsController)

  Ref<GameObject> content;        // container of the rows
  std::shared_ptr<Sprite> money;  // prize pictures
  std::shared_ptr<Sprite> karma;
  Ref<GameObject> nonProgressible;  // row template, carrying a UIQuest

  void SetUp();
  // Bound to buttons: open the pages, signing in first when needed (the page opens whatever the result).
  static void ShowAchievements();
  static void ShowLeaderboard();

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void OnEnable() override;
};

// The game service's achievements and leaderboard pages, shown in a panel of the game: it opens when the
// service has a page to show, lists its rows, and closes from its button.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"
#include "platform/engine/Object.h"
#include "platform/gameservice/IGameService.h"
#include "platform/ui/Text.h"  // before any record header: both name a `Text`

class GameServicePanel : public Component {
 public:
  COMPONENT_CLONE(GameServicePanel)

  // Set in the scene; `panel` is switched on and off, this component's object stays on.
  Ref<GameObject> panel;
  Ref<Text> title;
  Ref<Text> body;

  void Show(const GameServicePage& page);
  // Bound to the panel's close button.
  void Close();

  // The rows of a page, one per line.
  static std::string Rows(const GameServicePage& page);

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Subscription pageSubscription_;
};

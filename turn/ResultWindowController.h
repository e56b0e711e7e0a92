// The last window of a turn: a page of rows showing what the answer changed, revealed one a second,
// then full-window sub-windows for the events that deserve one (a new title, a nickname, a new
// location, the end of the game, the cellmate gone, the shop, a quest prize, an endless year, a record),
// one after the other in a fixed order. The state holder marks some sub-windows through `Activate`.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Notification.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "story/records/Records.h"
#include "story/state/DataManager.h"
#include "turn/ResultItem.h"
#include "turn/WindowController.h"

class ResultWindowController : public WindowController, public IResultsWindow {
 public:
  COMPONENT_CLONE(ResultWindowController)
  // Rows, by their place in `items`.
  enum Row {
    MONEY_ROW = 0,
    KARMA_ROW = 1,
    ADDED_ROW = 2,
    REMOVED_ROW = 3,
    DEBT_ROW = 4,
    RANK_ROW = 5,
    RELATIONS_ROW = 6,
    TERM_ROW = 7,
    INFORMER_ROW = 8,
    DESCRIPTION_ROW = 9,
    SKILL_UP_ROW = 10,
    SKILL_ROW = 11,
  };
  // Sub-windows, by their place in `subWindows`; they are shown in this order.
  enum SubWindow {
    RANK_WINDOW = 0,
    NICKNAME_WINDOW = 1,
    LOCATION_WINDOW = 2,
    END_WINDOW = 3,
    CELLMATE_WINDOW = 4,
    SHOP_WINDOW = 5,
    QUEST_WINDOW = 6,
    NEW_YEAR_WINDOW = 7,
    RECORD_WINDOW = 8,
  };

  // The picture and the caption of a sub-window's card.
  struct Card {
    Ref<Image> Icon;
    Ref<Text> Name;
  };

  // Scene values.
  Ref<GameObject> result;         // the results page
  Ref<GameObject> continueClick;  // the continue control, with its own animation
  std::vector<Ref<GameObject>> subWindows;
  std::vector<Card> subWindowCards;              // one per sub-window, by the same index
  std::vector<std::shared_ptr<Sprite>> cmIcons;  // by relation code 0, 1, 2
  Ref<GameObject> mainResults;                   // parent of every row, in display order
  Ref<Text> prizeText;
  std::vector<Ref<ResultItem>> items;
  std::shared_ptr<Sprite> moneyIcon, karmaIcon;
  std::shared_ptr<Sprite> extraTerm, minusTerm;
  std::shared_ptr<Sprite> halfSkill, wholeSkill;
  Color extraTermColor = Color::white(), minusTermColor = Color::white();

  // Set by the window for one showing.
  std::vector<bool> subWindowsToActivate;
  bool skipPage = false;
  std::vector<Ref<ResultItem>> extraItems;
  std::optional<Quest> finishedQuest;

  void Show() override;
  void Hide() override;
  void Activate(int index) override;

  void OnRankChanged(std::int32_t rank, std::int32_t delta);
  void OnQuestDone(const Quest& quest);
  void OnLocationChanged(std::int32_t locationId);

  // Reveals the rows that are on, one a second; the scene starts it when the page is shown.
  Routine ShowResults();
  void CheckAndShowSubWindows();
  void HideResults();
  void HideAndShowButton();
  void GetPrize();
  void HideAll();

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Routine NextSubWindow();
  Routine ShowButton();
  void FillRows();
  void DestroyExtraItems();
  void FillSubWindow(int index);
  void SetCard(int index, std::shared_ptr<Sprite> icon, const std::string& name);
  ResultItem* RowAt(int index) const;

  Coroutine nextSubWindow_;
  Subscription rankChanged_;
  Subscription questDone_;
};

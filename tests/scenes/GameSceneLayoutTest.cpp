// The game scene as a renderer draws it: at every stage of a turn the controls a player can reach lie
// on the canvas, large enough to tap and apart from one another, and the variant buttons grow with
// their texts.
#include <gtest/gtest.h>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "tests/scenes/GameSceneFixture.h"

namespace {

constexpr float kMinTap = 100;  // canvas units, about a fingertip on a phone

class GameSceneLayoutTest : public GameSceneFixture {
 protected:
  static Rect RectOf(const std::string& name) {
    for (const auto& control : EventSystem::VisibleControls(true)) {
      if (control.control->gameObject()->name == name) return control.rect;
    }
    return {};
  }
  // Every reachable control on the canvas, big enough, overlapping no other.
  static void ExpectTidy(const std::string& stage) {
    const Rect canvas{0, 0, Screen::kCanvasWidth, Screen::kCanvasHeight};
    const auto controls = EventSystem::VisibleControls();
    EXPECT_FALSE(controls.empty()) << stage;
    for (size_t i = 0; i < controls.size(); ++i) {
      const Rect& r = controls[i].rect;
      const std::string& name = controls[i].control->gameObject()->name;
      EXPECT_GE(r.x, canvas.x) << stage << ": " << name;
      EXPECT_GE(r.y, canvas.y) << stage << ": " << name;
      EXPECT_LE(r.x + r.width, canvas.width) << stage << ": " << name;
      EXPECT_LE(r.y + r.height, canvas.height) << stage << ": " << name;
      EXPECT_GE(r.width, kMinTap) << stage << ": " << name;
      EXPECT_GE(r.height, kMinTap) << stage << ": " << name;
      for (size_t j = i + 1; j < controls.size(); ++j) {
        const Rect overlap = r.Intersection(controls[j].rect);
        EXPECT_FALSE(overlap.width > 0 && overlap.height > 0)
            << stage << ": " << name << " overlaps " << controls[j].control->gameObject()->name;
      }
    }
  }
};

TEST_F(GameSceneLayoutTest, EveryStageOfATurnLaysItsControlsOutTidily) {
  State state = Serving();
  state.strength = 2;
  Quest broom;
  broom.nameCode = "q_broom";
  broom.prize = 20;
  broom.prizeType = "money";
  Quest letter = broom;
  letter.nameCode = "q_letter";
  letter.isComplited = true;
  state.quests = std::vector<Quest>{letter, broom};
  Open(state);
  ASSERT_TRUE(PanelBack());
  ExpectTidy("status panel");
  ASSERT_TRUE(Press("QuestsOpen"));
  ASSERT_TRUE(WaitForControl("CloseQuests"));
  ExpectTidy("quest list");
  EXPECT_FALSE(Reachable("Forward")) << "the quest list covers the panel";
  ASSERT_TRUE(Press("CloseQuests"));
  ASSERT_TRUE(PanelBack());
  ASSERT_TRUE(Press("CharacterFile"));
  ASSERT_TRUE(WaitForControl("CloseFile"));
  ExpectTidy("character file");
  ASSERT_TRUE(Press("CloseFile"));
  ASSERT_TRUE(PanelBack());

  StoryVariant priced = Variant(5, "v_long");
  priced.karmaCost = 3;
  priced.depStat = "strength";
  StoryVariant locked = Variant(9, "v_knife");
  locked.conditions = std::vector<EventCondition>{EventCondition{"weapon", {}, ">", "0"}};
  ServeMove(DataManager::state,
            EventWith({priced, Variant(6, "v_fight"), Variant(7, "v_bribe"), Variant(8, "v_talk"), locked}));
  ASSERT_TRUE(Press("Forward"));
  ASSERT_TRUE(WaitFor([] { return Shown("Locked1"); }));
  RunFor(1);
  ExpectTidy("five entries");
  const Rect longer = RectOf("Variant1");
  const Rect shorter = RectOf("Variant2");
  EXPECT_GT(longer.height, shorter.height) << "a long variant text makes its button taller";
  EXPECT_EQ(longer.width, shorter.width);
  const Rect text = Object("TextPanel")->GetComponent<RectTransform>()->WorldRect();
  EXPECT_GT(text.y, longer.y + longer.height) << "the entries stay below the story text";
  EXPECT_GT(longer.y, Object("Locked1")->GetComponent<RectTransform>()->WorldRect().y)
      << "the locked entry comes after the buttons";

  State after = After(DataManager::state);
  after.rank = 310;
  ServeSelect(5, Answer(after, Outcome({StoryChange{"money", {}, "+=", "30"}, StoryChange{"karma", {}, "-=", "2"},
                                        StoryChange{"rank", {}, "+=", "60"}})));
  ASSERT_TRUE(Press("Variant1"));
  ASSERT_TRUE(WaitForControl("LuckPay"));
  ExpectTidy("luck boost with stats");
  ASSERT_TRUE(Press("LuckDecline"));
  ASSERT_TRUE(WaitForControl("ConsequencesContinue"));
  ExpectTidy("consequences");
  ASSERT_TRUE(Press("ConsequencesContinue"));
  ASSERT_TRUE(WaitForControl("ResultsContinue"));
  ExpectTidy("results page");
  const Rect money = Object("MoneyRow")->GetComponent<RectTransform>()->WorldRect();
  const Rect karma = Object("KarmaRow")->GetComponent<RectTransform>()->WorldRect();
  EXPECT_GT(money.y, karma.y) << "rows read from the top";
  EXPECT_FALSE(money.Intersection(karma).height > 0);
  ASSERT_TRUE(Press("ResultsContinue"));
  ASSERT_TRUE(WaitFor([] { return Shown("RankWindow"); }));
  ASSERT_TRUE(WaitForControl("ResultsContinue"));
  ExpectTidy("rank sub-window");
}

}  // namespace

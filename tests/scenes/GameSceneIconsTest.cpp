// The game scene's icons: the drawings of the content where they exist, one-colour stand-ins where
// they do not, and the skill rows showing the picture of the skill that changed.
#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "tests/scenes/GameSceneFixture.h"

namespace {

class GameSceneIconsTest : public GameSceneFixture {
 protected:
  // A picture of the content under Icons/, told apart from the others by its size.
  void AddIcon(const std::string& name, int size = 64) {
    Texture texture;
    texture.name = name;
    texture.width = texture.height = size;
    services.resources().AddTexture("Icons/" + name, std::move(texture));
  }
  static const Sprite* SpriteOf(std::string_view objectName, std::string_view under) {
    auto* image = ObjectUnder<Image>(under, objectName);
    return image ? image->sprite.get() : nullptr;
  }
  // Plays one turn whose outcome makes `changes`, up to the results window.
  void PlayToResults(std::vector<StoryChange> changes) {
    ServeMove(DataManager::state(), EventWith({Variant(5, "v_talk")}));
    ASSERT_TRUE(Press(ControlName::FORWARD));
    ServeSelect(5, Answer(After(DataManager::state()), Outcome(std::move(changes))));
    ASSERT_TRUE(Press(ControlName::VARIANTS[0]));
    ASSERT_TRUE(Press(ControlName::CONSEQUENCES_CONTINUE));
    ASSERT_TRUE(WaitFor([] { return Shown("ResultsWindow"); }));
    RunFor(0.1);
  }
  // Continues through the results and their sub-windows until the panel is back.
  void FinishResults() {
    ASSERT_TRUE(WaitFor(
        [] {
          if (!Shown("ResultsWindow")) return true;
          TapIfReachable(ControlName::RESULTS_CONTINUE);
          return false;
        },
        30));
    ASSERT_TRUE(PanelBack());
  }
};

TEST_F(GameSceneIconsTest, WidgetsShowTheDrawingsAndFallBackToOneColourWhereADrawingIsMissing) {
  struct Case {
    const char* object;
    const char* under;
    const char* picture;
  };
  const std::vector<Case> cases = {
      {"Icon", "MoneyCounter", "money"},       {"Icon", "KarmaCounter", "karma"},
      {"Icon", "MoneyRow", "money"},           {"Icon", "DebtRow", "debt"},
      {"Icon", "InformerRow", "informer"},     {"Icon", "TermRow", "term"},
      {"Icon", "RankWindow", "card_rank"},     {"Icon", "ShopWindow", "card_shop"},
      {"Icon", "RecordWindow", "card_record"}, {"KarmaIcon", "LuckWindow", "karma"},
  };
  // Every second picture is left out of the content.
  for (size_t i = 0; i < cases.size(); i += 2) AddIcon(cases[i].picture);
  Open();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Sprite* sprite = SpriteOf(c.object, c.under);
    ASSERT_TRUE(sprite && sprite->texture) << c.under << "/" << c.object << " has no picture";
    if (i % 2 == 0) {
      EXPECT_EQ(sprite->texture->width, 64) << c.under << " shows the drawing " << c.picture;
    } else {
      EXPECT_EQ(sprite->texture->width, 1) << c.under << " stands in for the missing " << c.picture;
    }
  }
}

TEST_F(GameSceneIconsTest, SkillRowsShowThePictureOfTheSkillThatChanged) {
  AddIcon("strength", 40);
  AddIcon("agility", 41);
  AddIcon("half_skill", 42);
  AddIcon("skill", 43);
  Open();
  ASSERT_TRUE(PanelBack());
  ASSERT_NO_FATAL_FAILURE(
      PlayToResults({StoryChange{"stats", "strength", "+=", "1"}, StoryChange{"stats", "agility", "=", "3"}}));

  const Sprite* amount = SpriteOf("Icon", "SkillUpRow");
  ASSERT_TRUE(amount && amount->texture);
  EXPECT_EQ(amount->texture->width, 42) << "the window's own icon tells half a point";
  GameObject* badge = ObjectUnder("SkillUpRow", "SkillBadge");
  ASSERT_TRUE(badge);
  EXPECT_TRUE(badge->activeSelf());
  const Sprite* which = SpriteOf("SkillBadge", "SkillUpRow");
  ASSERT_TRUE(which && which->texture);
  EXPECT_EQ(which->texture->width, 40) << "the badge names the skill: strength";

  const Sprite* set = SpriteOf("Icon", "SkillRow");
  ASSERT_TRUE(set && set->texture);
  EXPECT_EQ(set->texture->width, 41) << "a skill set outright shows that skill: agility";

  // The next turn changes a figure that is none of the three skills.
  ASSERT_NO_FATAL_FAILURE(FinishResults());
  ASSERT_NO_FATAL_FAILURE(PlayToResults({StoryChange{"stats", "luck", "=", "2"}}));
  set = SpriteOf("Icon", "SkillRow");
  ASSERT_TRUE(set && set->texture);
  EXPECT_EQ(set->texture->width, 43) << "no skill named: the row's own picture, not the last skill's";
}

}  // namespace

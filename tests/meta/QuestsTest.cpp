/*
 * Opens a quest window assembled by hand and checks the rows it makes from the quests in
 * DataManager's state. The fixture hands the controller a row template, a parent for the rows and
 * the two prize icons, all under an inactive window. Activating the window builds the rows, so a
 * test has to set the quests before it calls SetActive(true).
 */
#include "tests/meta/MetaFixture.h"

#include "meta/QuestsController.h"
#include "meta/UIQuest.h"
#include "platform/ui/Image.h"

namespace {

class QuestsTest : public MetaFixture {
 protected:
  QuestsController* controller = nullptr;
  GameObject* content = nullptr;
  std::shared_ptr<Sprite> money = std::make_shared<Sprite>();
  std::shared_ptr<Sprite> karma = std::make_shared<Sprite>();

  QuestsTest() {
    GameObject* window = GameObject::Create("Quests", root);
    // Kept inactive until the controller's fields are set, since activation already uses them.
    window->SetActive(false);
    controller = window->AddComponent<QuestsController>();
    content = GameObject::Create("Content", window);
    GameObject* row = GameObject::Create("Row", window);
    row->SetActive(false);
    auto* quest = row->AddComponent<UIQuest>();
    quest->description = GameObject::Create("Description", row)->AddComponent<Text>();
    quest->prize = GameObject::Create("Prize", row)->AddComponent<Text>();
    quest->prizeIcon = GameObject::Create("Icon", row)->AddComponent<Image>();
    quest->done = GameObject::Create("Done", row);
    quest->done->SetActive(false);
    controller->content = content;
    controller->nonProgressible = row;
    controller->money = money;
    controller->karma = karma;
  }

  static Quest MakeQuest(const char* name, const char* prizeType, int prize, bool done) {
    Quest quest;
    quest.nameCode = name;
    quest.prizeType = prizeType;
    quest.prize = prize;
    quest.isComplited = done;
    return quest;
  }
  // Reads a built row by position; check childCount first, as the result is used without a null
  // check.
  UIQuest* Row(size_t i) const { return content->GetChild(i)->GetComponent<UIQuest>(); }
};

// Open quests keep their order among themselves and completed ones move behind them: first (done),
// second, third becomes second, third, first.
TEST_F(QuestsTest, CompletedQuestsFollowTheOpenOnesWithTheirMark) {
  DataManager::state().quests =
      std::vector<Quest>{MakeQuest("q_first", "karma", 5, true), MakeQuest("q_second", "money", 40, false),
                         MakeQuest("q_third", "karma", 7, false)};
  controller->gameObject()->SetActive(true);
  ASSERT_EQ(content->childCount(), 3u);
  EXPECT_EQ(Row(0)->description->text, "q_second");
  EXPECT_EQ(Row(0)->prize->text, "40");
  EXPECT_EQ(Row(0)->prizeIcon->sprite, money);
  EXPECT_FALSE(Row(0)->done->activeSelf());
  EXPECT_EQ(Row(1)->description->text, "q_third");
  EXPECT_EQ(Row(2)->description->text, "q_first");
  EXPECT_EQ(Row(2)->prizeIcon->sprite, karma);
  EXPECT_TRUE(Row(2)->done->activeSelf());
}

TEST_F(QuestsTest, EachOpeningRebuildsTheRows) {
  DataManager::state().quests = std::vector<Quest>{MakeQuest("q_a", "money", 1, false)};
  controller->gameObject()->SetActive(true);
  Frames(1);
  controller->gameObject()->SetActive(false);
  DataManager::state().quests =
      std::vector<Quest>{MakeQuest("q_b", "money", 2, false), MakeQuest("q_c", "money", 3, false)};
  controller->gameObject()->SetActive(true);
  // The count is taken a frame after reopening: two rows, where a row left from the first opening
  // would make three.
  Frames(1);
  ASSERT_EQ(content->childCount(), 2u);
  EXPECT_EQ(Row(0)->description->text, "q_b");
}

}  // namespace

// The game scene as a renderer draws it: at every stage of a turn the controls a player can reach lie
// on the canvas, large enough to tap and apart from one another, and the variant buttons grow with
// their texts; where the character stands is told once, by the status panel or else by the band.
#include <gtest/gtest.h>

#include <algorithm>

#include "meta/InventoryManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "tests/scenes/GameSceneFixture.h"
#include "tests/support/Contrast.h"
#include "turn/InfoController.h"

namespace {

// Walks the built scene through its windows by pressing controls and measures rectangles in canvas
// units at each stop. ExpectTidy is the shared check, called once a window's own control has come
// within reach; its expectations do not stop the walk, so one untidy stage still lets the later
// ones be measured. Stages follow one another in the order a player must take, since each press
// needs the window the previous one opened or closed. Heights compare upward: a larger y is higher
// on the screen.
constexpr float kMinTap = 100;  // canvas units, about a fingertip on a phone

class GameSceneLayoutTest : public GameSceneFixture {
 protected:
  // Gives an empty rectangle when the control is out of reach, which would compare as zeros
  // without failing by itself. Callers therefore wait for the control before they measure it.
  static Rect RectOf(std::string_view name) {
    const auto control = EventSystem::FindVisibleControl(name, true);
    return control ? control->rect : Rect{};
  }
  // How many of the texts on the screen read as the character's standing.
  static long StandingShown() {
    // The expected line is built from the cached state, and a passage counts when its words equal
    // that line exactly; a longer text that merely contains it is not counted. The expected count
    // is 1, so a standing told twice fails just as a missing one does.
    const std::string rank = InfoController::RankLine(DataManager::state());
    const auto passages = EventSystem::VisiblePassages();
    return std::count_if(passages.begin(), passages.end(), [&](const auto& p) { return p.words == rank; });
  }
  // Every reachable control on the canvas, big enough, overlapping no other; every text readable.
  static void ExpectTidy(const std::string& stage) {
    const auto low = contrast::LowContrastTexts();
    EXPECT_TRUE(low.empty()) << stage << ": texts below 4.5:1 against their backdrop:" << contrast::Describe(low);
    const Rect canvas{0, 0, Screen::kCanvasWidth, Screen::kCanvasHeight};
    const auto controls = EventSystem::VisibleControls();
    // With no controls the loop below would run zero times and pass, so an empty screen has to
    // fail here.
    EXPECT_FALSE(controls.empty()) << stage;
    for (size_t i = 0; i < controls.size(); ++i) {
      const Rect& r = controls[i].rect;
      const std::string& name = controls[i].control->gameObject()->name;
      EXPECT_GE(r.x, canvas.x) << stage << ": " << name;
      EXPECT_GE(r.y, canvas.y) << stage << ": " << name;
      // The canvas starts at 0, 0, so its width and height serve as the right and top edges.
      EXPECT_LE(r.x + r.width, canvas.width) << stage << ": " << name;
      EXPECT_LE(r.y + r.height, canvas.height) << stage << ": " << name;
      EXPECT_GE(r.width, kMinTap) << stage << ": " << name;
      EXPECT_GE(r.height, kMinTap) << stage << ": " << name;
      // Starting at i + 1 compares each pair once and never a control with itself.
      for (size_t j = i + 1; j < controls.size(); ++j) {
        const Rect overlap = r.Intersection(controls[j].rect);
        // Both sides of the overlap must be positive, so two buttons that share an edge, one
        // ending at x 100 and the next starting there, count as apart.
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
  // Copied from the open quest, so it differs in name and completion alone; the list then has one
  // finished and one unfinished entry to lay out.
  Quest letter = broom;
  letter.nameCode = "q_letter";
  letter.isComplited = true;
  state.quests = std::vector<Quest>{letter, broom};
  Item tea;
  tea.id = 1;
  tea.nameCode = "item_tea";
  tea.category = "food";
  tea.priceInStore = 12;
  Item knife = tea;
  knife.id = 2;
  knife.category = "alcohol";
  // Five items fill slots 0 to 4 and twelve belongings fill slots 0 to 11, so the slots pressed
  // below, 4 and 11, are the last filled ones and the likeliest to fall off the card.
  state.shop = std::vector<Item>(5, tea);
  state.inventory = std::vector<Item>(12, knife);
  Open(state);
  ASSERT_TRUE(PanelBack());
  ExpectTidy("status panel");
  EXPECT_EQ(StandingShown(), 1) << "the band gives way to the panel, which says the same";
  ASSERT_TRUE(Press(ControlName::SHOP_OPEN));
  ASSERT_TRUE(WaitForControl(ControlName::SHOP_SLOTS[4]));
  ExpectTidy("shop");
  ASSERT_TRUE(Press(ControlName::SHOP_SLOTS[4]));
  ASSERT_TRUE(WaitForControl(ControlName::BUY));
  EXPECT_FALSE(Reachable(ControlName::SHOP_SLOTS[0])) << "the single item covers the slots";
  ExpectTidy("shop item");
  // The single item lies over the slots, so it is closed before the shop's own close control is
  // pressed.
  ASSERT_TRUE(Press(ControlName::CLOSE_ITEM));
  ASSERT_TRUE(Press(ControlName::CLOSE_SHOP));
  ASSERT_TRUE(Press(ControlName::INVENTORY_OPEN));
  ASSERT_TRUE(WaitForControl(ControlName::INVENTORY_SLOTS[11]));
  ExpectTidy("inventory");
  ASSERT_TRUE(Press(ControlName::INVENTORY_SLOTS[11]));
  ASSERT_TRUE(WaitForControl(ControlName::REMOVE_ITEM));
  ExpectTidy("inventory item");
  ASSERT_TRUE(Press(ControlName::CLOSE_ITEM));
  ASSERT_TRUE(Press(ControlName::CLOSE_INVENTORY));
  ASSERT_TRUE(PanelBack());
  ASSERT_TRUE(Press(ControlName::QUESTS_OPEN));
  ASSERT_TRUE(WaitForControl(ControlName::CLOSE_QUESTS));
  ExpectTidy("quest list");
  EXPECT_FALSE(Reachable(ControlName::FORWARD)) << "the quest list covers the panel";
  ASSERT_TRUE(Press(ControlName::CLOSE_QUESTS));
  ASSERT_TRUE(PanelBack());
  ASSERT_TRUE(Press(ControlName::CHARACTER_FILE));
  ASSERT_TRUE(WaitForControl(ControlName::CLOSE_FILE));
  ExpectTidy("character file");
  ASSERT_TRUE(Press(ControlName::CLOSE_FILE));
  ASSERT_TRUE(PanelBack());
  ASSERT_TRUE(Press(ControlName::HISTORY_OPEN));
  ASSERT_TRUE(WaitForControl(ControlName::CLOSE_HISTORY));
  ExpectTidy("history");
  ASSERT_TRUE(Press(ControlName::CLOSE_HISTORY));
  ASSERT_TRUE(PanelBack());

  // The long text gives the first button more lines than its neighbours, while the karma price
  // together with a figure makes pressing it open the luck window that shows stats.
  StoryVariant priced = Variant(5, "v_long");
  priced.karmaCost = 3;
  priced.depStat = "strength";
  StoryVariant locked = Variant(9, "v_knife");
  locked.conditions = std::vector<EventCondition>{EventCondition{"weapon", {}, ">", "0"}};
  // The reply is scripted before the forward button is pressed, because that press is what asks
  // for the event.
  ServeMove(DataManager::state(),
            EventWith({priced, Variant(6, "v_fight"), Variant(7, "v_bribe"), Variant(8, "v_talk"), locked}));
  ASSERT_TRUE(Press(ControlName::FORWARD));
  // The buttons' labels read at every frame of their coming in, not only once they stand.
  int frames = 0;
  // The predicate doubles as a probe: it measures the labels first and only then reports whether
  // the locked entry is shown, so the final pass is checked as well.
  ASSERT_TRUE(WaitFor([&frames] {
    ++frames;
    for (const contrast::Finding& low : contrast::LowContrastTexts()) {
      EXPECT_NE(low.object, "Label") << "frame " << frames << ": \"" << low.text << "\" at " << low.ratio << ":1";
    }
    return Shown("Locked1");
  }));
  // The locked entry being shown does not mean the entries have come to rest, so time passes
  // before their rectangles are measured.
  RunFor(1);
  ExpectTidy("five entries");
  EXPECT_EQ(StandingShown(), 1) << "the band tells the standing through a turn";
  const Rect longer = RectOf(ControlName::VARIANTS[0]);
  const Rect shorter = RectOf(ControlName::VARIANTS[1]);
  EXPECT_GT(longer.height, shorter.height) << "a long variant text makes its button taller";
  EXPECT_EQ(longer.width, shorter.width);
  // The text panel is no control, so RectOf could not find it; its rectangle is read from the
  // object itself.
  const Rect text = Object<RectTransform>("TextPanel")->WorldRect();
  EXPECT_GT(text.y, longer.y + longer.height) << "the entries stay below the story text";
  EXPECT_GT(longer.y, Object<RectTransform>("Locked1")->WorldRect().y) << "the locked entry comes after the buttons";

  // The chain of events is emptied, which ends the story line, and the raised rank is what brings
  // the rank sub-window after the results page.
  State after = After(DataManager::state());
  after.rank = 310;
  ServeSelect(5, Answer(after, Outcome({StoryChange{"money", {}, "+=", "30"}, StoryChange{"karma", {}, "-=", "2"},
                                        StoryChange{"rank", {}, "+=", "60"}})));
  ASSERT_TRUE(Press(ControlName::VARIANTS[0]));
  ASSERT_TRUE(WaitForControl(ControlName::LUCK_PAY));
  ExpectTidy("luck boost with stats");
  // Declining sends the choice without spending karma, and the consequences open on the answer
  // scripted above for variant 5.
  ASSERT_TRUE(Press(ControlName::LUCK_DECLINE));
  ASSERT_TRUE(WaitForControl(ControlName::CONSEQUENCES_CONTINUE));
  ExpectTidy("consequences");
  ASSERT_TRUE(Press(ControlName::CONSEQUENCES_CONTINUE));
  ASSERT_TRUE(WaitForControl(ControlName::RESULTS_CONTINUE));
  ExpectTidy("results page");
  const Rect money = Object<RectTransform>("MoneyRow")->WorldRect();
  const Rect karma = Object<RectTransform>("KarmaRow")->WorldRect();
  EXPECT_GT(money.y, karma.y) << "rows read from the top";
  EXPECT_FALSE(money.Intersection(karma).height > 0);
  ASSERT_TRUE(Press(ControlName::RESULTS_CONTINUE));
  ASSERT_TRUE(WaitFor([] { return Shown("RankWindow"); }));
  ASSERT_TRUE(WaitForControl(ControlName::RESULTS_CONTINUE));
  ExpectTidy("rank sub-window");
}

// As many belongings as a character may hold: the list is dragged to its last row, whose item opens;
// opened again with a few, it starts at the top and a drag does not move it.
TEST_F(GameSceneLayoutTest, BelongingsLongerThanTheCardScrollToTheirLastItem) {
  Item tea;
  tea.id = 1;
  tea.nameCode = "item_tea";
  tea.category = "food";
  State state = Serving();
  // One item for each slot the window has, so the last index is a filled slot and the list is as
  // long as it can be shown.
  state.inventory = std::vector<Item>(ControlName::INVENTORY_SLOTS.size(), tea);
  Open(state);
  ASSERT_TRUE(PanelBack());
  ASSERT_TRUE(Press(ControlName::INVENTORY_OPEN));
  ASSERT_TRUE(WaitForControl(ControlName::INVENTORY_SLOTS[0]));
  const size_t last = ControlName::INVENTORY_SLOTS.size() - 1;
  EXPECT_FALSE(Reachable(ControlName::INVENTORY_SLOTS[last])) << "below the card's edge";
  const Vector2 start = RectOf(ControlName::INVENTORY_SLOTS[0]).center();
  // Since y grows upward, adding to it drags the list up and brings the later rows into view.
  EventSystem::Drag(start, {start.x, start.y + 3000});
  RunFor(0.2);
  EXPECT_FALSE(Reachable(ControlName::REMOVE_ITEM)) << "a drag is no tap";
  EXPECT_FALSE(Reachable(ControlName::INVENTORY_SLOTS[0]));
  ASSERT_TRUE(Press(ControlName::INVENTORY_SLOTS[last]));
  ASSERT_TRUE(WaitForControl(ControlName::REMOVE_ITEM));
  EXPECT_EQ(InventoryManager::instance()->selected, static_cast<int>(last));
  ASSERT_TRUE(Press(ControlName::CLOSE_ITEM));
  ASSERT_TRUE(Press(ControlName::CLOSE_INVENTORY));

  // Replaced while the window is closed, so the next opening has to lay out three items in place
  // of the full list.
  DataManager::state().inventory = std::vector<Item>(3, tea);
  ASSERT_TRUE(PanelBack());
  ASSERT_TRUE(Press(ControlName::INVENTORY_OPEN));
  ASSERT_TRUE(WaitForControl(ControlName::INVENTORY_SLOTS[0]));
  const Rect top = RectOf(ControlName::INVENTORY_SLOTS[0]);
  // The starting point was taken before the long drag, so equality shows that the earlier scroll
  // position was not kept.
  EXPECT_FLOAT_EQ(top.center().y, start.y) << "the list starts at its first row";
  EventSystem::Drag(top.center(), {top.center().x, top.center().y + 600});
  RunFor(0.2);
  EXPECT_FLOAT_EQ(RectOf(ControlName::INVENTORY_SLOTS[0]).y, top.y) << "a short list stands still";
  // Three items fill slots 0 to 2, so slot 3 must stay out of reach.
  EXPECT_FALSE(Reachable(ControlName::INVENTORY_SLOTS[3]));
}

}  // namespace

// A notch across the top of the screen: the counters and the panel's controls move below it, while the
// location's picture still spreads under it.
TEST_F(GameSceneLayoutTest, ControlsAndCountersKeepClearOfANotch) {
  constexpr float kNotch = 120;
  // The safe area is shared by the whole process. Resetting it in a destructor also covers a
  // failed ASSERT, which returns early and would otherwise leave the notch in place for the tests
  // that follow.
  struct ScreenBack {
    ~ScreenBack() { Screen::Reset(); }
  } screenBack;
  // Cuts 120 units off the top and leaves the other edges alone. It is set before the scene is
  // built, so the first layout already has to respect it.
  Screen::SetSafeArea({0, 0, Screen::kCanvasWidth, Screen::kCanvasHeight - kNotch});
  Open();
  ASSERT_TRUE(PanelBack());
  for (const auto& control : EventSystem::VisibleControls()) {
    EXPECT_LE(control.rect.y + control.rect.height, Screen::kCanvasHeight - kNotch)
        << control.control->gameObject()->name;
  }
  // The counter is not a control, so the loop above does not measure it.
  const Rect money = Object<RectTransform>("MoneyCounter")->WorldRect();
  EXPECT_LE(money.y + money.height, Screen::kCanvasHeight - kNotch);
  const Rect picture = Object<RectTransform>("Picture")->WorldRect();
  EXPECT_EQ(picture.y + picture.height, Screen::kCanvasHeight);
}

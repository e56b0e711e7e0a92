/*
 * Checks three components that derive a panel's size from something it shows, and the number
 * formatting beside them. The game's fitter is driven by direct Fit() calls, the library's by
 * running frames, and the counter's by SetCounterTo or SetText; the tests then read sizeDelta
 * back. Two classes share the name ChildContentFitter: unqualified it is the game's, with the
 * Ostrel prefix the library's. The library and counter tests build on fixtures whose SetUp fixes
 * the sizes that the expected numbers are worked out from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ostrel/ChildContentFitter.h"
#include "ostrel/CounterFitter.h"
#include "ostrel/NumberFormat.h"
#include "ostrel/game/ChildContentFitter.h"
#include "platform/ui/Text.h"
#include "tests/support/EngineFixture.h"

namespace {

using Ostrel::FitMode;

// ---- the game's fitter: on request, content plus margins, at least the minimums ----

struct PanelCase {
  const char* name;
  Vector2 content;
  Vector2 minimum;
  Vector2 expected;
};

TEST_F(EngineFixture, GameFitterWrapsTheContentWithItsMarginsAndMinimums) {
  const std::vector<PanelCase> cases{
      {"margins added on both axes", {300, 120}, {0, 0}, {300 + 10 + 20, 120 + 5 + 15}},
      {"narrow text takes the minimum width", {40, 200}, {400, 0}, {400, 200 + 5 + 15}},
      {"short text takes the minimum height", {500, 10}, {0, 150}, {500 + 10 + 20, 150}},
      {"minimum below the fitted size is ignored", {500, 300}, {100, 100}, {530, 320}},
  };
  // Each case builds a new panel, so no size carries over from the case before.
  for (const auto& c : cases) {
    GameObject* panel = GameObject::Create("Panel");
    auto* content = GameObject::Create("Text", panel)->AddComponent<RectTransform>();
    content->sizeDelta = c.content;
    auto* fitter = panel->AddComponent<ChildContentFitter>();
    fitter->content = content;
    fitter->left = 10;
    fitter->right = 20;
    fitter->bottom = 5;
    fitter->top = 15;
    fitter->minWidth = c.minimum.x;
    fitter->minHeight = c.minimum.y;
    // The minimum is compared with the size after margins are added, not with the bare content. A
    // height of 10 becomes 10 + 5 + 15 = 30, which is raised to 150 and not to 150 + 20.
    fitter->Fit();
    EXPECT_EQ(panel->GetComponent<RectTransform>()->sizeDelta, c.expected) << c.name;
  }
}

TEST_F(EngineFixture, GameFitterOnlyFitsWhenAsked) {
  GameObject* panel = GameObject::Create("Panel");
  auto* own = panel->AddComponent<RectTransform>();
  own->sizeDelta = {77, 88};
  auto* fitter = panel->AddComponent<ChildContentFitter>();
  fitter->Fit();  // no content yet: nothing to measure
  EXPECT_EQ(own->sizeDelta, Vector2(77, 88));

  auto* content = GameObject::Create("Text", panel)->AddComponent<RectTransform>();
  content->sizeDelta = {200, 50};
  fitter->content = content;
  // Content is assigned by now, so a fitter that worked by itself each frame would change the size
  // here.
  Frames(3);
  EXPECT_EQ(own->sizeDelta, Vector2(77, 88));
  // Margins and minimums are left at their defaults, so the result also shows that the defaults
  // add nothing to the 200 x 50 content.
  fitter->Fit();
  EXPECT_EQ(own->sizeDelta, Vector2(200, 50));
}

// ---- the library's fitter: every frame, a mode per axis ----

struct ModeCase {
  FitMode horizontal;
  FitMode vertical;
  Vector2 expected;
};

class LibraryFitter : public EngineFixture {
 protected:
  RectTransform* target = nullptr;
  RectTransform* own = nullptr;
  Ostrel::ChildContentFitter* fitter = nullptr;

  // The target is built but not assigned to the fitter, so each test decides when fitting can
  // begin. The panel's own 11 x 22 differs from every fitted size, which makes an untouched axis
  // easy to tell.
  void SetUp() override {
    GameObject* panel = GameObject::Create("Panel");
    own = panel->AddComponent<RectTransform>();
    own->sizeDelta = {11, 22};
    target = GameObject::Create("Content", panel)->AddComponent<RectTransform>();
    target->sizeDelta = {300, 80};
    fitter = panel->AddComponent<Ostrel::ChildContentFitter>();
    fitter->left = 10;
    fitter->right = 20;
    fitter->minWidth = 0;
    fitter->top = 1;
    fitter->bottom = 2;
    fitter->minHeight = 100;  // more than 80 + 1 + 2
  }
};

// WithOffsets adds the margins and then applies the minimum: 300 + 10 + 20 = 330 wide, and 80 + 1
// + 2 = 83 raised to 100 high. PrefferedSize copies the target's size and ignores both, so its
// height stays 80 despite minHeight.
TEST_F(LibraryFitter, EachAxisFollowsItsOwnMode) {
  const std::vector<ModeCase> cases{
      {FitMode::Unconstrained, FitMode::Unconstrained, {11, 22}},
      {FitMode::PrefferedSize, FitMode::Unconstrained, {300, 22}},
      {FitMode::Unconstrained, FitMode::PrefferedSize, {11, 80}},
      {FitMode::WithOffsets, FitMode::Unconstrained, {330, 22}},
      {FitMode::Unconstrained, FitMode::WithOffsets, {11, 100}},
      {FitMode::WithOffsets, FitMode::PrefferedSize, {330, 80}},
  };
  fitter->target = target;
  for (const auto& c : cases) {
    // An Unconstrained axis keeps whatever size it finds, so without this reset the result of the
    // previous case would show through.
    own->sizeDelta = {11, 22};
    fitter->Horizontal = c.horizontal;
    fitter->Vertical = c.vertical;
    Frames(1);
    EXPECT_EQ(own->sizeDelta, c.expected) << static_cast<int>(c.horizontal) << "/" << static_cast<int>(c.vertical);
  }
}

// Grows its target during Update, as a typing text does.
class Grower : public Component {
 public:
  Ref<RectTransform> grown;

 protected:
  void Update() override { grown->sizeDelta.y += 50; }
};

// The target starts at 80 and grows by 50 a frame, so one frame must give 130 and two more 230. A
// fitter that ran before the growth would lag one step behind and show 80 after the first frame.
TEST_F(LibraryFitter, FitsAfterEveryUpdateOfTheSameFrame) {
  fitter->target = target;
  fitter->Vertical = FitMode::PrefferedSize;
  // Added after the fitter, so it would update after it if the fitter ran in Update.
  GameObject::Create("Typing")->AddComponent<Grower>()->grown = target;
  Frames(1);
  EXPECT_EQ(own->sizeDelta.y, 130);
  Frames(2);
  EXPECT_EQ(own->sizeDelta.y, 230);
}

// Frames without a target leave the size alone, and the fitter picks the target up in the first
// frame after it is assigned.
TEST_F(LibraryFitter, WaitsForItsTarget) {
  fitter->Horizontal = FitMode::WithOffsets;
  fitter->Vertical = FitMode::WithOffsets;
  Frames(2);
  EXPECT_EQ(own->sizeDelta, Vector2(11, 22));
  fitter->target = target;
  Frames(1);
  EXPECT_EQ(own->sizeDelta, Vector2(330, 100));
}

// ---- the counter's background ----

class Counter : public EngineFixture {
 protected:
  Ostrel::CounterFitter* fitter = nullptr;
  Text* text = nullptr;
  RectTransform* bg = nullptr;

  // The text child has to exist before the fitter is added, because the fitter looks for it on
  // creation. The width used below is minSize plus deltaSize for each place beyond minDigits. The
  // background's height of 64 is there to show that only the width is changed.
  void SetUp() override {
    GameObject* root = GameObject::Create("KarmaCounter");
    bg = GameObject::Create("Background", root)->AddComponent<RectTransform>();
    bg->sizeDelta = {1, 64};
    text = GameObject::Create("Value", root)->AddComponent<Text>();
    fitter = root->AddComponent<Ostrel::CounterFitter>();
    fitter->bg = bg;
    fitter->minDigits = 2;
    fitter->minSize = 40;
    fitter->deltaSize = 12;
  }
};

TEST_F(Counter, FindsItsTextAmongTheChildrenWhenCreated) { EXPECT_EQ(fitter->counter.get(), text); }

// 123 has one digit past the minimum of two, so 40 + 12 = 52; 2147483647 has ten, so 40 + 8 * 12 =
// 136. Negative values stay at the minimum width however many digits they have, as -12345 shows.
TEST_F(Counter, WholeNumbersWidenPastTheMinimumDigits) {
  const std::vector<std::pair<int, float>> cases{
      {7, 40}, {42, 40}, {123, 52}, {12345, 76}, {0, 40}, {-5, 40}, {-12345, 40}, {2147483647, 136},
  };
  for (const auto& [value, width] : cases) {
    fitter->SetCounterTo(value);
    EXPECT_EQ(text->text, std::to_string(value));
    EXPECT_EQ(bg->sizeDelta.x, width) << value;
    EXPECT_EQ(bg->sizeDelta.y, 64) << value;
  }
}

struct FractionCase {
  float value;
  int digitsAfterDot;
  const char* shown;
  float width;
};

// The places counted are the integer digits, one for the point and digitsAfterDot. For 1234.5 with
// one decimal that is 4 + 1 + 1 = 6, four past the minimum, so 40 + 4 * 12 = 88.
TEST_F(Counter, FractionsCountDecimalsPointAndIntegerDigitsButNoSeparators) {
  const std::vector<FractionCase> cases{
      {3.5f, 1, "3.5", 52},         // three places: one past the minimum
      {7.0f, 0, "7", 40},           // the point is counted though none is shown
      {42.25f, 2, "42.25", 76},     // five places
      {1234.5f, 1, "1,234.5", 88},  // the separator takes no place
      {9.96f, 1, "10.0", 64},       // what is shown after rounding: four places
  };
  for (const auto& c : cases) {
    fitter->SetCounterTo(c.value, c.digitsAfterDot);
    EXPECT_EQ(text->text, c.shown);
    EXPECT_EQ(bg->sizeDelta.x, c.width) << c.shown;
  }
}

// SetText reads the number back out of the text itself. Surrounding spaces are accepted and the
// trimmed number is written back, and the width can shrink again, from 52 to 40.
TEST_F(Counter, SetTextRefitsToTheNumberShown) {
  text->text = "123";
  fitter->SetText();
  EXPECT_EQ(bg->sizeDelta.x, 52);
  text->text = " 42 ";
  fitter->SetText();
  EXPECT_EQ(bg->sizeDelta.x, 40);
  EXPECT_EQ(text->text, "42");
}

// The whole text has to be one integer that fits an int: a trailing letter, a thousands separator
// and 99999999999 are all refused. Each refusal logs one warning and leaves the 76 that 12345
// produced.
TEST_F(Counter, SetTextOnANonNumberWarnsAndKeepsTheWidth) {
  fitter->SetCounterTo(12345);
  for (const char* shown : {"", "abc", "12a", "1,234", "99999999999"}) {
    text->text = shown;
    fitter->SetText();
    EXPECT_EQ(bg->sizeDelta.x, 76) << shown;
  }
  EXPECT_EQ(log->Count(LogLevel::Warning), 5u);
  EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

// The halves used here are exact in binary, so they test the rounding rule and not a
// representation error. Rounding comes before grouping, which is why 999.5 gains a separator as
// "1,000". A negative number of decimals is accepted and shows none.
TEST(NumberFormat, GroupsThousandsAndRoundsHalvesAwayFromZero) {
  const std::vector<std::tuple<double, int, std::string>> cases{
      {1234.5, 1, "1,234.5"},
      {1000000, 0, "1,000,000"},
      {999.5, 0, "1,000"},
      {0.125, 2, "0.13"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {-1234567.891, 2, "-1,234,567.89"},
      {0, 3, "0.000"},
      {12, -1, "12"},
  };
  for (const auto& [value, decimals, shown] : cases) {
    EXPECT_EQ(Ostrel::NumberFormat::N(value, decimals), shown) << value << " N" << decimals;
  }
}

}  // namespace

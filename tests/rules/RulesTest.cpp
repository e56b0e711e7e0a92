// The story rules the game and the reference server share: how numbers read, the figures, the
// comparison of a condition, and which variants are offered.
#include <gtest/gtest.h>

#include "story/rules/Conditions.h"
#include "story/rules/Figures.h"
#include "story/rules/Numbers.h"

namespace {

// Takes value before variableValue, the reverse of the field order, so that the rarely needed one
// can be left out. C("other_legal", "==", "2", "16") compares with 2 and carries the item id 16.
EventCondition C(const char* name, const char* op, OptionalText value, OptionalText variableValue = std::nullopt) {
  return EventCondition{name, std::move(variableValue), op, std::move(value)};
}

State Holding(std::initializer_list<std::pair<int, const char*>> items) {
  State state;
  state.rank = 300;
  state.age = 25;
  // Makes the inventory exist even for an empty list; a state without one is a case of its own.
  state.inventory.emplace();
  for (const auto& [id, category] : items) {
    Item item;
    item.id = id;
    item.category = category;
    state.inventory->push_back(item);
  }
  return state;
}

// The whole text must be digits with at most a minus in front. Leading zeros pass, while a plus, a
// space or trailing letters refuse the text, and a number one past either end of the range gives
// nothing instead of wrapping round.
TEST(Rules, ReadIntTakesOnlyAPlainDecimalInt32) {
  struct Case {
    OptionalText text;
    std::optional<std::int32_t> value;
  };
  // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int
  // and the minus is applied only after the literal is read.
  const std::vector<Case> cases = {
      {"299", 299},
      {"-15", -15},
      {"0", 0},
      {"-0", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"+299", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
      {"-", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"12abc", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
      {"alcohol", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("null"));
    EXPECT_EQ(Rules::ReadInt(c.text), c.value);
  }
  // The view covers one character of "42". Reading on to the terminating null, as C string
  // functions do, would give 42.
  EXPECT_EQ(Rules::ReadInt(std::string_view("42", 1)), 4) << "reads the view, not past it";
}

TEST(Rules, ConditionOperatorsWithAndWithoutTheFigure) {
  struct Case {
    const char* op;
    std::int32_t figure, value;
    // No value means that the operator is not known, which is kept apart from a comparison that
    // fails.
    std::optional<bool> present;  // Compare(op, figure, value)
    // A missing figure is not simply 0. "> -1" holds for a figure of 0 but not for a missing one,
    // and "< 300" fails without a figure although 0 is below 300. What does hold is "< 1", "== 0"
    // and "!=" with a value other than 0.
    bool absent;                  // HoldsWithoutFigure(op, value)
  };
  const std::vector<Case> cases = {
      {"<", 299, 300, true, false},      {"<", 300, 300, false, false},   {"<", 0, 1, true, true},
      {">", 301, 300, true, false},      {">", 300, 300, false, false},   {">", 0, -1, true, false},
      {"==", 300, 300, true, false},     {"==", 1, 0, false, true},       {"!=", 300, 300, false, true},
      {"!=", 0, 3, true, true},          {"!=", 0, 0, false, false},      {">=", 300, 300, std::nullopt, false},
      {"<=", 0, 1, std::nullopt, false}, {"", 0, 0, std::nullopt, false}, {"=", 0, 0, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.figure) + " " + std::to_string(c.value));
    EXPECT_EQ(Rules::Compare(c.op, c.figure, c.value), c.present);
    EXPECT_EQ(Rules::HoldsWithoutFigure(c.op, c.value), c.absent);
  }
}

TEST(Rules, FiguresCountItemsByCategoryAndTheIllegalOnes) {
  State state = Holding({{16, "alcohol"}, {16, "alcohol"}, {1, "food"}, {7, "narco"}, {8, ""}});
  state.cmRelations = 2;
  state.debt = 1;
  const Rules::FigureTable figures = Rules::Figures(state);
  // Two copies of item 16 count as two. illegalThings is 3 from two alcohol and one narco; the
  // food and the item without a category add nothing. The key cmrelations is all lower case,
  // unlike the field it comes from.
  const Rules::FigureTable expected = {{"age", 25},         {"cmrelations", 2}, {"rank", 300}, {"debt", 1},
                                       {"alcohol", 2},      {"food", 1},        {"narco", 1},  {"", 1},
                                       {"illegalThings", 3}};
  EXPECT_EQ(figures, expected);

  State empty;
  // Even with no inventory the illegalThings key is there with 0; at() would throw if it were left
  // out.
  empty.inventory.reset();
  EXPECT_EQ(Rules::Figures(empty).at("illegalThings"), 0);

  for (const char* category : {"weapon", "alcohol", "narco", "other_illegal"}) {
    EXPECT_TRUE(Rules::IsIllegalCategory(category)) << category;
  }
  // The match is exact: a capital letter or a trailing space makes another category, and
  // other_legal differs from other_illegal.
  for (const char* category : {"", "food", "drug", "Narco", "narco ", "other_legal"}) {
    EXPECT_FALSE(Rules::IsIllegalCategory(category)) << category;
  }
}

TEST(Rules, WhichVariantsAreOffered) {
  const State state = Holding({{16, "alcohol"}, {16, "alcohol"}, {1, "food"}});
  struct Case {
    const char* what;
    std::vector<EventCondition> conditions;
    bool offered;
  };
  // Conditions are joined by "or": rank > 900 fails at 300, but one food is enough. other_legal
  // breaks this rule. With "<", ">", "==" or "!=" its result is final: no item 10 is held, 0 > 0
  // fails, and the food condition after it is not asked. With "<=" it decides nothing and the next
  // one is tried. Its item id comes as text in the fourth argument, and an id that is no number
  // counts 0 items, so "== 0" holds for "knife". PerkCat accepts just "==" and compares category
  // names, not numbers.
  const std::vector<Case> cases = {
      {"no conditions", {}, true},
      {"rank above 300 fails at 300", {C("rank", ">", "300")}, false},
      {"rank below 301", {C("rank", "<", "301")}, true},
      {"absent figure with < 1", {C("weapon", "<", "1")}, true},
      {"absent figure with < 2", {C("weapon", "<", "2")}, false},
      {"absent figure with == 0", {C("weapon", "==", "0")}, true},
      {"absent figure with != 3", {C("weapon", "!=", "3")}, true},
      {"absent figure with > -1", {C("weapon", ">", "-1")}, false},
      {"illegal things counted", {C("illegalThings", "==", "2")}, true},
      {"any condition suffices", {C("rank", ">", "900"), C("food", ">", "0")}, true},
      {"other_legal decides alone", {C("other_legal", ">", "0", "10"), C("food", ">", "0")}, false},
      {"other_legal counts copies by id", {C("other_legal", "==", "2", "16")}, true},
      {"other_legal with another operator goes on", {C("other_legal", "<=", "1", "16"), C("food", ">", "0")}, true},
      {"other_legal without an item id counts none", {C("other_legal", "==", "0", "knife")}, true},
      {"PerkCat names a held category", {C("PerkCat", "==", "alcohol")}, true},
      {"PerkCat names a category not held", {C("PerkCat", "==", "sweets")}, false},
      {"PerkCat with another operator", {C("PerkCat", "!=", "alcohol")}, false},
      {"unknown operator", {C("rank", ">=", "1")}, false},
      {"a signed number is no number", {C("rank", "<", "+301")}, false},
      {"a padded number is no number", {C("rank", "<", " 301")}, false},
      {"a null value", {C("rank", "<", std::nullopt)}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Rules::IsOffered(state, c.conditions), c.offered);
    // DecideOffer works from a figure table and an inventory, IsOffered from the whole state.
    // Testing both against the same column keeps the two entries in agreement.
    EXPECT_EQ(Rules::DecideOffer(Rules::Figures(state), state.inventory, c.conditions).offered, c.offered);
  }
  // No condition list at all is treated like an empty one.
  EXPECT_TRUE(Rules::IsOffered(state, std::nullopt));
}

TEST(Rules, AnOtherLegalConditionWithoutAnItemIdIsReported) {
  const State state = Holding({{16, "alcohol"}});
  // rank > 900 fails and passes on. "knife" counts 0, so "== 1" fails and ends the search. The
  // third condition would hold, with one item 16, so a refusal proves that it was not reached.
  const std::vector<EventCondition> conditions = {C("rank", ">", "900"), C("other_legal", "==", "1", "knife"),
                                                  C("other_legal", "==", "1", "16")};
  const Rules::OfferDecision decision = Rules::DecideOffer(Rules::Figures(state), state.inventory, conditions);
  EXPECT_FALSE(decision.offered) << "no knife counted, and the first other_legal condition decides";
  EXPECT_TRUE(decision.itemIdUnread);
  EXPECT_EQ(decision.unreadItemId, "knife");

  // With an id that reads as a number the flag stays down, so it marks the unreadable id and not
  // other_legal as such.
  const std::vector<EventCondition> readable = {C("other_legal", "==", "1", "16")};
  EXPECT_FALSE(Rules::DecideOffer(Rules::Figures(state), state.inventory, readable).itemIdUnread);
}

}  // namespace

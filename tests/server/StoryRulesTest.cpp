// The story rules on exact numbers: the fixture events of rule_events.json beside the real story.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "server/Content.h"
#include "server/StoryRules.h"
#include "tests/server/ServerTestContent.h"

namespace {

// The story is loaded once for the whole suite, since SetUpTestSuite runs before the first test,
// while rules is a plain member and so is built anew for each test. A test starts from a fresh
// Character, sets a few fields by hand, then goes through Answer to look at an outcome, or calls
// rules directly when it checks a refusal, a move or a purchase. The expected numbers are those of
// the fixture events 900001 and 900002, so a change to one of their variants moves the
// expectations here.
class StoryRulesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = new ServerTestContent();
    Result<Content> loaded = Content::Load(files_->StoryDir());
    ASSERT_TRUE(loaded) << loaded.Error();
    content_ = new Content(std::move(loaded).Value());
  }
  static void TearDownTestSuite() {
    // The two go in the reverse order of their creation, so content_ is gone before the files it
    // was loaded from.
    delete content_;
    delete files_;
  }

  // A fixed seed and a callable that returns a constant make a run repeatable. The initializer
  // dereferences content_, which works because GoogleTest creates the test object after
  // SetUpTestSuite has filled it.
  StoryRules rules{*content_, 7, [] { return std::int64_t{1000}; }};

  // Makes a new character through the rules themselves, so a test changes only the fields it is
  // about. An empty fault means success. The check is an EXPECT because an ASSERT returns without
  // a value and would not compile in a function that returns a State.
  State Character(std::string_view category = "lite", const std::string& id = "42") {
    State state;
    EXPECT_FALSE(rules.NewCharacter(category, id, 0, state));
    return state;
  }

  // Puts the event in place as pending and answers it, without going through Move, so a test can
  // pick the fixture event it needs. The state is taken by value: the caller's copy keeps its
  // numbers, and several tests answer the same state more than once. The outcome is in data.state.
  // The fault's message is read only when the check fails, so an empty fault is not dereferenced.
  SelectVariantData Answer(State state, std::int64_t eventId, std::int64_t variantId, bool useKarma = false) {
    state.currentEvent = eventId;
    SelectVariantData data;
    const auto fault = rules.Select(std::move(state), variantId, useKarma, data);
    EXPECT_FALSE(fault) << fault->message;
    return data;
  }

  // Counts copies, as the belongings may hold the same id more than once. The inventory must be
  // present, since the optional is dereferenced without a check.
  static int Count(const State& state, int itemId) {
    return static_cast<int>(std::count_if(state.inventory->begin(), state.inventory->end(),
                                          [&](const Item& item) { return item.id == itemId; }));
  }

  // Returns the first reported change of that name, or null when the answer did not report one,
  // which some tests expect. The pointer leads into data, so data must outlive it.
  static const StoryChange* FindChange(const SelectVariantData& data, std::string_view name) {
    for (const auto& change : *data.aftermath->changes) {
      if (change.variableName == name) return &change;
    }
    return nullptr;
  }

  static inline ServerTestContent* files_ = nullptr;
  static inline Content* content_ = nullptr;
};

TEST_F(StoryRulesTest, NewCharactersFollowTheirCategory) {
  for (const char* category : {"lite", "middle", "hard", "infinite"}) {
    SCOPED_TRACE(category);
    const CategoryDef& def = *content_->FindCategory(category);
    const State state = Character(category);
    EXPECT_EQ(state.status, "alive");
    EXPECT_EQ(state.crime->category, category);
    // The comparison goes through string_view so that it compares the characters, not two
    // pointers. The endless category has no length to serve and its term stays 0; the other three
    // draw theirs from the range of their definition.
    if (std::string_view(category) == "infinite") {
      EXPECT_EQ(state.term, 0);
    } else {
      EXPECT_GE(state.term, def.term.min);
      EXPECT_LE(state.term, def.term.max);
    }
    EXPECT_GE(state.rank, def.rank.min);
    EXPECT_LE(state.rank, def.rank.max);
    EXPECT_EQ(state.step, 0);
    EXPECT_EQ(state.cmRelations, 1);
    EXPECT_TRUE(state.cmFirstNameCode && state.cmCrime);
    EXPECT_EQ(state.shop->size(), static_cast<std::size_t>(content_->balance.shopSize));
    EXPECT_TRUE(std::any_of(state.quests->begin(), state.quests->end(),
                            [](const Quest& quest) { return quest.nameCode == Content::kShareQuest; }));
    // The extra one is the share quest looked for above, which comes on top of the number the
    // category defines.
    EXPECT_EQ(static_cast<int>(state.quests->size()), def.quests + 1);
    ASSERT_TRUE(state.nextEvents.has_value()) << "present and empty, not null";
    EXPECT_TRUE(state.nextEvents->empty());
  }
  // The known name is "middle", so "medium" is refused with a fault instead of falling back to
  // some default category.
  State none;
  const auto fault = rules.NewCharacter("medium", "1", 0, none);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->status, 400);
}

TEST_F(StoryRulesTest, SameSeedAndChoicesReplayTheSameGame) {
  // Plays up to twelve turns with rules of its own, so no draw made elsewhere can shift the
  // result. The trail holds the id of the event and the success of each turn, then the final money
  // and rank, so a difference in the choice of events or in the outcomes shows up when two trails
  // are compared.
  auto play = [&](std::uint64_t seed) {
    StoryRules seeded(*content_, seed, [] { return std::int64_t{0}; });
    State state;
    seeded.NewCharacter("lite", "7", 0, state);
    std::vector<std::int64_t> trail;
    // The loop also stops when the character dies or is freed, because Move refuses a state that
    // has ended. Trails may therefore differ in length.
    for (int turn = 0; turn < 12 && state.status == "alive"; ++turn) {
      const EventDef* event = nullptr;
      EXPECT_FALSE(seeded.Move(state, event));
      trail.push_back(event->event.id);
      SelectVariantData data;
      // Taking the last variant each time keeps the choices a function of the events met, so the
      // seed is the one thing that differs between two calls of play.
      EXPECT_FALSE(seeded.Select(state, (*event->event.variants).back().id, false, data));
      trail.push_back(data.isSuccess);
      state = *data.state;
    }
    trail.push_back(state.money);
    trail.push_back(state.rank);
    return trail;
  };
  EXPECT_EQ(play(5), play(5));
  // This holds for these two seeds. A change in the order or number of random draws alters both
  // trails, and the pair must still differ afterwards.
  EXPECT_NE(play(5), play(6));
}

TEST_F(StoryRulesTest, EveryChangeIsAppliedWithinItsBoundsAndReportedAsApplied) {
  State state = Character();
  // The starting values are picked to hit the bounds. Variant 9000011 gives 10 money, so 20
  // becomes 30, and takes 500 karma, of which only 30 is there to take. The strength is already at
  // its top, so a raise has no room.
  state.money = 20;
  state.karma = 30;
  state.strength = content_->balance.skills.max;
  state.cmRelations = 1;
  // The variant takes item 5 away, so one copy must be held for the removal to have something to
  // report.
  state.inventory->push_back(content_->FindItem(5)->item);
  const int termBefore = state.term;
  std::vector<int> shopBefore;
  for (const auto& item : *state.shop) shopBefore.push_back(item.id);

  const SelectVariantData data = Answer(state, 900001, 9000011);
  const State& s = *data.state;
  EXPECT_TRUE(data.isSuccess);
  EXPECT_EQ(s.money, 30);
  EXPECT_EQ(s.karma, 0) << "karma never goes below zero";
  EXPECT_EQ(FindChange(data, "karma")->value, "30") << "the change reports what was taken";
  EXPECT_EQ(s.rank, content_->balance.rank.max);
  EXPECT_EQ(s.maxRank, content_->balance.rank.max);
  EXPECT_EQ(s.strength, content_->balance.skills.max);
  EXPECT_EQ(FindChange(data, "stats"), nullptr) << "a skill already at its top does not show as raised";
  EXPECT_EQ(s.cmRelations, 2);
  EXPECT_EQ(s.location->id, 6);
  EXPECT_EQ(s.location->type, "closed");
  EXPECT_EQ(s.nickName, "nick_pl_fox");
  EXPECT_EQ(s.debt, 1);
  // The informer flag, like the debt, is kept twice: as a field of the state and as an entry in
  // variables. Both must move together, because event conditions can read the entry through a
  // "var:" name.
  EXPECT_EQ(s.informer, 1);
  EXPECT_EQ(s.variables->at("debt"), 1);
  EXPECT_EQ(s.variables->at("informer"), 1);
  EXPECT_EQ(s.variables->at("isinformer"), 1);
  EXPECT_EQ(s.variables->at("help"), 2);
  // The sentence grows by three months although no month is served, so term and termCounter move
  // independently of each other.
  EXPECT_EQ(s.term, termBefore + 3);
  EXPECT_EQ(Count(s, 1), 2);
  EXPECT_EQ(Count(s, 5), 0);
  EXPECT_EQ(data.addedItems->size(), 2u);
  ASSERT_EQ(data.removedItems->size(), 1u);
  EXPECT_EQ(data.removedItems->front().id, 5);
  EXPECT_TRUE(data.shopUpdated);
  std::vector<int> shopAfter;
  for (const auto& item : *s.shop) shopAfter.push_back(item.id);
  EXPECT_NE(shopAfter, shopBefore);
  EXPECT_EQ(*s.nextEvents, std::vector<std::int64_t>{900002});
  EXPECT_EQ(s.termCounter, 0) << "an answer that chains on takes no time";
  EXPECT_EQ(s.step, 1);
  EXPECT_EQ(s.currentEvent, -1);
  EXPECT_EQ(s.conflictEvents, 1);
  ASSERT_EQ(data.aftermath->tags->size(), 1u);
  EXPECT_EQ((*data.aftermath->tags)[0].endNode->name, "fight");
  EXPECT_EQ(data.aftermath->nameCode, "outcome_9000011_s");
}

TEST_F(StoryRulesTest, MoneyThatCannotBePaidBecomesADebt) {
  State state = Character();
  // The variant asks for more than 30. The 30 held is taken and reported, the money stops at 0,
  // and the unpaid rest is recorded as one debt, not as an amount.
  state.money = 30;
  const SelectVariantData data = Answer(state, 900001, 9000017);
  EXPECT_EQ(data.state->money, 0);
  EXPECT_EQ(FindChange(data, "money")->value, "30");
  EXPECT_EQ(data.state->debt, 1);
  EXPECT_EQ(FindChange(data, "debt")->value, "1");
}

TEST_F(StoryRulesTest, PricesAndTheLuckBoostArePaidFromThePostedState) {
  State state = Character();
  state.money = 40;
  state.karma = 10;
  const SelectVariantData boosted = Answer(state, 900001, 9000013, true);
  // The variant costs 15, so 40 leaves 25. The boost costs 4 karma, so 10 leaves 6; the plain
  // answer below keeps its 10, which shows that the karma went to the boost and not to the
  // variant.
  EXPECT_EQ(boosted.state->money, 25);
  EXPECT_EQ(boosted.state->karma, 6);
  const SelectVariantData plain = Answer(state, 900001, 9000013, false);
  EXPECT_EQ(plain.state->karma, 10);
  // With 3 karma against a cost of 4 the answer still goes through without a fault; the boost is
  // simply dropped.
  state.karma = 3;
  const SelectVariantData tooPoor = Answer(state, 900001, 9000013, true);
  EXPECT_EQ(tooPoor.state->karma, 3) << "a boost that cannot be paid is not applied";
}

TEST_F(StoryRulesTest, TheLuckBoostAndTheStatRaiseTheChance) {
  // Counts the wins over 300 characters. Each trial has its own id, and the ids are the same for
  // every call, so two counts compare the same characters under different conditions. The karma is
  // set afresh for each trial, so that a boost can be paid every time.
  auto successes = [&](int strength, bool useKarma) {
    int wins = 0;
    for (int i = 0; i < 300; ++i) {
      State state = Character("lite", fmt::format("p{}", i));
      state.strength = strength;
      state.karma = 50;
      wins += Answer(state, 900001, 9000014, useKarma).isSuccess ? 1 : 0;
    }
    return wins;
  };
  const int weak = successes(0, false);
  const int strong = successes(5, false);
  const int boosted = successes(0, true);
  // The bounds are wide because these are counts of random draws: 20 to 110 wins of 300 is roughly
  // 7 to 37 percent. The margins below ask for about 13 points more from strength 5 and about 27
  // points more from the boost.
  EXPECT_GT(weak, 20);
  EXPECT_LT(weak, 110);
  EXPECT_GT(strong, weak + 40);
  EXPECT_GT(boosted, weak + 80);
}

TEST_F(StoryRulesTest, DeathAndReleaseEndTheGame) {
  const State state = Character();
  const SelectVariantData died = Answer(state, 900001, 9000012);
  EXPECT_FALSE(died.isSuccess);
  EXPECT_EQ(died.state->status, "dead");

  const SelectVariantData freed = Answer(state, 900001, 9000015);
  EXPECT_EQ(freed.state->status, "free");

  // One month short of the end. Variant 9000018 lets a month pass, so the months served reach the
  // term and the character is freed. The event queued here would otherwise still be waiting, which
  // is why the queue has to be empty afterwards.
  State last = state;
  last.termCounter = last.term - 1;
  last.nextEvents = std::vector<std::int64_t>{900002};
  const SelectVariantData served = Answer(last, 900001, 9000018);
  EXPECT_EQ(served.state->status, "free");
  EXPECT_TRUE(served.state->nextEvents->empty()) << "nothing is chained after the end";

  // No month has been served yet, and the variant cuts the term down to what has been served, so
  // the release follows in the same answer.
  const SelectVariantData shortened = Answer(state, 900001, 9000019);
  EXPECT_LE(shortened.state->term, shortened.state->termCounter) << "the term never falls below the months served";
  EXPECT_EQ(shortened.state->status, "free");

  // After this answer three months are served, still short of the term, so the same variant that
  // freed the character above leaves this one alive.
  State early = state;
  early.termCounter = 2;
  const SelectVariantData going = Answer(early, 900001, 9000018);
  EXPECT_EQ(going.state->status, "alive");
}

TEST_F(StoryRulesTest, TheEndlessModeHasNoReleaseAndAYearlyReward) {
  State state = Character("infinite");
  // The month that passes is the twelfth, 11 + 1, which makes the yearly reward due.
  state.termCounter = 11;
  const int termBefore = state.term;
  const SelectVariantData year = Answer(state, 900001, 9000018);
  EXPECT_EQ(year.state->status, "alive");
  ASSERT_EQ(year.yearlyRewardItems->size(), 1u);
  EXPECT_TRUE(content_->FindItem(year.yearlyRewardItems->front().id)->yearly);
  EXPECT_EQ(Count(*year.state, year.yearlyRewardItems->front().id), 1);

  // The same variant frees a character of the "lite" category. Here it is accepted without a fault
  // and the state goes on.
  const SelectVariantData released = Answer(state, 900001, 9000015);
  EXPECT_EQ(released.state->status, "alive") << "release does not end the endless mode";
  // Variant 9000011 adds three months elsewhere. With no term to lengthen the number stays put,
  // and no change is reported either.
  const SelectVariantData longer = Answer(state, 900001, 9000011);
  EXPECT_EQ(longer.state->term, termBefore);
  EXPECT_EQ(FindChange(longer, "term"), nullptr);
}

// The belongings never hold more than the cap, whatever brings the item: the oldest common item goes
// first, a yearly keepsake only when nothing else is left, and the answer names what was given up.
TEST_F(StoryRulesTest, TheBelongingsKeepWithinTheirCapGivingUpTheOldestCommonItemFirst) {
  const auto cap = static_cast<std::size_t>(content_->balance.inventoryCap);
  // Builds belongings filled exactly to the cap: the listed ids first, which makes them the
  // oldest, then copies of rest. The next item that arrives is therefore one too many.
  const auto held = [&](std::vector<int> first, int rest) {
    std::vector<Item> items;
    for (int id : first) items.push_back(content_->FindItem(id)->item);
    while (items.size() < cap) items.push_back(content_->FindItem(rest)->item);
    return items;
  };
  const auto ids = [](const std::vector<Item>& items) {
    std::vector<int> out;
    for (const Item& item : items) out.push_back(item.id);
    return out;
  };
  // Items 4, 8 and 11 are yearly keepsakes in these rows; the others are common. In the first row
  // two teas arrive, 4 and 8 are passed over, and 2 and 3 go. In the second row only keepsakes are
  // held, so the teas just given are themselves the oldest common items and both go. In the third
  // row the gift is a keepsake too, so the oldest of them, 8, has to give way.
  const struct {
    const char* what;
    const char* category;
    std::vector<Item> inventory;
    std::int64_t variant;  // 9000011 gives two teas (1); 9000018 in the twelfth month a yearly reward
    std::vector<int> givenUp;
  } cases[] = {
      {"common ones, oldest first", "lite", held({4, 2, 8, 3}, 7), 9000011, {2, 3}},
      {"a new common item when keepsakes fill it", "lite", held({}, 4), 9000011, {1, 1}},
      {"the oldest keepsake when nothing else is held", "infinite", held({8}, 11), 9000018, {8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    State state = Character(c.category);
    // The twelfth month is next for every row, but 9000011 chains on and takes no time, so it
    // brings no yearly item. The term of 100 keeps the "lite" character from being released in the
    // middle of the check.
    state.termCounter = 11;
    state.term = 100;
    state.inventory = c.inventory;
    const SelectVariantData data = Answer(state, 900001, c.variant);
    EXPECT_EQ(ids(*data.givenUpItems), c.givenUp);
    EXPECT_EQ(data.state->inventory->size(), cap);
    // What was held and given, less what was given up.
    std::vector<int> expected = ids(c.inventory);
    // Both lists are added because a row may be filled by either. Removed items need no line of
    // their own: 9000011 takes item 5, which no row holds.
    for (const auto* given : {&*data.addedItems, &*data.yearlyRewardItems}) {
      for (const Item& item : *given) expected.push_back(item.id);
    }
    // One erase per entry, so {1, 1} removes two copies. An id in givenUp must occur among the
    // items held or given, because erasing the end iterator is undefined.
    for (int id : c.givenUp) expected.erase(std::find(expected.begin(), expected.end(), id));
    std::vector<int> after = ids(*data.state->inventory);
    std::sort(expected.begin(), expected.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, expected);
  }

  // A purchase into full belongings gives up the oldest common item too.
  State buyer = Character();
  // The money is set to the exact price, so the purchase succeeds. Item 4 is older but a keepsake,
  // so 2 goes; 4 stays in front and the purchase is appended at the back, which shows that the
  // order of age is kept.
  buyer.inventory = held({4, 2}, 7);
  const Item offered = buyer.shop->front();
  buyer.money = offered.priceInStore;
  ASSERT_FALSE(rules.Buy(buyer, offered.id));
  EXPECT_EQ(buyer.inventory->size(), cap);
  EXPECT_EQ(buyer.inventory->front().id, 4);
  EXPECT_EQ(Count(buyer, 2), 0);
  EXPECT_EQ(buyer.inventory->back().id, offered.id);
}

TEST_F(StoryRulesTest, MonthsBringBirthdaysRestocksAndTheCellmatesRelease) {
  State state = Character();
  state.term = 100;
  state.termCounter = 5;
  state.birthdayMod = 7;  // the month served becomes 6, and 6 + 7 is no birthday
  // The sum of the month served and birthdayMod has to be a multiple of twelve for a birthday; 13
  // is not.
  state.cmTerm = 40;
  state.cmTermCounter = 10;
  const int age = state.age;
  const SelectVariantData month = Answer(state, 900001, 9000018);
  EXPECT_EQ(month.state->termCounter, 6);
  EXPECT_TRUE(month.shopUpdated) << "the shop restocks every six months";
  EXPECT_EQ(month.state->age, age);
  EXPECT_FALSE(month.newCellmate);

  state.birthdayMod = 6;  // 6 + 6 = 12: a birthday
  EXPECT_EQ(Answer(state, 900001, 9000018).state->age, age + 1);

  // One more month brings the cellmate to 40 of 40 months, so a new one moves in, with relations
  // back at 1 and time of their own still to serve.
  state.cmTermCounter = 39;
  const SelectVariantData gone = Answer(state, 900001, 9000018);
  EXPECT_TRUE(gone.newCellmate);
  EXPECT_FALSE(gone.oldCellmateDead);
  EXPECT_EQ(gone.state->cmRelations, 1);
  EXPECT_LT(gone.state->cmTermCounter, gone.state->cmTerm);

  // The variant kills the cellmate. Both ways out set newCellmate, so oldCellmateDead is what
  // tells a death from a release.
  const SelectVariantData killed = Answer(state, 900001, 9000016);
  EXPECT_TRUE(killed.newCellmate);
  EXPECT_TRUE(killed.oldCellmateDead);
}

TEST_F(StoryRulesTest, ASearchTakesTheNamedCategoriesAndSeveralMonthsPass) {
  State state = Character();
  state.term = 100;
  state.termCounter = 20;
  // Of these five items one copy of 1 and one of 16 must survive the search. The repeated 18
  // matters, because a search by category must not stop at the first copy it finds.
  for (int id : {14, 18, 18, 1, 16}) state.inventory->push_back(content_->FindItem(id)->item);
  const SelectVariantData data = Answer(state, 900001, 9000010);
  EXPECT_EQ(data.removedItems->size(), 3u);
  EXPECT_EQ(Count(*data.state, 1), 1);
  EXPECT_EQ(Count(*data.state, 16), 1);
  // One answer moves the count from 20 to 26, so months may pass several at a time.
  EXPECT_EQ(data.state->termCounter, 26);
}

TEST_F(StoryRulesTest, QuestsCountTagsAndPayTheirPrize) {
  State state = Character();
  Quest quest;
  quest.id = 1;
  quest.nameCode = "quest_fighter";
  quest.prizeType = "money";
  quest.prize = 40;
  quest.targetValue = 2;
  // One tagged outcome short of the target of 2. Variant 9000011 carries the tag "fight", so this
  // quest completes in the answer, while the second one asks for "help" and has to stay at 0.
  quest.counter = 1;
  quest.tags = std::vector<RelTag>{RelTag{1, Tag{Content::TagId("fight"), "fight"}, ">=", "2"}};
  Quest karmaQuest = quest;
  karmaQuest.id = 3;
  karmaQuest.prizeType = "karma";
  karmaQuest.prize = 7;
  karmaQuest.counter = 0;
  karmaQuest.tags = std::vector<RelTag>{RelTag{3, Tag{Content::TagId("help"), "help"}, ">=", "2"}};
  state.quests = std::vector<Quest>{quest, karmaQuest};
  state.money = 0;
  // Enough karma that the variant's 500 can be taken in full. From a small amount the result would
  // stop at 0 and a prize of 7 paid by mistake could be harder to tell apart.
  state.karma = 1000;
  const SelectVariantData data = Answer(state, 900001, 9000011);
  EXPECT_EQ(data.state->karma, 1000 - 500) << "a quest without the outcome's tag pays nothing";
  EXPECT_EQ(data.state->quests->at(1).counter, 0);
  ASSERT_EQ(data.complitedQuests->size(), 1u);
  EXPECT_TRUE(data.complitedQuests->front().isComplited);
  // The variant's own 10 and the quest's prize of 40 are both added to an empty purse.
  EXPECT_EQ(data.state->money, 10 + 40);
  EXPECT_TRUE(data.state->quests->front().isComplited);
  EXPECT_EQ(data.state->quests->size(), 3u) << "a completed quest makes room for a new one";
  EXPECT_EQ(*data.state->lastQuests, std::vector<std::int64_t>{1});

  // The same tag comes again for a quest that is already marked complete and still in the list. It
  // must not count or pay a second time.
  const SelectVariantData again = Answer(*data.state, 900001, 9000011);
  EXPECT_TRUE(again.complitedQuests->empty()) << "a quest is completed once";

  State helper = Character();
  // From 1 of 2, so the "help" outcome of 9000022 completes it: 2 held, 2 from the variant and 7
  // from the prize make 11.
  karmaQuest.counter = 1;
  helper.quests = std::vector<Quest>{karmaQuest};
  helper.karma = 2;
  const SelectVariantData helped = Answer(helper, 900002, 9000022);
  ASSERT_EQ(helped.complitedQuests->size(), 1u);
  EXPECT_EQ(helped.state->karma, 2 + 2 + 7);
}

TEST_F(StoryRulesTest, AMoveFollowsThePendingEventTheChainAndThenTheLocation) {
  State state = Character();
  const EventDef* event = nullptr;

  state.currentEvent = 900002;
  ASSERT_FALSE(rules.Move(state, event));
  EXPECT_EQ(event->event.id, 900002) << "a lost answer is given again";

  // The value -1 means that no event is pending, so Move turns to the queue. It takes the first
  // id, removes it and makes it pending; 900001 stays for the next move.
  state.currentEvent = -1;
  state.nextEvents = std::vector<std::int64_t>{900002, 900001};
  ASSERT_FALSE(rules.Move(state, event));
  EXPECT_EQ(event->event.id, 900002);
  EXPECT_EQ(state.currentEvent, 900002);
  EXPECT_EQ(*state.nextEvents, std::vector<std::int64_t>{900001});

  // A new character has neither a pending nor a chained event, so Move picks by location. Many ids
  // are tried because a single draw could match the location by chance.
  for (int i = 0; i < 40; ++i) {
    State closed = Character("lite", fmt::format("c{}", i));
    closed.step = 5;
    closed.location = *content_->FindLocation(5);
    ASSERT_FALSE(rules.Move(closed, event));
    const EventDef& def = *content_->FindEvent(event->event.id);
    EXPECT_NE(std::find(def.locations.begin(), def.locations.end(), 5), def.locations.end())
        << "event " << event->event.id << " happened in a closed location it does not list";
    EXPECT_FALSE(def.chainOnly);
  }
}

TEST_F(StoryRulesTest, AMovePicksOnlyEventsWhoseConditionsHold) {
  for (int i = 0; i < 60; ++i) {
    State state = Character("lite", fmt::format("m{}", i));
    state.step = 3 + i;
    // Spreads the ranks over 0 to 799 so that different events come into reach: i = 21 gives 777,
    // and i = 22 gives 814 and wraps to 14. The debt and the location change with i too, so the
    // combinations vary.
    state.rank = (i * 37) % 800;
    state.debt = i % 2;
    state.location = content_->locations[static_cast<std::size_t>(i) % 4];
    const EventDef* event = nullptr;
    ASSERT_FALSE(rules.Move(state, event));
    EXPECT_GE(state.rank, event->event.minRank);
    EXPECT_LE(state.rank, event->event.maxRank);
    EXPECT_FALSE(event->chainOnly);
    // The picked event is appended to the history, newest last.
    EXPECT_EQ(state.lastEvents->back(), event->event.id);
  }
}

TEST_F(StoryRulesTest, UnplayableRequestsAreRefusedWith400) {
  const State state = Character();
  SelectVariantData data;
  const EventDef* event = nullptr;
  struct Case {
    const char* what;
    std::int64_t currentEvent;
    std::int64_t variant;
  };
  // The last row uses a variant that exists but belongs to another event, so looking up the
  // variant alone is not enough; it must be one of the pending event's.
  for (const Case& c : {Case{"no pending event", -1, 9000011}, Case{"unknown pending event", 123456789, 9000011},
                        Case{"unknown variant", 900001, 99999999}, Case{"variant of another event", 900001, 9000021}}) {
    SCOPED_TRACE(c.what);
    State s = state;
    s.currentEvent = c.currentEvent;
    const auto fault = rules.Select(s, c.variant, false, data);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->status, 400);
  }
  State chained = state;
  chained.nextEvents = std::vector<std::int64_t>{424242};
  EXPECT_EQ(rules.Move(chained, event)->status, 400);
  State dead = state;
  dead.status = "dead";
  EXPECT_EQ(rules.Move(dead, event)->status, 400);
  State overflowing = state;
  // The largest 32-bit number: one more month would overflow, so the state is refused before any
  // arithmetic is done on it.
  overflowing.termCounter = 2147483647;
  EXPECT_EQ(rules.Move(overflowing, event)->status, 400);
  // Starts again from the good state and gives it a valid pending event, so the money is the one
  // reason left for a refusal. The smallest int is written as a subtraction because the literal
  // 2147483648 does not fit an int.
  overflowing = state;
  overflowing.currentEvent = 900001;
  overflowing.money = -2147483647 - 1;
  EXPECT_EQ(rules.Select(overflowing, 9000017, false, data)->status, 400);
  State noCrime = state;
  noCrime.crime.reset();
  EXPECT_EQ(rules.Move(noCrime, event)->status, 400);
  State moved = state;
  EXPECT_EQ(rules.MoveTo(moved, 424242, event)->status, 400);
}

TEST_F(StoryRulesTest, BuyingAndRemovingChangeOnlyWhatTheyShould) {
  State state = Character();
  const Item offered = state.shop->front();
  // Five more than the price, so what is left proves that exactly the price was taken.
  state.money = offered.priceInStore + 5;
  ASSERT_FALSE(rules.Buy(state, offered.id));
  EXPECT_EQ(state.money, 5);
  EXPECT_EQ(Count(state, offered.id), 1);
  EXPECT_EQ(rules.Buy(state, 424242)->status, 404);
  ASSERT_FALSE(rules.RemoveItem(state, offered.id));
  EXPECT_EQ(Count(state, offered.id), 0);
  EXPECT_EQ(rules.RemoveItem(state, offered.id)->status, 404);
  state.money = 0;
  // A free item can be bought with no money at all, so the refusal is expected only when the price
  // is above zero.
  if (state.shop->front().priceInStore > 0) {
    EXPECT_EQ(rules.Buy(state, state.shop->front().id)->status, 409);
  }
}

}  // namespace

namespace {

TEST_F(StoryRulesTest, APurchaseAtAnyPriceNeitherOverflowsNorLeavesTheMoneyRange) {
  const Range& money = content_->balance.money;
  // One purchase: the money and price posted, the status expected and the money left. A refusal
  // must leave the money as it was.
  struct Case {
    std::int32_t money;
    std::int32_t price;
    int status;  // 0: bought
    std::int32_t left;
  };
  // The first four rows are ordinary: paid with change, paid exactly, one short and refused with
  // 409, and the largest purse spent whole. The others are refused with 400. Taking away
  // -2'000'000'000 from 2'000'000'000 would give 4'000'000'000, beyond 32 bits, and the smallest
  // int has no positive counterpart. The price of money.max + 1 is one more than the purse holds,
  // yet the answer is 400 and not 409, so the price is judged before the purse.
  const Case cases[] = {
      {50, 30, 0, 20},
      {30, 30, 0, 0},
      {29, 30, 409, 29},
      {money.max, money.max, 0, 0},
      {2'000'000'000, -2'000'000'000, 400, 2'000'000'000},
      {0, -1, 400, 0},
      {money.max, money.max + 1, 400, money.max},
      {0, std::numeric_limits<std::int32_t>::min(), 400, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("money {} price {}", c.money, c.price));
    State state = Character();
    // The price sits in the posted state, so the rules must check it as input and not take it as
    // given by the content.
    state.shop->front().priceInStore = c.price;
    state.money = c.money;
    const auto fault = rules.Buy(state, state.shop->front().id);
    EXPECT_EQ(fault ? fault->status : 0, c.status);
    EXPECT_EQ(state.money, c.left);
  }
}

TEST_F(StoryRulesTest, PrizesAndChangesAtTheTopOfTheRangeStayThere) {
  const Range& money = content_->balance.money;
  const Range& karma = content_->balance.karma;
  State state = Character();
  Quest quest;
  quest.id = 1;
  quest.nameCode = "quest_fighter";
  quest.prizeType = "money";
  // The purse is full before the answer, and the variant's 10 and this prize both come on top. The
  // sum has to stop at the maximum instead of wrapping round, and the quest still counts as
  // completed though nothing could be added.
  quest.prize = money.max;
  quest.targetValue = 1;
  quest.tags = std::vector<RelTag>{RelTag{1, Tag{Content::TagId("fight"), "fight"}, ">=", "1"}};
  state.quests = std::vector<Quest>{quest};
  state.money = money.max;
  state.karma = karma.max;
  const SelectVariantData data = Answer(state, 900001, 9000011);
  EXPECT_EQ(data.state->money, money.max) << "a prize on top of the most money a state may hold";
  EXPECT_LE(data.state->karma, karma.max);
  EXPECT_TRUE(data.state->quests->front().isComplited);
}

}  // namespace

/*
 * Plays the story on a State value: creates a character, chooses its next event, applies an
 * answer, and handles the shop and the inventory. Play alternates Move or MoveTo, which set
 * currentEvent through Begin, with Select, which needs that event, applies one outcome and sets
 * currentEvent to -1. Draws come from a StoryRandom keyed by the server seed and figures of the
 * state, so the same state posted again repeats its draws, and the order of draws within a method
 * is part of the result. Failures come back as a StoryFault; an empty optional means success.
 */
#include "server/StoryRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "server/EventRequirements.h"
#include "server/StoryRandom.h"
#include "story/rules/Numbers.h"

namespace {

// First part of the random key of each kind of action, so that creating, moving and selecting draw
// from different sequences even when their other key parts agree.
constexpr std::uint64_t kNewCharacter = 1, kMove = 2, kSelect = 3;
constexpr int kMonthsPerYear = 12;
// Beyond these a state is refused (see CheckFigures), so no sum of two figures can overflow.
constexpr int kMoneyLimit = Balance::kMoneyLimit, kCountLimit = Balance::kFigureLimit;

// value + delta held within [min, max], added wide so that nothing overflows on the way.
int AddWithin(int value, std::int64_t delta, int min, int max) {
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{value} + delta, min, max));
}

// The pool must not be empty, since nothing here guards the index. The result refers into the
// pool; for a pool of pointers, callers dereference it to reach the content's own object.
template <class T>
const T& PickFrom(const std::vector<T>& pool, StoryRandom& random) {
  return pool[random.Below(pool.size())];
}

// Builds a change entry of the kind the content's aftermaths hold, with the number as text.
StoryChange Change(std::string name, std::string op, int value, OptionalText variableValue = std::nullopt) {
  StoryChange change;
  change.variableName = std::move(name);
  change.variableValue = std::move(variableValue);
  change._operator = std::move(op);
  change.value = std::to_string(value);
  return change;
}

std::uint64_t IdKey(const State& state) { return StoryRandom::Hash(state.id.value_or("")); }

bool IsEndless(const State& state) { return state.crime && state.crime->category == "infinite"; }

// Creates the map when the state has none, and a missing name starts at 0, so callers can assign
// or add without looking first.
int& Variable(State& state, const std::string& name) {
  if (!state.variables) state.variables.emplace();
  return (*state.variables)[name];
}

// A state whose figures are beyond anything a game reaches cannot be played (and would overflow).
std::optional<StoryFault> CheckFigures(const State& state) {
  // Widened before abs, because the lowest 32-bit value has no positive counterpart in an int.
  const bool money = std::abs(static_cast<std::int64_t>(state.money)) <= kMoneyLimit &&
                     std::abs(static_cast<std::int64_t>(state.karma)) <= kMoneyLimit;
  bool counts = true;
  for (const std::int32_t value : {state.term, state.termCounter, state.step, state.age, state.birthdayMod, state.rank,
                                   state.cmTerm, state.cmTermCounter, state.cmAge, state.maxRank, state.minRank,
                                   state.strength, state.vitality, state.agility}) {
    counts &= std::abs(static_cast<std::int64_t>(value)) <= kCountLimit;
  }
  if (state.quests) {
    for (const auto& quest : *state.quests) counts &= std::abs(static_cast<std::int64_t>(quest.counter)) <= kCountLimit;
  }
  if (state.variables) {
    for (const auto& [name, value] : *state.variables) {
      counts &= std::abs(static_cast<std::int64_t>(value)) <= kCountLimit;
    }
  }
  if (money && counts) return std::nullopt;
  return StoryFault{400, "the state's figures are out of range"};
}

// Shared gate of Move, MoveTo and Select. A null status counts as not alive. Once it passes, the
// category index is not negative, which Pick relies on when it shifts by it.
std::optional<StoryFault> CheckPlayable(const State& state) {
  if (state.status != "alive") {
    return StoryFault{400, fmt::format("the character is not serving (status {})", state.status.value_or("null"))};
  }
  if (Content::CategoryIndex(state.crime ? state.crime->category.value_or("") : "") < 0) {
    return StoryFault{400, "the state has no known crime category"};
  }
  return CheckFigures(state);
}

}  // namespace

// The content is kept by reference and must outlive the rules. An empty clock is allowed and makes
// Now read the system clock.
StoryRules::StoryRules(const Content& content, std::uint64_t seed, std::function<std::int64_t()> clock)
    : content_(content), seed_(seed), clock_(std::move(clock)) {}

std::int64_t StoryRules::Now() const {
  if (clock_) return clock_();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Replaces the whole shop. Each drawn item leaves the pool, so no shop definition is offered twice
// in one stock, and a pool smaller than shopSize gives a shorter shop.
void StoryRules::Restock(State& state, StoryRandom& random) const {
  std::vector<const Item*> pool;
  for (const auto& def : content_.items) {
    if (def.shop) pool.push_back(&def.item);
  }
  std::vector<Item> shop;
  while (!pool.empty() && shop.size() < static_cast<std::size_t>(content_.balance.shopSize)) {
    const std::size_t index = random.Below(pool.size());
    shop.push_back(*pool[index]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
  }
  state.shop = std::move(shop);
}

// Overwrites the cellmate's fields with a new draw, using the ranges of the state's crime
// category, or of the first category when that one is unknown. The crime must therefore be set
// before this is called.
void StoryRules::NewCellmate(State& state, StoryRandom& random) const {
  const CategoryDef* category = content_.FindCategory(state.crime ? state.crime->category.value_or("") : "");
  if (!category) category = &content_.categories.front();
  state.cmFirstNameCode = PickFrom(content_.firstNames, random);
  state.cmLastNameCode = PickFrom(content_.lastNames, random);
  state.cmNickName = PickFrom(content_.cellmateNickNames, random);
  state.cmRank = random.Between(category->cmRank.min, category->cmRank.max);
  state.cmTerm = random.Between(category->cmTerm.min, category->cmTerm.max);
  const Balance& balance = content_.balance;
  // The cellmate arrives with part of his term served: a term of 40 with cellmateServedPercent at
  // 25 draws between 0 and 10. The division drops the fraction.
  state.cmTermCounter = random.Between(0, state.cmTerm * balance.cellmateServedPercent / 100);
  state.cmAge = random.Between(balance.cellmateAge.min, balance.cellmateAge.max);
  state.cmCrime = PickFrom(content_.crimes, random);
  state.cmRelations = balance.newCellmateRelations;
}

// Builds the character in a local state and moves it to out at the end, so an unknown category
// leaves out untouched. The same seed, id, category and salt give the same character apart from
// updatedAt. Inserting or reordering a draw changes every draw after it.
std::optional<StoryFault> StoryRules::NewCharacter(std::string_view categoryName, const std::string& id,
                                                   std::uint64_t salt, State& out) const {
  const CategoryDef* category = content_.FindCategory(categoryName);
  if (!category) return StoryFault{400, fmt::format("unknown crime category \"{}\"", categoryName)};
  const int categoryIndex = Content::CategoryIndex(categoryName);
  const bool endless = categoryName == "infinite";
  StoryRandom random(seed_, {kNewCharacter, StoryRandom::Hash(id), static_cast<std::uint64_t>(categoryIndex), salt});

  State s;
  s.id = id;
  s.updatedAt = Now();
  s.money = random.Between(category->money.min, category->money.max);
  s.karma = random.Between(category->karma.min, category->karma.max);
  s.strength = random.Between(category->stats.min, category->stats.max);
  s.vitality = random.Between(category->stats.min, category->stats.max);
  s.agility = random.Between(category->stats.min, category->stats.max);
  s.rank = random.Between(category->rank.min, category->rank.max);
  s.maxRank = s.minRank = s.rank;
  // An endless character has no term to serve; Select skips both changes to the term and release
  // for him.
  s.term = endless ? 0 : random.Between(category->term.min, category->term.max);
  s.age = random.Between(category->age.min, category->age.max);
  s.birthdayMod = random.Between(content_.balance.birthdayMod.min, content_.balance.birthdayMod.max);
  s.tutorial = true;
  s.firstNameCode = PickFrom(content_.firstNames, random);
  s.lastNameCode = PickFrom(content_.lastNames, random);
  s.status = "alive";

  // An endless character may get a crime of any category. It is copied and the copy's category set
  // to "infinite", because IsEndless and the category lookups later read it from the state's
  // crime.
  std::vector<const Crime*> crimes;
  for (const auto& crime : content_.crimes) {
    if (endless || crime.category == categoryName) crimes.push_back(&crime);
  }
  Crime crime = *PickFrom(crimes, random);
  if (endless) crime.category = "infinite";
  s.crime = std::move(crime);
  std::vector<const PerkDef*> perks;
  for (const auto& perk : content_.perks) {
    if (std::find(perk.categories.begin(), perk.categories.end(), categoryName) != perk.categories.end()) {
      perks.push_back(&perk);
    }
  }
  const PerkDef& perk = *PickFrom(perks, random);
  s.perk = perk.perk;
  s.PerkCat = perk.perkCat;
  s.location = content_.locations.front();
  s.variables.emplace();
  s.inventory.emplace();
  s.lastQuests.emplace();
  s.lastEvents.emplace();
  s.nextEvents.emplace();
  Restock(s, random);

  // The share quest is given to everyone on top of the category's number of quests; the others are
  // drawn without repeats until that number is reached or the pool runs out.
  std::vector<Quest> quests;
  std::vector<const QuestDef*> pool;
  for (const auto& quest : content_.quests) {
    if (quest.quest.nameCode == Content::kShareQuest) {
      quests.push_back(quest.quest);
    } else {
      pool.push_back(&quest);
    }
  }
  for (int i = 0; i < category->quests && !pool.empty(); ++i) {
    const std::size_t index = random.Below(pool.size());
    quests.push_back(pool[index]->quest);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
  }
  s.quests = std::move(quests);
  NewCellmate(s, random);
  out = std::move(s);
  return std::nullopt;
}

// Filters the events by category, rank, location and requirements, then makes a weighted draw.
// Returns null when nothing passes. The state's category must already be known (see
// CheckPlayable).
const EventDef* StoryRules::Pick(const State& state, StoryRandom& random) const {
  const int categoryIndex = Content::CategoryIndex(state.crime ? state.crime->category.value_or("") : "");
  const Location* location = state.location ? content_.FindLocation(state.location->id) : nullptr;
  if (!location) location = &content_.locations.front();
  const bool closed = location->type == "closed";
  const auto& recent = state.lastEvents ? *state.lastEvents : std::vector<std::int64_t>{};

  const Rules::FigureTable figures = Rules::Figures(state);
  std::vector<const EventDef*> candidates;
  std::vector<const EventDef*> repeats;
  for (const auto& def : content_.events) {
    // categoryMask has one bit per category index: index 2 tests the bit of value 4. Events marked
    // chainOnly are not drawn here; they are reached through nextEvents or by id.
    if (def.chainOnly || !(def.categoryMask & (1u << categoryIndex))) continue;
    if (state.rank < def.event.minRank || state.rank > def.event.maxRank) continue;
    // An event without locations can happen anywhere except in a closed one, which takes only
    // events that list it.
    const bool listed = std::find(def.locations.begin(), def.locations.end(), location->id) != def.locations.end();
    if (!(listed || (def.locations.empty() && !closed))) continue;
    if (!EventRequirements::AllHold(state, def.needs, figures)) continue;
    // Only the last stepsBeforeRepeat entries block a repeat: with lastEvents 4, 9, 7 and a value
    // of 2, events 9 and 7 are too recent and 4 may come again. The history is itself cut to
    // lastEventsKept by Begin, so a larger value reaches no further back than that.
    const std::size_t window =
        std::min<std::size_t>(recent.size(), static_cast<std::size_t>(def.event.stepsBeforeRepeat));
    if (std::find(recent.end() - static_cast<std::ptrdiff_t>(window), recent.end(), def.event.id) != recent.end()) {
      repeats.push_back(&def);
    } else {
      candidates.push_back(&def);
    }
  }
  // Recent events are a fallback, so a small set of fitting events repeats itself instead of
  // leaving the player without one.
  if (candidates.empty()) candidates = std::move(repeats);
  if (candidates.empty()) return nullptr;
  // Each event takes a stretch of the total as wide as its weight, at least 1. Weights 5, 0 and 4
  // count as 5, 1 and 4, total 10: a roll of 5 passes the first, becomes 0 and picks the second.
  // Both loops must compute the weight alike.
  std::uint64_t total = 0;
  for (const auto* def : candidates) total += static_cast<std::uint64_t>(std::max(1, def->event.chanceToHappen));
  std::uint64_t roll = random.Below(total);
  for (const auto* def : candidates) {
    const auto weight = static_cast<std::uint64_t>(std::max(1, def->event.chanceToHappen));
    if (roll < weight) return def;
    roll -= weight;
  }
  return candidates.back();
}

// Makes the event the pending one and notes it in the history, newest last; what exceeds
// lastEventsKept is dropped from the front. Pick relies on that order.
void StoryRules::Begin(State& state, const EventDef& event) const {
  state.currentEvent = event.event.id;
  if (!state.lastEvents) state.lastEvents.emplace();
  state.lastEvents->push_back(event.event.id);
  const auto kept = static_cast<std::size_t>(content_.balance.lastEventsKept);
  if (state.lastEvents->size() > kept) {
    state.lastEvents->erase(state.lastEvents->begin(), state.lastEvents->end() - static_cast<std::ptrdiff_t>(kept));
  }
  state.updatedAt = Now();
}

// Tries the pending event, then the head of the chain, and only then a random pick. Repeating a
// pending event skips Begin, so the history and updatedAt stay as they were.
std::optional<StoryFault> StoryRules::Move(State& state, const EventDef*& event) const {
  if (auto fault = CheckPlayable(state)) return fault;
  if (state.currentEvent > 0) {
    // The answer to an earlier move was lost: the same event again.
    event = content_.FindEvent(state.currentEvent);
    if (!event) return StoryFault{400, fmt::format("unknown current event {}", state.currentEvent)};
    return std::nullopt;
  }
  if (state.nextEvents && !state.nextEvents->empty()) {
    const std::int64_t id = state.nextEvents->front();
    // Looked up before the id is taken off the chain, so a fault leaves nextEvents whole.
    event = content_.FindEvent(id);
    if (!event) return StoryFault{400, fmt::format("unknown chained event {}", id)};
    state.nextEvents->erase(state.nextEvents->begin());
    Begin(state, *event);
    return std::nullopt;
  }
  StoryRandom random(seed_, {kMove, IdKey(state), static_cast<std::uint64_t>(state.step),
                             static_cast<std::uint64_t>(state.termCounter), static_cast<std::uint64_t>(state.rank),
                             static_cast<std::uint64_t>(state.money)});
  event = Pick(state, random);
  if (!event) return StoryFault{500, "no event can happen for this state"};
  Begin(state, *event);
  return std::nullopt;
}

// Starts the named event without Pick's filters or any draw, replacing an event that may be
// pending. If it is the head of the chain it is taken off, or the next Move after the answer would
// play it again.
std::optional<StoryFault> StoryRules::MoveTo(State& state, std::int64_t eventId, const EventDef*& event) const {
  if (auto fault = CheckPlayable(state)) return fault;
  event = content_.FindEvent(eventId);
  if (!event) return StoryFault{400, fmt::format("unknown event {}", eventId)};
  if (state.nextEvents && !state.nextEvents->empty() && state.nextEvents->front() == eventId) {
    state.nextEvents->erase(state.nextEvents->begin());
  }
  Begin(state, *event);
  return std::nullopt;
}

// Works on its own copy of the state and writes out only at the end, so a fault leaves out
// untouched. The order is: costs, the success roll, the outcome's changes, items, quests,
// counters, the months that pass, then death or release. Later steps read what earlier ones
// changed.
std::optional<StoryFault> StoryRules::Select(State s, std::int64_t variantId, bool useKarma,
                                             SelectVariantData& out) const {
  if (auto fault = CheckPlayable(s)) return fault;
  if (s.currentEvent <= 0) return StoryFault{400, "no event waits for an answer"};
  const EventDef* def = content_.FindEvent(s.currentEvent);
  if (!def) return StoryFault{400, fmt::format("unknown current event {}", s.currentEvent)};
  const auto& variants = *def->event.variants;
  const auto found = std::find_if(variants.begin(), variants.end(), [&](const auto& v) { return v.id == variantId; });
  if (found == variants.end()) {
    return StoryFault{400, fmt::format("variant {} is not an answer of event {}", variantId, def->event.id)};
  }
  const StoryVariant& variant = *found;
  // The outcomes run parallel to the event's variants, so the position of the variant found
  // selects its outcome.
  const VariantDef& outcomes = def->outcomes[static_cast<std::size_t>(found - variants.begin())];
  const Balance& balance = content_.balance;
  const bool endless = IsEndless(s);
  // Sending the same answer for the same state again draws the same result, so a repeated post
  // cannot reroll it. The draws that follow share this sequence: success, new quests, monthly
  // restocks and rewards, a shop refresh, the cellmate.
  StoryRandom random(seed_, {kSelect, IdKey(s), static_cast<std::uint64_t>(s.step),
                             static_cast<std::uint64_t>(s.currentEvent), static_cast<std::uint64_t>(variantId),
                             static_cast<std::uint64_t>(s.money), static_cast<std::uint64_t>(s.karma)});

  // What the client is told happened. It holds the effective changes, which can differ from those
  // in the content once bounds and debt have played in.
  std::vector<StoryChange> changes;
  // Money that cannot be paid becomes a debt.
  auto pay = [&](int amount) {
    const int paid = std::min(amount, std::max(0, s.money));
    s.money -= paid;
    if (paid > 0) changes.push_back(Change("money", "-=", paid));
    if (paid < amount && s.debt == 0) {
      s.debt = 1;
      Variable(s, "debt") = 1;
      changes.push_back(Change("debt", "=", 1));
    }
  };
  // The price and the karma are spent before the roll, so they are gone whether the answer
  // succeeds or fails. Asking for karma without having enough is no fault; it merely gives no
  // boost.
  if (variant.variantCost > 0) pay(variant.variantCost);
  bool boosted = false;
  if (useKarma && variant.karmaCost > 0 && s.karma >= variant.karmaCost) {
    s.karma -= variant.karmaCost;
    changes.push_back(Change("karma", "-=", variant.karmaCost));
    boosted = true;
  }

  int* stat = nullptr;
  if (variant.depStat == "strength") stat = &s.strength;
  if (variant.depStat == "vitality") stat = &s.vitality;
  if (variant.depStat == "agility") stat = &s.agility;
  bool success = true;
  // Without a stat, a chance of 0 or less always fails and one of 100 or more always succeeds,
  // both without a draw. With a stat there is always a roll: chance 40, a skill of 10 at 2 per
  // point and no boost give 60, then held within balance.chance.
  if (variant.chance <= 0 && !stat) {
    success = false;
  } else if (variant.chance < 100 || stat) {
    int chance = variant.chance + (stat ? balance.chancePerSkillPoint * *stat : 0) + (boosted ? variant.karmaBonus : 0);
    chance = std::clamp(chance, balance.chance.min, balance.chance.max);
    success = random.Percent(chance);
  }
  const OutcomeDef& outcome = success ? outcomes.success : outcomes.failure;

  SelectVariantData data;
  data.addedItems.emplace();
  data.removedItems.emplace();
  data.yearlyRewardItems.emplace();
  data.givenUpItems.emplace();
  data.complitedQuests.emplace();
  data.isSuccess = success;

  for (const auto& change : *outcome.aftermath.changes) {
    const std::string& name = *change.variableName;
    const std::string& op = *change._operator;
    if (name == "nickName") {
      s.nickName = change.value;
      changes.push_back(change);
      continue;
    }
    // Content loading has checked that every change but the nickname carries a number.
    const int v = Rules::ReadInt(change.value).value_or(0);
    // Applies the change to one field within its bounds. With reportActual the client is told the
    // real difference: karma 95 with a maximum of 100 and "+=" 10 ends at 100 and is reported as
    // "+=" 5, and nothing is reported if the field did not move. Without it the content's change
    // is passed on as written.
    auto apply = [&](int& field, int min, int max, bool reportActual) {
      const int before = field;
      std::int64_t next = field;  // wide, so that a large change is held at the bound instead of overflowing
      if (op == "=") next = v;
      if (op == "+=") next += v;
      if (op == "-=") next -= v;
      field = static_cast<int>(std::clamp<std::int64_t>(next, min, max));
      if (!reportActual) {
        changes.push_back(change);
      } else if (field != before) {
        if (op == "=") {
          changes.push_back(Change(name, "=", field, change.variableValue));
        } else {
          changes.push_back(Change(name, field > before ? "+=" : "-=", std::abs(field - before), change.variableValue));
        }
      }
    };
    if (name == "money") {
      if (op == "-=") {
        // A loss of money goes through pay, so that a shortfall turns into debt instead of being
        // cut off at the lower bound.
        pay(v);
      } else {
        apply(s.money, balance.money.min, balance.money.max, true);
      }
    } else if (name == "karma") {
      apply(s.karma, balance.karma.min, balance.karma.max, true);
    } else if (name == "rank") {
      apply(s.rank, balance.rank.min, balance.rank.max, true);
    } else if (name == "term") {
      // The lower bound is the time already served: with 30 months served of 36, "-=" 12 gives a
      // term of 30, reported as "-=" 6, and the release check below then frees the character.
      if (!endless) apply(s.term, s.termCounter, balance.termCap, true);
    } else if (name == "debt") {
      apply(s.debt, 0, 1, false);
      // Debt and informer exist both as fields and as variables; the two are set together here so
      // that they agree.
      Variable(s, "debt") = s.debt;
    } else if (name == "informer") {
      apply(s.informer, 0, 1, false);
      Variable(s, "informer") = s.informer;
      if (s.informer == 1) Variable(s, "isinformer") = 1;
    } else if (name == "cmRelations") {
      apply(s.cmRelations, balance.cmRelations.min, balance.cmRelations.max, true);
    } else if (name == "location") {
      // An unknown location id is neither applied nor reported.
      if (const Location* location = content_.FindLocation(v)) {
        s.location = *location;
        changes.push_back(change);
      }
    } else if (name == "stats") {
      int* target = change.variableValue == "strength"   ? &s.strength
                    : change.variableValue == "vitality" ? &s.vitality
                                                         : &s.agility;
      apply(*target, balance.skills.min, balance.skills.max, true);
    }
  }
  // Held within the same limit that CheckFigures enforces, so that adding to a variable cannot
  // make the next post of this state refused.
  for (const auto& [name, amount] : outcome.variables) {
    int& variable = Variable(s, name);
    variable = AddWithin(variable, amount, -kCountLimit, kCountLimit);
  }

  if (!s.inventory) s.inventory.emplace();
  auto& inventory = *s.inventory;
  // Takes every held item of the category, whereas removeItems below takes one copy per listed id
  // and skips ids that are not held.
  for (const auto& category : outcome.removeCategory) {
    for (auto it = inventory.begin(); it != inventory.end();) {
      if (it->category == category) {
        // Moved out before the erase, since afterwards the iterator stands on the next item.
        data.removedItems->push_back(std::move(*it));
        it = inventory.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (int id : outcome.removeItems) {
    const auto held = std::find_if(inventory.begin(), inventory.end(), [&](const Item& item) { return item.id == id; });
    if (held == inventory.end()) continue;
    data.removedItems->push_back(std::move(*held));
    inventory.erase(held);
  }
  for (int id : outcome.addItems) {
    const Item& item = content_.FindItem(id)->item;
    inventory.push_back(item);
    data.addedItems->push_back(item);
  }

  // Quests count the tags of the outcome.
  if (s.quests) {
    for (auto& quest : *s.quests) {
      if (quest.isComplited || !quest.tags || quest.tags->empty() || !(*quest.tags)[0].endNode) continue;
      const OptionalText& tag = (*quest.tags)[0].endNode->name;
      // Each occurrence counts: an outcome tagged "work" twice moves a quest waiting for "work"
      // forward by 2. Only the quest's first tag is looked at.
      const auto hits = std::count(outcome.tagNames.begin(), outcome.tagNames.end(), tag.value_or(""));
      if (hits == 0) continue;
      quest.counter = AddWithin(quest.counter, hits, -kCountLimit, kCountLimit);
      if (quest.counter < quest.targetValue) continue;
      quest.isComplited = true;
      if (quest.prizeType == "karma") {
        // The prize goes straight to the figure and is not added to changes; the client sees it
        // through the completed quest.
        s.karma = AddWithin(s.karma, quest.prize, balance.karma.min, balance.karma.max);
      } else {
        s.money = AddWithin(s.money, quest.prize, balance.money.min, balance.money.max);
      }
      if (!s.lastQuests) s.lastQuests.emplace();
      s.lastQuests->push_back(quest.id);
      data.complitedQuests->push_back(quest);
    }
    // Each completed quest makes room for one the character has not had yet.
    for (std::size_t done = 0; done < data.complitedQuests->size(); ++done) {
      std::vector<const QuestDef*> fresh;
      for (const auto& def : content_.quests) {
        const bool had = std::any_of(s.quests->begin(), s.quests->end(),
                                     [&](const Quest& quest) { return quest.id == def.quest.id; });
        if (!had && def.quest.nameCode != Content::kShareQuest) fresh.push_back(&def);
      }
      if (fresh.empty()) break;
      s.quests->push_back(PickFrom(fresh, random)->quest);
    }
  }
  for (const auto& tag : outcome.tagNames) {
    if (tag == "isolator") ++s.isolatorCount;
    // step is raised at the end of this method, so step + 1 is the value the answered state will
    // carry.
    if (tag == "work") s.lastWork = s.step + 1;
    if (tag == "search") s.lastPerquisition = s.step + 1;
  }
  if (!outcome.next.empty()) {
    if (!s.nextEvents) s.nextEvents.emplace();
    // The outcome's chain goes ahead of what was already waiting: 5, 6 put before 9 gives 5, 6, 9,
    // and Move takes the 5 first.
    s.nextEvents->insert(s.nextEvents->begin(), outcome.next.begin(), outcome.next.end());
  }

  const std::string& type = def->event.eventType.value_or("");
  if (type == "positive") ++s.positiveEvents;
  if (type == "neutral") ++s.neutralEvents;
  if (type == "conflict") ++s.conflictEvents;
  if (def->event.eventDrama == "critical") {
    ++s.criticalEvents;
    ++s.drama;
  }
  ++(success ? s.successCount : s.failCount);
  ++(success ? s.totalSuccessCount : s.totalFailCount);

  // Months pass: birthdays, the shop's restock, the endless yearly reward, the cellmate's release.
  bool cellmateServed = false;
  // Month by month rather than in one sum, so that a long outcome does not skip a birthday,
  // restock or reward. With a birthdayMod of 5 the character ages when termCounter reaches 7, 19
  // and so on. The cellmate's age follows the character's termCounter, not his own.
  for (int month = 0; month < outcome.months; ++month) {
    ++s.termCounter;
    ++s.cmTermCounter;
    if ((s.termCounter + s.birthdayMod) % kMonthsPerYear == 0) ++s.age;
    if (s.termCounter % kMonthsPerYear == 0) ++s.cmAge;
    if (s.termCounter % balance.shopRestockMonths == 0) {
      Restock(s, random);
      data.shopUpdated = true;
    }
    if (endless && s.termCounter % kMonthsPerYear == 0) {
      std::vector<const Item*> yearly;
      for (const auto& item : content_.items) {
        if (item.yearly) yearly.push_back(&item.item);
      }
      const Item& reward = *PickFrom(yearly, random);
      inventory.push_back(reward);
      data.yearlyRewardItems->push_back(reward);
    }
    // Only noted here; however many months pass, at most one new cellmate is drawn, after the
    // loop.
    if (s.cmTermCounter >= s.cmTerm) cellmateServed = true;
  }
  // Runs once added items and yearly rewards are all in, so an item listed as added or as a reward
  // can also be listed as given up.
  KeepWithinCap(inventory, &*data.givenUpItems);
  if (outcome.shopRefresh) {
    Restock(s, random);
    data.shopUpdated = true;
  }
  if (!outcome.cellmate.empty() || cellmateServed) {
    data.newCellmate = true;
    data.oldCellmateDead = outcome.cellmate == "dead";
    NewCellmate(s, random);
  }

  // Taken after all changes to the rank, so it is the rank at the end of the answer that counts
  // for the extremes.
  s.maxRank = std::max(s.maxRank, s.rank);
  s.minRank = std::min(s.minRank, s.rank);
  // Death outranks release when both apply. An endless character can die but is never set free.
  if (outcome.death) {
    s.status = "dead";
  } else if (!endless && (outcome.release || s.termCounter >= s.term)) {
    s.status = "free";
  }
  // A character who is no longer alive gets no further events, so his chain is dropped.
  if (s.status != "alive" && s.nextEvents) s.nextEvents->clear();
  ++s.step;
  // Marks that no event is pending: Move repeats an event, and Select accepts an answer, only
  // while this is above 0.
  s.currentEvent = -1;
  s.updatedAt = Now();

  data.aftermath = StoryAftermath{outcome.aftermath.nameCode, outcome.aftermath.descriptionCode, std::move(changes),
                                  outcome.aftermath.tags};
  data.state = std::move(s);
  out = std::move(data);
  return std::nullopt;
}

// Items are appended at the back, so the first match is the oldest. An item unknown to the content
// counts as a common one. A null givenUp drops the surplus without reporting it.
void StoryRules::KeepWithinCap(std::vector<Item>& inventory, std::vector<Item>* givenUp) const {
  const auto cap = static_cast<std::size_t>(content_.balance.inventoryCap);
  while (inventory.size() > cap) {
    auto oldest = std::find_if(inventory.begin(), inventory.end(), [&](const Item& item) {
      const ItemDef* def = content_.FindItem(item.id);
      return !def || !def->yearly;
    });
    if (oldest == inventory.end()) oldest = inventory.begin();
    if (givenUp) givenUp->push_back(std::move(*oldest));
    inventory.erase(oldest);
  }
}

// A missing shop or item gives 404, a price outside the bounds 400, and too little money 409, all
// before the state is touched. Unlike an answer's cost, a purchase never creates debt.
std::optional<StoryFault> StoryRules::Buy(State& state, int itemId) const {
  if (!state.shop) return StoryFault{404, fmt::format("item {} is not in the shop", itemId)};
  auto& shop = *state.shop;
  const auto offered = std::find_if(shop.begin(), shop.end(), [&](const Item& item) { return item.id == itemId; });
  if (offered == shop.end()) return StoryFault{404, fmt::format("item {} is not in the shop", itemId)};
  const Range& money = content_.balance.money;
  // The price is read from the shop held in the state, not from the content, so it is checked
  // here; a negative one would add money.
  if (offered->priceInStore < 0 || offered->priceInStore > money.max) {
    return StoryFault{400, fmt::format("item {} has a price out of range {}..{}", itemId, 0, money.max)};
  }
  if (state.money < offered->priceInStore) return StoryFault{409, "not enough money"};
  state.money = AddWithin(state.money, -std::int64_t{offered->priceInStore}, money.min, money.max);
  if (!state.inventory) state.inventory.emplace();
  // The item leaves the shop once bought, and is moved into the inventory before its emptied slot
  // is erased.
  state.inventory->push_back(std::move(*offered));
  shop.erase(offered);
  // A purchase beyond the cap pushes out an older item, and the caller is not told which.
  KeepWithinCap(*state.inventory, nullptr);
  state.updatedAt = Now();
  return std::nullopt;
}

// Takes away the first matching copy only; further copies of the same item stay held.
std::optional<StoryFault> StoryRules::RemoveItem(State& state, int itemId) const {
  if (!state.inventory) return StoryFault{404, fmt::format("item {} is not held", itemId)};
  auto& inventory = *state.inventory;
  const auto held =
      std::find_if(inventory.begin(), inventory.end(), [&](const Item& item) { return item.id == itemId; });
  if (held == inventory.end()) return StoryFault{404, fmt::format("item {} is not held", itemId)};
  inventory.erase(held);
  state.updatedAt = Now();
  return std::nullopt;
}

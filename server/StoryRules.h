// The story rules of the reference server: a new character per crime category, the next event of
// a move, and what an answer does (success, changes, items, quests, months, birthdays, cellmates,
// shop, death and release). Stateless: everything comes from the posted state, the content (its
// tuned numbers included) and the seed. Rules are described in server/README.md.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "server/Content.h"
#include "story/records/Records.h"

// Why a request cannot be answered; the status follows the client's rules (400 ends the character).
class StoryRandom;

struct StoryFault {
  int status = 400;
  std::string message;
};

class StoryRules {
 public:
  // clock gives the server time written into `updatedAt` (milliseconds); the wall clock by default.
  StoryRules(const Content& content, std::uint64_t seed, std::function<std::int64_t()> clock = {});

  const Content& content() const { return content_; }

  // A fresh character of the category ("lite", "middle", "hard", "infinite") under the given id;
  // salt tells apart successive characters of one player.
  std::optional<StoryFault> NewCharacter(std::string_view category, const std::string& id, std::uint64_t salt,
                                         State& out) const;

  // Picks the next event (the pending one again, the head of nextEvents, or a weighted pick) and
  // sets currentEvent.
  std::optional<StoryFault> Move(State& state, const EventDef*& event) const;
  std::optional<StoryFault> MoveTo(State& state, std::int64_t eventId, const EventDef*& event) const;

  // Answers the pending event with one of its variants; out.state is the new state.
  std::optional<StoryFault> Select(State state, std::int64_t variantId, bool useKarma, SelectVariantData& out) const;

  // Shop purchase and removal of one held copy (API server).
  std::optional<StoryFault> Buy(State& state, int itemId) const;
  std::optional<StoryFault> RemoveItem(State& state, int itemId) const;

 private:
  std::int64_t Now() const;
  void Restock(State& state, StoryRandom& random) const;
  // Gives up held items while there are more than the cap: the oldest common one first (a yearly reward
  // is a keepsake), the oldest of all when only those are left. What goes is added to `givenUp`.
  void KeepWithinCap(std::vector<Item>& inventory, std::vector<Item>* givenUp) const;
  void NewCellmate(State& state, StoryRandom& random) const;
  const EventDef* Pick(const State& state, StoryRandom& random) const;
  void Begin(State& state, const EventDef& event) const;

  const Content& content_;
  std::uint64_t seed_;
  std::function<std::int64_t()> clock_;
};

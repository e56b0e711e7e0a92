// The story content of the reference server, read from content/story/ (format: FORMAT.md there):
// the tuned numbers of the rules, categories, characters, locations, items, quests, events with
// their outcomes, and both text packs. Loading checks every number, reference and text key, and
// names what is wrong.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "story/records/Records.h"
#include "story/records/Result.h"

struct Range {
  int min = 0;
  int max = 0;
};

struct CategoryDef {
  std::string category;
  Range term, age, money, karma, rank, stats, cmTerm, cmRank;
  int quests = 4;
};

// The tuned numbers of the story rules (balance.json); FORMAT.md says what each does.
struct Balance {
  // The largest figure (rank, months, skills, ...) a state may carry; the story server refuses
  // states beyond it, so no tuned bound may lie above it.
  static constexpr int kFigureLimit = 1'000'000;
  // The same for money and karma; twice it still fits in 32 bits.
  static constexpr int kMoneyLimit = 1'000'000'000;

  Range chance;                 // a chance of success is held within it
  int chancePerSkillPoint = 0;  // percent added per point of the variant's skill
  Range money, karma;
  Range rank, skills, cmRelations;
  int newCellmateRelations = 0;
  int termCap = 0;    // months a term can be raised to at most
  Range birthdayMod;  // a new character's birthday offset
  Range cellmateAge;
  int cellmateServedPercent = 0;  // a new cellmate has served up to this share of his term
  int shopSize = 0;
  int shopRestockMonths = 0;
  int lastEventsKept = 0;
  int inventoryCap = 0;  // items a character holds at most; past it the oldest common item is given up
};

struct PerkDef {
  Perk perk;
  int perkCat = 0;
  std::vector<std::string> categories;
};

struct ItemDef {
  Item item;
  bool shop = false;
  bool yearly = false;
};

struct QuestDef {
  Quest quest;  // as a new character gets it
  std::string tag;
};

struct OutcomeDef {
  StoryAftermath aftermath;  // texts, changes and tags as sent
  std::vector<std::pair<std::string, int>> variables;
  std::vector<int> addItems;
  std::vector<int> removeItems;
  std::vector<std::string> removeCategory;
  std::vector<std::string> tagNames;
  std::vector<std::int64_t> next;
  int months = 1;
  bool death = false;
  bool release = false;
  bool shopRefresh = false;
  std::string cellmate;  // "", "dead" or "free"
};

struct VariantDef {
  OutcomeDef success;
  OutcomeDef failure;
};

struct EventDef {
  Event event;                       // the wire record, variants included
  std::string eventJson;             // its JSON, written once
  std::vector<VariantDef> outcomes;  // parallel to event.variants
  std::vector<int> locations;        // empty: every open location
  unsigned categoryMask = 0;         // bit per category index of kCategories
  bool chainOnly = false;
  std::vector<EventCondition> needs;  // all must hold for a random pick
};

class Content {
 public:
  // The four modes, in this order; "infinite" is the endless mode.
  static constexpr const char* kCategories[] = {"lite", "middle", "hard", "infinite"};
  static int CategoryIndex(std::string_view category);  // -1 when unknown
  static constexpr const char* kShareQuest = "2b74ad59-191e-472d-b6b1-b9bccd533960";

  // Reads and checks the folder that holds categories.json and the rest (content/story).
  static Result<Content> Load(const std::string& storyDir);

  Balance balance;
  std::vector<CategoryDef> categories;
  std::vector<Crime> crimes;
  std::vector<PerkDef> perks;
  std::vector<std::string> firstNames, lastNames, cellmateNickNames;
  std::vector<Location> locations;
  std::vector<ItemDef> items;
  std::vector<QuestDef> quests;
  std::vector<EventDef> events;
  // Language code -> key -> text; the raw pack files are served as they are.
  std::map<std::string, std::map<std::string, std::string>> packs;

  const CategoryDef* FindCategory(std::string_view category) const;
  const EventDef* FindEvent(std::int64_t id) const;
  // The event that holds a variant, and the variant's index in it.
  std::pair<const EventDef*, int> FindVariant(std::int64_t variantId) const;
  const ItemDef* FindItem(int id) const;
  const Location* FindLocation(int id) const;
  static int TagId(std::string_view name);  // stable over content changes: a hash of the name

 private:
  void Index();

  std::unordered_map<std::int64_t, std::size_t> eventIndex_;
  std::unordered_map<std::int64_t, std::pair<std::size_t, int>> variantIndex_;
  std::unordered_map<int, std::size_t> itemIndex_;
  std::unordered_map<int, std::size_t> locationIndex_;
};

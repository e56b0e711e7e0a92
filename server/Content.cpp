/*
 * Turns the story folder's JSON files into one in-memory Content, or refuses the whole set with a
 * list of faults. Load reads the files one by one through Reader, which notes a wrong type in a
 * shared Faults list and carries on with a fallback, so one run can report many mistakes. Index
 * then maps ids to positions, and only a load without faults goes on to Check, whose cross-file
 * lookups need those maps. The events' JSON text is written last, once Check has passed.
 */
#include "server/Content.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "story/records/Json.h"
#include "story/rules/Limits.h"
#include "story/rules/Numbers.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Limits the message, not the collecting: with 30 faults the heading still says 30, followed by
// the first 25 and a line of dots.
constexpr std::size_t kMaxReportedFaults = 25;
// The only variable names an outcome's change may target; Check refuses others. Adding a name here
// also subjects it to the decimal-value test there, unless it is exempted the way nickName is.
const std::set<std::string, std::less<>> kChangeNames = {"money",    "karma",    "rank",  "term",     "debt",
                                                         "informer", "location", "stats", "nickName", "cmRelations"};
const std::set<std::string, std::less<>> kStats = {"strength", "vitality", "agility"};
// An omitted condition operator is read as an empty text, which is not in this set, so conditions
// must always spell theirs out.
const std::set<std::string, std::less<>> kOperators = {"<", ">", "==", "!="};
// Unlike conditions, a change may omit its operator, because ReadOutcome then fills in "=".
const std::set<std::string, std::less<>> kChangeOperators = {"=", "+=", "-="};

// Collects faults with the place they were found in; loading fails when there is any.
class Faults {
 public:
  void Add(std::string text) { faults_.push_back(std::move(text)); }
  bool Empty() const { return faults_.empty(); }
  std::string Text() const {
    std::string out = fmt::format("story content has {} fault(s):", faults_.size());
    for (std::size_t i = 0; i < faults_.size() && i < kMaxReportedFaults; ++i) out += "\n  " + faults_[i];
    if (faults_.size() > kMaxReportedFaults) out += "\n  ...";
    return out;
  }

 private:
  std::vector<std::string> faults_;
};

// Use `out` only when this returns true. If the file cannot be opened, `out` still holds whatever
// the caller had in it, which in Load is the previously read file.
bool ReadFile(const fs::path& path, json& out, Faults& faults) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    faults.Add(fmt::format("{}: cannot read the file", path.string()));
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  // The last argument turns parse exceptions off, so a syntax error comes back as a discarded
  // value and becomes an ordinary fault instead of ending the load.
  out = json::parse(buffer.str(), nullptr, false);
  if (out.is_discarded()) {
    faults.Add(fmt::format("{}: not valid JSON", path.string()));
    return false;
  }
  return true;
}

// Field readers that report a wrong type instead of throwing.
struct Reader {
  // Held by reference, like the fault list, so both must outlive the Reader. That is why Readers
  // are made on the spot inside the loops that own the nodes.
  const json& node;
  // The prefix of each message. Callers replace it once an id or name is known, so later faults
  // point at the exact entry.
  std::string where;
  Faults& faults;

  // An explicit null counts as absent and takes the fallback. The order of the tests matters: on a
  // const json, operator[] with a missing key is undefined behaviour, so contains has to come
  // first. The other readers index the node only after this returned true.
  bool Has(const char* key) const { return node.is_object() && node.contains(key) && !node[key].is_null(); }

  std::string Str(const char* key, std::string fallback = {}) const {
    if (!Has(key)) return fallback;
    if (!node[key].is_string()) {
      faults.Add(fmt::format("{}: \"{}\" must be a text", where, key));
      return fallback;
    }
    return node[key].get<std::string>();
  }
  // A number written as 3.0 is a float to the parser, so it is reported as a wrong type and not
  // rounded.
  int Int(const char* key, int fallback = 0) const {
    if (!Has(key)) return fallback;
    if (!node[key].is_number_integer()) {
      faults.Add(fmt::format("{}: \"{}\" must be an integer", where, key));
      return fallback;
    }
    return node[key].get<int>();
  }
  bool Bool(const char* key, bool fallback = false) const {
    if (!Has(key)) return fallback;
    if (!node[key].is_boolean()) {
      faults.Add(fmt::format("{}: \"{}\" must be true or false", where, key));
      return fallback;
    }
    return node[key].get<bool>();
  }
  // Both ends are kept as written and may be equal: [12, 12] passes, [13, 12] is a fault. The size
  // is tested before the elements are indexed, and the element types before they are converted.
  Range RangeOf(const char* key, Range fallback = {}) const {
    if (!Has(key)) return fallback;
    const json& value = node[key];
    if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() || !value[1].is_number_integer() ||
        value[0].get<int>() > value[1].get<int>()) {
      faults.Add(fmt::format("{}: \"{}\" must be [min, max]", where, key));
      return fallback;
    }
    return {value[0].get<int>(), value[1].get<int>()};
  }
  // A wrong element is reported and skipped while the good ones are kept, so a list with two bad
  // entries gives two faults in one run.
  std::vector<std::string> Texts(const char* key) const {
    std::vector<std::string> out;
    if (!Has(key)) return out;
    if (!node[key].is_array()) {
      faults.Add(fmt::format("{}: \"{}\" must be an array of texts", where, key));
      return out;
    }
    for (const auto& value : node[key]) {
      if (value.is_string()) {
        out.push_back(value.get<std::string>());
      } else {
        faults.Add(fmt::format("{}: \"{}\" must be an array of texts", where, key));
      }
    }
    return out;
  }
  // A template because item and location ids are read as int while the event ids in "next" are
  // 64-bit.
  template <class T>
  std::vector<T> Ints(const char* key) const {
    std::vector<T> out;
    if (!Has(key)) return out;
    if (!node[key].is_array()) {
      faults.Add(fmt::format("{}: \"{}\" must be an array of integers", where, key));
      return out;
    }
    for (const auto& value : node[key]) {
      if (value.is_number_integer()) {
        out.push_back(value.get<T>());
      } else {
        faults.Add(fmt::format("{}: \"{}\" must be an array of integers", where, key));
      }
    }
    return out;
  }
};

// The tuned numbers have no defaults (this file is their only copy): each is required, must be a
// whole number within what the rules can work with, and an unknown name is refused as a likely typo.
Balance ReadBalance(const json& file, Faults& faults) {
  // A refused figure leaves its field at whatever Balance starts with. That value does not get
  // out, since the recorded fault makes Load fail.
  Balance balance;
  if (!file.is_object()) {
    faults.Add("balance.json: must be an object");
    return balance;
  }
  constexpr int kCount = Balance::kFigureLimit;
  // One table row: the JSON name, the field it fills and the inclusive limits. The pointers aim
  // into the local `balance`, so the tables must not outlive this function.
  struct Number {
    const char* key;
    int* field;
    int min, max;
  };
  struct Span {
    const char* key;
    Range* field;
    int min, max;
  };
  // The rows drive both the reading and the list of known names, so a new figure needs a row here
  // or in `spans`; without one, a file that names it is refused as unknown.
  const Number numbers[] = {
      {"chancePerSkillPoint", &balance.chancePerSkillPoint, 0, 100},
      {"newCellmateRelations", &balance.newCellmateRelations, 0, kCount},
      {"termCap", &balance.termCap, 1, kCount},
      {"cellmateServedPercent", &balance.cellmateServedPercent, 0, 100},
      {"shopSize", &balance.shopSize, 1, 100},
      {"shopRestockMonths", &balance.shopRestockMonths, 1, kCount},
      {"lastEventsKept", &balance.lastEventsKept, 1, 1000},
      {"inventoryCap", &balance.inventoryCap, 1, static_cast<int>(Rules::MOST_ITEMS_HELD)},
  };
  // The limits apply to each bound separately: for "chance", [5, 120] is refused because 120 is
  // above 100, although 5 is fine.
  const Span spans[] = {
      {"chance", &balance.chance, 0, 100},
      {"money", &balance.money, 0, Balance::kMoneyLimit},
      {"karma", &balance.karma, 0, Balance::kMoneyLimit},
      {"rank", &balance.rank, 0, kCount},
      {"skills", &balance.skills, 0, kCount},
      {"cmRelations", &balance.cmRelations, 0, kCount},
      {"birthdayMod", &balance.birthdayMod, 0, 11},
      {"cellmateAge", &balance.cellmateAge, 0, kCount},
  };
  // A whole number within [min, max]; larger JSON integers are refused, not cut to int.
  auto within = [](const json& value, int min, int max) -> std::optional<int> {
    if (!value.is_number_integer()) return std::nullopt;
    // Large unsigned values must be caught before the signed conversion: 18446744073709551615
    // would become -1 there, and the message would depend on `min` to stop it. The cast of `max`
    // relies on it not being negative.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) return std::nullopt;
    const std::int64_t number = value.get<std::int64_t>();
    if (number < min || number > max) return std::nullopt;
    return static_cast<int>(number);
  };
  std::set<std::string, std::less<>> known;
  for (const Number& n : numbers) {
    known.insert(n.key);
    if (!file.contains(n.key)) {
      faults.Add(fmt::format("balance.json: \"{}\" is missing", n.key));
    } else if (const auto value = within(file[n.key], n.min, n.max)) {
      *n.field = *value;
    } else {
      faults.Add(fmt::format("balance.json: \"{}\" must be a whole number from {} to {}", n.key, n.min, n.max));
    }
  }
  for (const Span& n : spans) {
    known.insert(n.key);
    if (!file.contains(n.key)) {
      faults.Add(fmt::format("balance.json: \"{}\" is missing", n.key));
      continue;
    }
    const json& value = file[n.key];
    bool good = value.is_array() && value.size() == 2;
    Range range;
    // `good` is part of the loop condition, so the first bad bound ends the loop. The 0 stored for
    // it is only a filler, because the range is dropped below when `good` is false.
    for (std::size_t i = 0; good && i < 2; ++i) {
      const auto bound = within(value[i], n.min, n.max);
      good = bound.has_value();
      (i == 0 ? range.min : range.max) = bound.value_or(0);
    }
    if (!good || range.min > range.max) {
      faults.Add(fmt::format("balance.json: \"{}\" must be [min, max] within {}..{}", n.key, n.min, n.max));
      continue;
    }
    *n.field = range;
  }
  // Has to run after both loops, which fill `known`. A misspelt "termcap" gives two faults:
  // "termCap" is missing and "termcap" is unknown.
  for (const auto& [key, value] : file.items()) {
    if (!known.contains(key)) faults.Add(fmt::format("balance.json: unknown number \"{}\"", key));
  }
  // The limits are inclusive: with cmRelations [0, 100], a starting value of 100 passes and 101 is
  // refused.
  if (balance.newCellmateRelations < balance.cmRelations.min ||
      balance.newCellmateRelations > balance.cmRelations.max) {
    faults.Add("balance.json: \"newCellmateRelations\" must lie within \"cmRelations\"");
  }
  return balance;
}

// Shared by an event's "requires" and a variant's "conditions". An absent key gives an empty list,
// meaning no restriction. Values stay texts here; whether a requirement's value is a number is
// tested later in Check.
std::vector<EventCondition> ReadConditions(const Reader& r, const char* key) {
  std::vector<EventCondition> out;
  if (!r.Has(key)) return out;
  if (!r.node[key].is_array()) {
    r.faults.Add(fmt::format("{}: \"{}\" must be an array", r.where, key));
    return out;
  }
  for (const auto& c : r.node[key]) {
    Reader cr{c, r.where + " condition", r.faults};
    EventCondition condition;
    condition.variableName = cr.Str("variableName");
    // Set only when present, so a condition without the field stays distinguishable from one that
    // carries an empty text.
    if (cr.Has("variableValue")) condition.variableValue = cr.Str("variableValue");
    condition._operator = cr.Str("_operator");
    condition.value = cr.Str("value");
    // The dereferences here and below rely on Str having just filled both fields; a missing one
    // arrives as an empty text and fails these tests.
    if (condition.variableName->empty()) r.faults.Add(r.where + ": a condition lacks \"variableName\"");
    if (!kOperators.contains(*condition._operator)) {
      r.faults.Add(fmt::format("{}: condition operator \"{}\" is not one of < > == !=", r.where, *condition._operator));
    }
    out.push_back(std::move(condition));
  }
  return out;
}

// Builds one result of a variant. The text keys follow from each other: for variant 7's success
// the default name is "outcome_7_s" and its description "outcome_7_s_sum", while a given nameCode
// "x" makes the default description "x_sum".
OutcomeDef ReadOutcome(const Reader& r, const std::string& defaultKey) {
  OutcomeDef outcome;
  outcome.aftermath.nameCode = r.Str("nameCode", defaultKey);
  outcome.aftermath.descriptionCode = r.Str("descriptionCode", *outcome.aftermath.nameCode + "_sum");
  std::vector<StoryChange> changes;
  if (r.Has("changes")) {
    if (!r.node["changes"].is_array()) r.faults.Add(r.where + ": \"changes\" must be an array");
    for (const auto& c : r.node["changes"]) {
      // A json object or a single value can be iterated too, so the type is tested again here.
      // Otherwise the one fault above would be followed by misleading ones about its contents.
      if (!r.node["changes"].is_array()) break;
      Reader cr{c, r.where + " change", r.faults};
      StoryChange change;
      change.variableName = cr.Str("variableName");
      if (cr.Has("variableValue")) change.variableValue = cr.Str("variableValue");
      change._operator = cr.Str("_operator", "=");
      change.value = cr.Str("value");
      changes.push_back(std::move(change));
    }
  }
  // Assigned even when the list is empty, because Check dereferences it without testing.
  outcome.aftermath.changes = std::move(changes);
  if (r.Has("variables")) {
    if (!r.node["variables"].is_object()) {
      r.faults.Add(r.where + ": \"variables\" must be an object of integers");
    } else {
      // nlohmann's default object is sorted by key, so the variables are stored in alphabetical
      // order and not in the order of the file.
      for (const auto& [name, value] : r.node["variables"].items()) {
        if (!value.is_number_integer()) {
          r.faults.Add(fmt::format("{}: variable \"{}\" must be an integer", r.where, name));
          continue;
        }
        outcome.variables.emplace_back(name, value.get<int>());
      }
    }
  }
  outcome.addItems = r.Ints<int>("addItems");
  outcome.removeItems = r.Ints<int>("removeItems");
  outcome.removeCategory = r.Texts("removeCategory");
  outcome.tagNames = r.Texts("tags");
  outcome.next = r.Ints<std::int64_t>("next");
  // `next` must be read before this line. An outcome that chains to another event takes 0 months
  // by default, one that ends the chain takes 1, and a written "months" overrides both.
  outcome.months = r.Int("months", outcome.next.empty() ? 1 : 0);
  outcome.death = r.Bool("death");
  outcome.release = r.Bool("release");
  outcome.shopRefresh = r.Bool("shopRefresh");
  outcome.cellmate = r.Str("cellmate");
  // Each tag name becomes a "+= 1" entry. Its id comes from the same hash that Load uses for quest
  // tags, so an outcome tag and a quest tag with the same spelling share a number.
  std::vector<RelTag> tags;
  for (const auto& name : outcome.tagNames) {
    RelTag tag;
    tag.relationshipId = Content::TagId(name);
    tag.endNode = Tag{Content::TagId(name), name};
    tag._operator = "+=";
    tag.value = "1";
    tags.push_back(std::move(tag));
  }
  outcome.aftermath.tags = std::move(tags);
  return outcome;
}

// Appends one file's events to the content. The balance must already be loaded, since the rank
// defaults come from it. A faulty event is still appended, so that the rest of the file is read as
// well.
void ReadEvents(const json& file, const std::string& name, Content& content, Faults& faults) {
  if (!file.is_array()) {
    faults.Add(name + ": must be an array of events");
    return;
  }
  for (const auto& node : file) {
    Reader r{node, name, faults};
    EventDef def;
    Event& event = def.event;
    event.id = r.Int("id", 0);
    // Until this point messages can name only the file; from here on they name the event. A
    // missing id reads as 0 and is refused below.
    r.where = fmt::format("{}: event {}", name, event.id);
    if (event.id <= 0) faults.Add(r.where + ": \"id\" must be a positive integer");
    // The default text keys are derived from the id: event 12 gets "event_12_name" and "event_12".
    // Changing an id therefore changes the keys looked up in the language packs.
    event.nameCode = r.Str("nameCode", fmt::format("event_{}_name", event.id));
    event.descriptionCode = r.Str("descriptionCode", fmt::format("event_{}", event.id));
    event.eventType = r.Str("eventType", "neutral");
    event.eventDrama = r.Str("eventDrama", "normal");
    // Without limits an event spans the whole rank range of the balance, which is what lets it
    // count as always available in Check.
    event.minRank = r.Int("minRank", content.balance.rank.min);
    event.maxRank = r.Int("maxRank", content.balance.rank.max);
    event.chanceToHappen = r.Int("chanceToHappen", 10);
    event.stepsBeforeRepeat = r.Int("stepsBeforeRepeat", 10);
    event.isReady = true;
    def.locations = r.Ints<int>("locations");
    def.chainOnly = r.Bool("chainOnly");
    def.needs = ReadConditions(r, "requires");
    const auto categories = r.Texts("categories");
    // No "categories" key means all four modes, one bit each. A list naming the categories with
    // index 0 and 2 sets bits 1 and 4, so 5. An empty list sets no bit here, and Check refuses a
    // mask of 0.
    if (!r.Has("categories")) def.categoryMask = 0xF;
    for (const auto& category : categories) {
      const int index = Content::CategoryIndex(category);
      if (index < 0) {
        faults.Add(fmt::format("{}: unknown category \"{}\"", r.where, category));
      } else {
        def.categoryMask |= 1u << index;
      }
    }
    std::vector<StoryVariant> variants;
    // Has comes first because the const lookups after it need the key to exist.
    if (!r.Has("variants") || !node["variants"].is_array() || node["variants"].empty()) {
      faults.Add(r.where + ": needs at least one variant");
    } else {
      for (const auto& v : node["variants"]) {
        Reader vr{v, r.where, faults};
        StoryVariant variant;
        variant.id = vr.Int("id", 0);
        vr.where = fmt::format("{}: variant {}", r.where, variant.id);
        if (variant.id <= 0) faults.Add(vr.where + ": \"id\" must be a positive integer");
        variant.nameCode = vr.Str("nameCode", fmt::format("variant_{}", variant.id));
        variant.descriptionCode = vr.Str("descriptionCode", fmt::format("variant_{}_desc", variant.id));
        variant.depStat = vr.Str("depStat", "none");
        variant.chance = vr.Int("chance", 100);
        variant.karmaBonus = vr.Int("karmaBonus", 30);
        variant.karmaCost = vr.Int("karmaCost", 0);
        variant.variantCost = vr.Int("variantCost", 0);
        // Left unset when absent; Check treats unset and empty alike, as a variant without
        // conditions.
        if (vr.Has("conditions")) variant.conditions = ReadConditions(vr, "conditions");
        variant.isOptional = vr.Bool("isOptional");
        VariantDef outcomes;
        if (!vr.Has("success") || !v["success"].is_object()) {
          faults.Add(vr.where + ": needs a \"success\" outcome");
        } else {
          outcomes.success =
              ReadOutcome(Reader{v["success"], vr.where + " success", faults}, fmt::format("outcome_{}_s", variant.id));
        }
        // Without a "failure" both results are the same copy, including the success text keys, so
        // no separate "_f" translation is demanded. This must stay after the success outcome has
        // been read.
        if (vr.Has("failure")) {
          outcomes.failure =
              ReadOutcome(Reader{v["failure"], vr.where + " failure", faults}, fmt::format("outcome_{}_f", variant.id));
        } else {
          outcomes.failure = outcomes.success;
        }
        // These two lists run in parallel: outcomes[i] belongs to variants[i], and Check and
        // FindVariant's index depend on it. Push to both or to neither.
        variants.push_back(std::move(variant));
        def.outcomes.push_back(std::move(outcomes));
      }
    }
    // Assigned even when empty, because Index dereferences it before the faults are looked at.
    event.variants = std::move(variants);
    content.events.push_back(std::move(def));
  }
}

// Every check that needs the whole content: references, ranges, keys, reachability of closed places.
void Check(const Content& content, Faults& faults) {
  // The text keys that each language pack must translate. Only texts passed through `key` or
  // inserted directly are demanded: an event's description is, its nameCode is not.
  std::set<std::string> keys;
  auto key = [&](const OptionalText& text) {
    if (text && !text->empty()) keys.insert(*text);
  };

  for (const char* category : Content::kCategories) {
    if (!content.FindCategory(category))
      faults.Add(fmt::format("categories.json: category \"{}\" is missing", category));
    bool hasCrime = false, hasPerk = false;
    for (const auto& crime : content.crimes) hasCrime |= crime.category == category;
    for (const auto& perk : content.perks) {
      hasPerk |= std::find(perk.categories.begin(), perk.categories.end(), category) != perk.categories.end();
    }
    // "infinite" is the exception among the categories: it needs no crime of its own, and the loop
    // below refuses a crime that names it. It does need a perk like the others.
    if (!hasCrime && std::string_view(category) != "infinite") {
      faults.Add(fmt::format("characters.json: no crime of category \"{}\"", category));
    }
    if (!hasPerk) faults.Add(fmt::format("characters.json: no perk for category \"{}\"", category));
  }
  for (const auto& crime : content.crimes) {
    key(crime.nameCode);
    if (Content::CategoryIndex(crime.category.value_or("")) < 0 || crime.category == "infinite") {
      faults.Add(fmt::format("characters.json: crime {} has category \"{}\"", crime.id, crime.category.value_or("")));
    }
  }
  for (const auto& perk : content.perks) key(perk.perk.nameCode);
  if (content.firstNames.empty() || content.lastNames.empty() || content.cellmateNickNames.empty()) {
    faults.Add("characters.json: the name pools firstNames, lastNames and cellmateNickNames must not be empty");
  }
  // The pools hold translation keys rather than finished names, so their entries must be in the
  // packs too.
  for (const auto* pool : {&content.firstNames, &content.lastNames, &content.cellmateNickNames}) {
    for (const auto& name : *pool) keys.insert(name);
  }
  if (content.locations.empty()) faults.Add("locations.json: no location");
  for (const auto& location : content.locations) {
    key(location.nameCode);
    // A missing id reads as 0 and is refused here; apart from 152, positive ids pass.
    if (location.id == -1 || location.id == 152 || location.id <= 0) {
      faults.Add(fmt::format("locations.json: location id {} is reserved or not positive", location.id));
    }
  }
  // The order of the file matters here, as the first entry counts as the start; sorting the file
  // could break this rule.
  if (!content.locations.empty() && content.locations.front().type == "closed") {
    faults.Add("locations.json: the first location (the start) must not be closed");
  }
  bool hasShop = false, hasYearly = false;
  for (const auto& def : content.items) {
    key(def.item.nameCode);
    key(def.item.descriptionCode);
    hasShop |= def.shop;
    hasYearly |= def.yearly;
    const std::string& name = *def.item.nameCode;
    // isalnum is undefined for negative values other than EOF, hence the cast: bytes of non-ASCII
    // letters are negative where char is signed.
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
        })) {
      faults.Add(
          fmt::format("items.json: item {} nameCode \"{}\" may hold only letters, digits, _ and -", def.item.id, name));
    }
    // Load fills in 1 when the field is absent, so only a written 0 or negative number ends up
    // here.
    if (def.item.updatedAt <= 0) faults.Add(fmt::format("items.json: item {} needs updatedAt above 0", def.item.id));
  }
  if (!hasShop) faults.Add("items.json: no item with \"shop\": true");
  if (!hasYearly) faults.Add("items.json: no item with \"yearly\": true");
  bool hasShare = false;
  for (const auto& quest : content.quests) {
    key(quest.quest.nameCode);
    hasShare |= quest.quest.nameCode == Content::kShareQuest;
    if (quest.quest.prizeType != "money" && quest.quest.prizeType != "karma") {
      faults.Add(fmt::format("quests.json: quest {} prizeType must be \"money\" or \"karma\"", quest.quest.id));
    }
    if (quest.tag.empty()) faults.Add(fmt::format("quests.json: quest {} needs a tag", quest.quest.id));
  }
  if (!hasShare) faults.Add(fmt::format("quests.json: the share quest \"{}\" is missing", Content::kShareQuest));
  // The stat names serve as translation keys themselves, "none" included.
  for (const char* stat : {"strength", "vitality", "agility", "none"}) keys.insert(stat);

  // Reports each repeat, so the ids 3, 3, 3 give two faults. Repeats have to be refused because
  // the id maps keep just one position per id, and the other entries could not be looked up.
  auto unique = [&](const char* file, const char* what, auto&& ids) {
    std::set<std::int64_t> seen;
    for (std::int64_t id : ids) {
      if (!seen.insert(id).second) faults.Add(fmt::format("{}: {} id {} used twice", file, what, id));
    }
  };
  std::vector<std::int64_t> ids;
  for (const auto& def : content.items) ids.push_back(def.item.id);
  unique("items.json", "item", ids);
  ids.clear();
  for (const auto& location : content.locations) ids.push_back(location.id);
  unique("locations.json", "location", ids);
  ids.clear();
  for (const auto& quest : content.quests) ids.push_back(quest.quest.id);
  unique("quests.json", "quest", ids);
  ids.clear();
  for (const auto& crime : content.crimes) ids.push_back(crime.id);
  unique("characters.json", "crime", ids);
  ids.clear();
  for (const auto& perk : content.perks) ids.push_back(perk.perk.id);
  unique("characters.json", "perk", ids);

  // Declared outside the loop on purpose: event ids must be unique over all event files, and
  // variant ids over all events, since FindVariant searches by variant id alone.
  std::set<std::int64_t> eventIds, variantIds;
  for (const auto& def : content.events) {
    const Event& event = def.event;
    const std::string where = fmt::format("event {}", event.id);
    if (!eventIds.insert(event.id).second) faults.Add(where + ": id used twice");
    key(event.descriptionCode);
    for (int location : def.locations) {
      if (!content.FindLocation(location)) faults.Add(fmt::format("{}: unknown location {}", where, location));
    }
    if (def.categoryMask == 0) faults.Add(where + ": belongs to no category");
    for (const auto& condition : def.needs) {
      // A requirement on no number can never hold: the event would silently never happen.
      if (!Rules::ReadInt(condition.value)) {
        faults.Add(
            fmt::format("{}: requirement on \"{}\" needs a decimal value", where, condition.variableName.value_or("")));
      }
    }
    // A variant counts only if it has neither conditions nor a cost; one that is unconditional but
    // costs 5 does not save the event.
    bool alwaysOffered = false;
    for (const auto& variant : *event.variants) {
      alwaysOffered |= (!variant.conditions || variant.conditions->empty()) && variant.variantCost == 0;
    }
    if (!alwaysOffered) faults.Add(where + ": needs a variant without conditions, or a player could be stuck");
    for (std::size_t i = 0; i < event.variants->size(); ++i) {
      const StoryVariant& variant = (*event.variants)[i];
      const std::string vwhere = fmt::format("{} variant {}", where, variant.id);
      if (!variantIds.insert(variant.id).second) faults.Add(vwhere + ": id used twice");
      key(variant.nameCode);
      if (variant.depStat != "none" && !kStats.contains(variant.depStat.value_or(""))) {
        faults.Add(fmt::format("{}: depStat \"{}\" is not strength, vitality, agility or none", vwhere,
                               variant.depStat.value_or("")));
      }
      if (variant.conditions) {
        for (const auto& condition : *variant.conditions) {
          // This condition refers to an item, and the item's id is in variableValue, not in value.
          if (condition.variableName == "other_legal") {
            const auto id = Rules::ReadInt(condition.variableValue);
            if (!id) {
              faults.Add(fmt::format("{}: other_legal needs an item id in \"variableValue\"", vwhere));
            } else if (!content.FindItem(*id)) {
              faults.Add(fmt::format("{}: other_legal names unknown item {}", vwhere, *id));
            }
          }
        }
      }
      const VariantDef& outcomes = def.outcomes[i];
      // Both results go through the same tests. Where the failure was copied from the success,
      // each of its faults is therefore listed twice.
      for (const OutcomeDef* outcome : {&outcomes.success, &outcomes.failure}) {
        key(outcome->aftermath.nameCode);
        key(outcome->aftermath.descriptionCode);
        for (const auto& change : *outcome->aftermath.changes) {
          const std::string name = change.variableName.value_or("");
          if (!kChangeNames.contains(name)) {
            faults.Add(fmt::format("{}: unknown change \"{}\"", vwhere, name));
            continue;
          }
          if (!kChangeOperators.contains(change._operator.value_or(""))) {
            faults.Add(fmt::format("{}: change operator \"{}\" is not = += -=", vwhere, change._operator.value_or("")));
          }
          // The new nickname is a text key, so it must be translated and must skip the decimal
          // test that the other changes go through.
          if (name == "nickName") {
            key(change.value);
            continue;
          }
          const auto number = Rules::ReadInt(change.value);
          if (!number) {
            faults.Add(fmt::format("{}: change of \"{}\" needs a decimal value", vwhere, name));
            continue;
          }
          if (name == "location" && !content.FindLocation(*number)) {
            faults.Add(fmt::format("{}: moves to unknown location {}", vwhere, *number));
          }
          if (name == "stats" && !kStats.contains(change.variableValue.value_or(""))) {
            faults.Add(fmt::format("{}: stats change names \"{}\"", vwhere, change.variableValue.value_or("")));
          }
        }
        for (int id : outcome->addItems) {
          if (!content.FindItem(id)) faults.Add(fmt::format("{}: gives unknown item {}", vwhere, id));
        }
        for (int id : outcome->removeItems) {
          if (!content.FindItem(id)) faults.Add(fmt::format("{}: takes unknown item {}", vwhere, id));
        }
        // The target may be in any event file, since this runs after all of them were read and
        // indexed.
        for (auto id : outcome->next) {
          if (!content.FindEvent(id)) faults.Add(fmt::format("{}: chains to unknown event {}", vwhere, id));
        }
        if (!outcome->cellmate.empty() && outcome->cellmate != "dead" && outcome->cellmate != "free") {
          faults.Add(fmt::format("{}: cellmate must be \"dead\" or \"free\"", vwhere));
        }
        if (outcome->months < 0) faults.Add(vwhere + ": months must not be negative");
      }
    }
  }
  // Every location needs, in every mode, an event that can always be picked there (no conditions,
  // every rank), or the story could stall in it.
  for (const auto& location : content.locations) {
    const bool closed = location.type == "closed";
    // Tests each pair of location and mode, the mode being a bit of categoryMask.
    for (int category = 0; category < 4; ++category) {
      bool reachable = false;
      for (const auto& def : content.events) {
        if (def.chainOnly || !def.needs.empty() || !(def.categoryMask & (1u << category))) continue;
        // The event must cover the whole rank range: with ranks 0 to 500, an event from 0 to 499
        // does not count, as a player at 500 could not get it.
        if (def.event.minRank > content.balance.rank.min || def.event.maxRank < content.balance.rank.max) continue;
        // An event without a location list serves each location that is not closed. A closed one
        // has to be named explicitly, so it needs an unconditional event of its own in each of the
        // four modes.
        const bool listed = std::find(def.locations.begin(), def.locations.end(), location.id) != def.locations.end();
        if (listed || (!closed && def.locations.empty())) reachable = true;
      }
      if (!reachable) {
        faults.Add(
            fmt::format("location {} ({}): no event without conditions and rank limits can happen there in \"{}\"",
                        location.id, location.nameCode.value_or(""), Content::kCategories[category]));
      }
    }
  }
  for (const auto& [lang, pack] : content.packs) {
    // Checked in one direction only: surplus entries in a pack pass unnoticed. A key lacking in
    // both languages gives two faults.
    for (const auto& k : keys) {
      if (!pack.contains(k)) faults.Add(fmt::format("i18n/{}.json: no translation for \"{}\"", lang, k));
    }
  }
}

}  // namespace

// The result is also the bit position in categoryMask, so the order of kCategories must match
// wherever masks are tested. The match is exact, and an unknown name gives -1, which must be
// tested before shifting by it.
int Content::CategoryIndex(std::string_view category) {
  for (int i = 0; i < 4; ++i) {
    if (category == kCategories[i]) return i;
  }
  return -1;
}

// The 32-bit FNV-1a hash of the name's bytes. It depends on nothing but the spelling, so a tag
// gets the same id in each run and in each place that computes it; changing the steps changes all
// tag ids.
int Content::TagId(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // Clearing the top bit keeps the id from being negative: 0x80000005 becomes 5.
  return static_cast<int>(hash & 0x7fffffff);
}

// Returns either complete content or a failure holding the fault text, never a partial result. The
// files are read in a set order: the balance comes before the events, which take their default
// ranks from it.
Result<Content> Content::Load(const std::string& storyDir) {
  Content content;
  Faults faults;
  const fs::path dir(storyDir);
  // Reused for each file, so it may only be read where ReadFile has just returned true.
  json file;

  if (ReadFile(dir / "balance.json", file, faults)) content.balance = ReadBalance(file, faults);
  if (ReadFile(dir / "categories.json", file, faults)) {
    if (!file.is_array()) faults.Add("categories.json: must be an array");
    // The conditional makes a temporary copy that the loop keeps alive while Readers refer to its
    // nodes. A file that is not an array is replaced by an empty one, so it causes a single fault.
    for (const auto& node : file.is_array() ? file : json::array()) {
      Reader r{node, "categories.json", faults};
      CategoryDef def;
      def.category = r.Str("category");
      r.where = "categories.json: " + def.category;
      if (CategoryIndex(def.category) < 0)
        faults.Add(fmt::format("categories.json: unknown category \"{}\"", def.category));
      def.term = r.RangeOf("term", {12, 12});
      def.age = r.RangeOf("age", {20, 40});
      def.money = r.RangeOf("money", {0, 0});
      def.karma = r.RangeOf("karma", {0, 0});
      def.rank = r.RangeOf("rank", {200, 250});
      def.stats = r.RangeOf("stats", {1, 3});
      def.cmTerm = r.RangeOf("cmTerm", {12, 48});
      def.cmRank = r.RangeOf("cmRank", {150, 350});
      def.quests = r.Int("quests", 4);
      content.categories.push_back(std::move(def));
    }
  }
  if (ReadFile(dir / "characters.json", file, faults)) {
    if (!file.is_object()) faults.Add("characters.json: must be an object");
    Reader r{file, "characters.json", faults};
    // json::value throws on anything but an object, so the type is tested first; an absent
    // "crimes" gives an empty list.
    for (const auto& node : file.is_object() ? file.value("crimes", json::array()) : json::array()) {
      Reader cr{node, "characters.json crime", faults};
      Crime crime;
      crime.id = cr.Int("id");
      crime.nameCode = cr.Str("nameCode");
      crime.descriptionCode = cr.Str("descriptionCode", *crime.nameCode + "_desc");
      crime.category = cr.Str("category");
      content.crimes.push_back(std::move(crime));
    }
    for (const auto& node : file.is_object() ? file.value("perks", json::array()) : json::array()) {
      Reader pr{node, "characters.json perk", faults};
      PerkDef perk;
      perk.perk.id = pr.Int("id");
      perk.perk.nameCode = pr.Str("nameCode");
      perk.perk.descriptionCode = pr.Str("descriptionCode", *perk.perk.nameCode + "_desc");
      perk.perk.type = pr.Str("type", "none");
      perk.perkCat = pr.Int("PerkCat");
      perk.categories = pr.Texts("categories");
      content.perks.push_back(std::move(perk));
    }
    // No type test is needed for these, since Reader treats a file that is not an object as having
    // no fields.
    content.firstNames = r.Texts("firstNames");
    content.lastNames = r.Texts("lastNames");
    content.cellmateNickNames = r.Texts("cellmateNickNames");
  }
  if (ReadFile(dir / "locations.json", file, faults)) {
    if (!file.is_array()) faults.Add("locations.json: must be an array");
    for (const auto& node : file.is_array() ? file : json::array()) {
      Reader r{node, "locations.json", faults};
      Location location;
      location.id = r.Int("id");
      location.nameCode = r.Str("nameCode");
      location.type = r.Str("type", "open");
      content.locations.push_back(std::move(location));
    }
  }
  if (ReadFile(dir / "items.json", file, faults)) {
    if (!file.is_array()) faults.Add("items.json: must be an array");
    for (const auto& node : file.is_array() ? file : json::array()) {
      Reader r{node, "items.json", faults};
      ItemDef def;
      def.item.id = r.Int("id");
      def.item.nameCode = r.Str("nameCode");
      def.item.descriptionCode = r.Str("descriptionCode", *def.item.nameCode + "_desc");
      def.item.category = r.Str("category", "other_legal");
      def.item.priceInStore = r.Int("priceInStore");
      // Items can be delivered unless the file says otherwise, while "shop" and "yearly" must be
      // switched on. Check wants at least one item of each of those two.
      def.item.deliverable = r.Bool("deliverable", true);
      def.item.updatedAt = r.Int("updatedAt", 1);
      def.shop = r.Bool("shop");
      def.yearly = r.Bool("yearly");
      content.items.push_back(std::move(def));
    }
  }
  if (ReadFile(dir / "quests.json", file, faults)) {
    if (!file.is_array()) faults.Add("quests.json: must be an array");
    for (const auto& node : file.is_array() ? file : json::array()) {
      Reader r{node, "quests.json", faults};
      QuestDef def;
      def.quest.id = r.Int("id");
      def.quest.nameCode = r.Str("nameCode");
      def.quest.descriptionCode = r.Str("descriptionCode", *def.quest.nameCode + "_desc");
      def.quest.prizeType = r.Str("prizeType");
      def.quest.prize = r.Int("prize");
      def.quest.targetValue = r.Int("targetValue", 1);
      def.tag = r.Str("tag");
      RelTag tag;
      // Quest 7 gets 7001. The id is widened before multiplying, because quest 3000000 gives
      // 3000000001, which does not fit in an int.
      tag.relationshipId = static_cast<std::int64_t>(def.quest.id) * 1000 + 1;
      tag.endNode = Tag{TagId(def.tag), def.tag};
      // The goal is stored as a comparison: a targetValue of 3 becomes ">=" and "3" on the quest's
      // tag, the counterpart of the "+= 1" that ReadOutcome writes for an outcome's tags.
      tag._operator = ">=";
      tag.value = std::to_string(def.quest.targetValue);
      def.quest.tags = std::vector<RelTag>{tag};
      content.quests.push_back(std::move(def));
    }
  }
  std::vector<fs::path> eventFiles;
  std::error_code error;
  // With an error code passed in, a folder that cannot be opened gives no entries and sets the
  // code, where the other overload would throw.
  for (const auto& entry : fs::directory_iterator(dir / "events", error)) {
    if (entry.path().extension() == ".json") eventFiles.push_back(entry.path());
  }
  if (error) faults.Add(fmt::format("{}: cannot list the events folder", (dir / "events").string()));
  // Directory order is unspecified, so sorting keeps the order of events and of faults the same on
  // each machine.
  std::sort(eventFiles.begin(), eventFiles.end());
  for (const auto& path : eventFiles) {
    if (ReadFile(path, file, faults)) ReadEvents(file, "events/" + path.filename().string(), content, faults);
  }
  for (const char* lang : {"ru", "en"}) {
    const fs::path path = dir / "i18n" / (std::string(lang) + ".json");
    if (!ReadFile(path, file, faults)) continue;
    auto& pack = content.packs[lang];
    if (!file.is_object()) {
      faults.Add(fmt::format("i18n/{}.json: must be an object of texts", lang));
      continue;
    }
    for (const auto& [k, value] : file.items()) {
      if (!value.is_string()) {
        faults.Add(fmt::format("i18n/{}.json: \"{}\" must be a text", lang, k));
        continue;
      }
      pack[k] = value.get<std::string>();
    }
  }

  // Must come before Check, whose Find calls would otherwise report every reference as unknown.
  content.Index();
  // Skipped after any reading fault: Check dereferences fields that only well-formed entries have
  // filled, such as the changes of a success outcome, and fallback values would cause misleading
  // follow-up faults.
  if (faults.Empty()) Check(content, faults);
  if (!faults.Empty()) return Result<Content>::Failure(faults.Text());
  // Written once per event, after the last step that could reject it; an event altered later would
  // need its text written again.
  for (auto& def : content.events) def.eventJson = WriteJson(def.event);
  return content;
}

// The maps store positions and not pointers, so they stay right when Load hands the Content over.
// After adding, removing or reordering entries this must run again. It overwrites but does not
// clear, so ids that are gone would remain.
void Content::Index() {
  for (std::size_t i = 0; i < events.size(); ++i) {
    eventIndex_[events[i].event.id] = i;
    const auto& variants = *events[i].event.variants;
    // A variant id leads to two numbers, the event's position and the variant's place within it.
    for (std::size_t v = 0; v < variants.size(); ++v) variantIndex_[variants[v].id] = {i, static_cast<int>(v)};
  }
  for (std::size_t i = 0; i < items.size(); ++i) itemIndex_[items[i].item.id] = i;
  for (std::size_t i = 0; i < locations.size(); ++i) locationIndex_[locations[i].id] = i;
}

// A plain search in file order; if a category is listed twice, the first entry is the one found.
const CategoryDef* Content::FindCategory(std::string_view category) const {
  for (const auto& def : categories) {
    if (def.category == category) return &def;
  }
  return nullptr;
}

// The pointer aims into the `events` vector, so it is valid only while that vector lives and is
// not changed; an unknown id gives null. FindItem and FindLocation follow the same rules.
const EventDef* Content::FindEvent(std::int64_t id) const {
  const auto found = eventIndex_.find(id);
  return found == eventIndex_.end() ? nullptr : &events[found->second];
}

// The number returned is valid for both event.variants and outcomes of the event found. For an
// unknown id the pair is null and -1, so test the pointer before using the number.
std::pair<const EventDef*, int> Content::FindVariant(std::int64_t variantId) const {
  const auto found = variantIndex_.find(variantId);
  if (found == variantIndex_.end()) return {nullptr, -1};
  return {&events[found->second.first], found->second.second};
}

const ItemDef* Content::FindItem(int id) const {
  const auto found = itemIndex_.find(id);
  return found == itemIndex_.end() ? nullptr : &items[found->second];
}

const Location* Content::FindLocation(int id) const {
  const auto found = locationIndex_.find(id);
  return found == locationIndex_.end() ? nullptr : &locations[found->second];
}

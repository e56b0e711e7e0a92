// The shipped texts: every key that the code localizes literally, every key of the text resources
// and the keys reached through data have a translation in both languages, and the two packs agree.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/ContentResources.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/Services.h"
#include "startup/LocalizationManager.h"
#include "turn/VariableTranslator.h"

namespace {

namespace fs = std::filesystem;

// Scans the game's own source files for localization keys and checks what it finds against the
// packs, which load through the resource layer. The flow runs one way: regexes locate the calls,
// FirstArgumentLiterals pulls the keys out of each, and the tests look those keys up in Pack.
// Content and Pack hold function-local statics that live as long as the test program, so a pack is
// parsed once, and the tests need no order among themselves. MORVANE_SOURCE_DIR must name the
// source tree at compile time, because the scan reads the sources from disk.
const char* const kLanguages[] = {"ru", "en"};
// The folders of the game that show texts (the server and the tests have their own).
const char* const kSourceFolders[] = {"story",     "turn",         "save",   "startup", "meta",
                                      "analytics", "presentation", "scenes", "app",     "ostrel"};
// Keys the code reaches through data rather than as literals: the end statuses, the figure names used
// as a variant's stat, the tabs of the selection screen and their unlock conditions.
const char* const kKeysThroughData[] = {"alive",
                                        "dead",
                                        "free",
                                        "strength",
                                        "vitality",
                                        "agility",
                                        "crime_lite_desc",
                                        "crime_middle_desc",
                                        "crime_hard_desc",
                                        "endless_info",
                                        "crime_category",
                                        "special_mode",
                                        "crime_lite",
                                        "crime_middle",
                                        "crime_hard",
                                        "endless_mode",
                                        "condition_middle",
                                        "condition_hard",
                                        "condition_endless"};
// The names that templating replaces; a pack text naming anything else shows an empty hole.
const std::set<std::string> kTemplateKeys = {
    "age",         "money",     "karma",    "debt",     "rank",        "perkCat",    "cmAge",      "term",
    "cmRelations", "firstName", "lastName", "nickName", "cmFirstName", "cmLastName", "cmNickName", "feature"};
// Each name is appended verbatim to "RU/" to form a resource path, so the spelling, including its
// case, is part of the check.
const char* const kPhraseGroups[] = {"helpInform", "noConflicts", "nojobrefuse", "nogambling",  "jobrefuse",
                                     "illegal",    "gambling",    "stealFail",   "HadConflicts"};

// Built on first use and shared by the helpers here. The lookup test installs a separate instance
// in Services instead.
ContentResources& Content() {
  static ContentResources content;
  return content;
}

// A missing resource gives a null JSON value and malformed text a discarded one, since parse runs
// with exceptions off. Neither is an object or an array, so a caller's single type check covers
// both failures.
nlohmann::json Resource(const std::string& path) {
  const std::optional<std::string> text = Content().LoadText(path);
  if (!text) return nullptr;
  return nlohmann::json::parse(*text, nullptr, false);
}

// A pack that fails to load is cached as an empty map, so its keys then read as untranslated.
// Entries whose value is not a string are dropped and read the same way. Returned references stay
// valid when another language is loaded, because std::map does not move its nodes; one test holds
// both packs at once.
const std::map<std::string, std::string>& Pack(const std::string& lang) {
  static std::map<std::string, std::map<std::string, std::string>> packs;
  auto [it, fresh] = packs.try_emplace(lang);
  if (fresh) {
    const nlohmann::json json = Resource("Localizations/" + lang);
    if (json.is_object()) {
      for (const auto& [key, value] : json.items()) {
        if (value.is_string()) it->second[key] = value.get<std::string>();
      }
    }
  }
  return it->second;
}

// The string literals of a call's first argument, starting at its opening parenthesis: "key", and both
// keys of `flag ? "a" : "b"`. A literal joined to something with "+" is a key's part, not a key.
std::vector<std::pair<std::string, size_t>> FirstArgumentLiterals(const std::string& source, size_t open) {
  // Each literal is paired with the offset of its opening quote, from which callers work out a
  // line number.
  std::vector<std::pair<std::string, size_t>> found;
  int depth = 0;
  // Starting from the parenthesis rather than '+' lets a literal that opens the argument count as
  // a key.
  char previous = '(';  // the last character outside literals and blanks
  for (size_t at = open + 1; at < source.size(); ++at) {
    const char c = source[at];
    if (c == '"') {
      std::string literal;
      size_t end = at + 1;
      for (; end < source.size() && source[end] != '"'; ++end) {
        // An escaped character is kept without its backslash, so \" does not end the literal,
        // while \n comes out as a plain n.
        if (source[end] == '\\' && end + 1 < source.size()) ++end;
        literal += source[end];
      }
      // Blanks after the closing quote are skipped so that a '+' is seen even when it stands apart
      // or on the next line.
      size_t next = end + 1;
      while (next < source.size() && std::isspace(static_cast<unsigned char>(source[next]))) ++next;
      // Both sides matter: "status_" + code is caught by the '+' that follows, prefix + "_desc" by
      // the one remembered in previous.
      const bool joined = previous == '+' || (next < source.size() && source[next] == '+');
      if (!joined) found.emplace_back(literal, at);
      // The loop's own increment then steps past the closing quote, so brackets, commas and
      // semicolons inside a text never reach the checks below.
      at = end;
      previous = '"';
      continue;
    }
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') {
      // A closing bracket at depth zero is the call's own, so the argument ends here. Literals in
      // nested brackets are still collected: std::string("wrapped") yields wrapped.
      if (depth == 0) break;
      --depth;
    }
    if (c == ',' && depth == 0) break;
    // Stops at any depth, which keeps the scan from running into later statements when the
    // brackets do not balance.
    if (c == ';') break;
    if (!std::isspace(static_cast<unsigned char>(c))) previous = c;
  }
  return found;
}

// Where each literal key appears in the sources: "file:line".
std::map<std::string, std::string> LiteralKeysInSources() {
  // Localize(...) and SetTranslationKey(...) calls, and key = "..." next to a LocalizationText.
  const std::regex call(R"re(\b(?:Localize|SetTranslationKey)\s*\()re");
  // The quote must follow a single '=', so a comparison such as .key == "x" does not match. The
  // capture keeps escapes as written, unlike FirstArgumentLiterals.
  const std::regex field(R"re((?:\.|->)key\s*=\s*"((?:[^"\\]|\\.)*)")re");
  std::map<std::string, std::string> keys;
  for (const char* folder : kSourceFolders) {
    const fs::path root = fs::path(MORVANE_SOURCE_DIR) / folder;
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      std::ifstream in(entry.path());
      std::stringstream buffer;
      buffer << in.rdbuf();
      const std::string source = buffer.str();
      const std::string file = fs::relative(entry.path(), MORVANE_SOURCE_DIR).string();
      // The line is the number of newlines before the position, plus one. try_emplace keeps the
      // first place noted for a key, so later uses do not replace it.
      const auto note = [&](const std::string& key, size_t position) {
        const auto line = std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(position), '\n') + 1;
        keys.try_emplace(key, file + ":" + std::to_string(line));
      };
      for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator(); ++it) {
        // The match ends with the parenthesis itself: a nine-character "Localize(" found at offset
        // 10 gives 10 + 9 - 1 = 18.
        const size_t open = static_cast<size_t>(it->position() + it->length()) - 1;
        for (const auto& [key, position] : FirstArgumentLiterals(source, open)) note(key, position);
      }
      // An assignment to a member called key could belong to another type, so the field pattern
      // runs only in files that mention LocalizationText.
      if (source.find("LocalizationText") != std::string::npos) {
        for (auto it = std::sregex_iterator(source.begin(), source.end(), field); it != std::sregex_iterator(); ++it) {
          note((*it)[1].str(), static_cast<size_t>(it->position()));
        }
      }
    }
  }
  keys.erase("");  // the empty key is "NULL" by rule
  return keys;
}

// Whether the call opened at `open` has an argument after its first.
bool HasSecondArgument(const std::string& source, size_t open) {
  // Counts open brackets so that only a comma belonging to the call itself matters: Localize(f(a,
  // b)) has one argument, Localize(key, {1}) has two.
  int depth = 0;
  for (size_t at = open + 1; at < source.size(); ++at) {
    const char c = source[at];
    if (c == '"') {
      // Literals are stepped over whole, escapes included, so a comma or bracket inside a text is
      // not taken for syntax.
      for (++at; at < source.size() && source[at] != '"'; ++at) {
        if (source[at] == '\\') ++at;
      }
      continue;
    }
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') {
      if (depth == 0) return false;
      --depth;
    }
    if (c == ',' && depth == 0) return true;
  }
  return false;
}

// The literal keys the sources show with no argument at all: Localize("key") alone, and the scenes'
// localized labels and buttons, whose key is their third argument ("file:line" for each).
std::map<std::string, std::string> KeysShownWithoutArguments() {
  const std::regex call(R"re(\bLocalize\s*\()re");
  // The first two arguments may hold no comma or semicolon, so a widget whose earlier argument is
  // a call with several arguments of its own does not match. The negated classes accept line
  // breaks, so a call spread over several lines does.
  const std::regex widget(R"re(\bLocal(?:Label|Button)\s*\([^,;]*,[^,;]*,\s*"((?:[^"\\]|\\.)*)")re");
  std::map<std::string, std::string> keys;
  for (const char* folder : kSourceFolders) {
    const fs::path root = fs::path(MORVANE_SOURCE_DIR) / folder;
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      std::ifstream in(entry.path());
      std::stringstream buffer;
      buffer << in.rdbuf();
      const std::string source = buffer.str();
      const std::string file = fs::relative(entry.path(), MORVANE_SOURCE_DIR).string();
      const auto note = [&](const std::string& key, size_t position) {
        const auto line = std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(position), '\n') + 1;
        keys.try_emplace(key, file + ":" + std::to_string(line));
      };
      for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator(); ++it) {
        const size_t open = static_cast<size_t>(it->position() + it->length()) - 1;
        // The decision is made per call: a key passed with an argument in one place and alone in
        // another is still noted for the second.
        if (HasSecondArgument(source, open)) continue;
        for (const auto& [key, position] : FirstArgumentLiterals(source, open)) note(key, position);
      }
      for (auto it = std::sregex_iterator(source.begin(), source.end(), widget); it != std::sregex_iterator(); ++it) {
        note((*it)[1].str(), static_cast<size_t>(it->position()));
      }
    }
  }
  return keys;
}

// A text with a place for a number, shown without one, reads "Record: " or "Record: {0}".
TEST(LocalizationPacks, AKeyWithAPlaceForAnArgumentIsAlwaysGivenOne) {
  const std::map<std::string, std::string> bare = KeysShownWithoutArguments();
  // Without this check an empty scan would leave the loop nothing to test, and the test would
  // pass.
  ASSERT_TRUE(bare.contains("continue")) << "the scan must see the scenes' buttons";
  // Matches {0} or {12}, but not a named hole such as {age}, which templating fills without an
  // argument.
  const std::regex positional(R"(\{[0-9]+\})");
  for (const auto& [key, where] : bare) {
    for (const char* lang : kLanguages) {
      const auto text = Pack(lang).find(key);
      // Only texts that exist are judged here; an absent key has no placeholder to look for.
      if (text == Pack(lang).end()) continue;
      EXPECT_FALSE(std::regex_search(text->second, positional))
          << "\"" << key << "\" (" << where << ") is shown without the argument its " << lang << " text needs: \""
          << text->second << "\"";
    }
  }
}

TEST(LocalizationPacks, TheSourceScanFindsEveryFormOfLiteralKey) {
  const std::string source = R"src(Localize("plain"); Localize(debt != 0 ? "debt" : "no_debt", {1});
    Localize("status_" + code); Localize(prefix + "_desc"); SetTranslationKey(  "caption" , args);
    Localize(std::string("wrapped")); Localize(key, {"argument"});)src";
  std::vector<std::string> found;
  const std::regex call(R"re(\b(?:Localize|SetTranslationKey)\s*\()re");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator(); ++it) {
    for (const auto& literal : FirstArgumentLiterals(source, static_cast<size_t>(it->position() + it->length()) - 1)) {
      found.push_back(literal.first);
    }
  }
  // Results come in source order. "status_" and "_desc" drop out as parts of joined keys, and
  // "argument" because it stands after the first comma.
  EXPECT_EQ(found, (std::vector<std::string>{"plain", "debt", "no_debt", "caption", "wrapped"}));
}

TEST(LocalizationPacks, BothPacksAreObjectsOfNonEmptyTexts) {
  for (const char* lang : kLanguages) {
    // Reads the raw JSON rather than Pack, which silently drops values that are not strings and
    // would hide the very entries this test looks for.
    const nlohmann::json json = Resource(std::string("Localizations/") + lang);
    ASSERT_TRUE(json.is_object()) << lang;
    for (const auto& [key, value] : json.items()) {
      EXPECT_TRUE(value.is_string() && !value.get<std::string>().empty()) << lang << ": " << key;
    }
  }
}

TEST(LocalizationPacks, EveryKeyTheCodeLocalizesIsTranslatedInBothLanguages) {
  const std::map<std::string, std::string> keys = LiteralKeysInSources();
  // The scan must see the lookups of the templating at least, or it is looking in the wrong place.
  ASSERT_TRUE(keys.contains("term_mm")) << "no keys found under " << MORVANE_SOURCE_DIR;
  for (const auto& [key, where] : keys) {
    for (const char* lang : kLanguages) {
      EXPECT_TRUE(Pack(lang).contains(key)) << "\"" << key << "\" (" << where << ") has no " << lang << " translation";
    }
  }
  for (const char* key : kKeysThroughData) {
    for (const char* lang : kLanguages) EXPECT_TRUE(Pack(lang).contains(key)) << key << " in " << lang;
  }
}

TEST(LocalizationPacks, TheTwoLanguagesHaveTheSameKeysAndPlaceholders) {
  const std::regex braces(R"(\{([^{}]*)\})");
  const auto placeholders = [&](const std::string& text) {
    // A multiset ignores order but keeps counts, so translations may rearrange their holes, while
    // "{0} {0}" against "{0}" is a mismatch.
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), braces); it != std::sregex_iterator(); ++it) {
      found.insert((*it)[1].str());
    }
    return found;
  };
  const auto& ru = Pack("ru");
  const auto& en = Pack("en");
  for (const auto& [key, text] : ru) {
    const auto other = en.find(key);
    if (other == en.end()) {
      ADD_FAILURE() << "\"" << key << "\" is in ru only";
      continue;
    }
    EXPECT_EQ(placeholders(text), placeholders(other->second)) << key;
    for (const std::string& name : placeholders(text)) {
      // The emptiness test is needed because all_of is true for an empty range; with it, a bare {}
      // is neither positional nor a template name and fails.
      const bool positional = !name.empty() && std::all_of(name.begin(), name.end(), ::isdigit);
      EXPECT_TRUE(positional || kTemplateKeys.contains(name)) << key << " names an unknown key {" << name << "}";
    }
  }
  // The loop above walks the ru keys only, so keys found just in en need this pass in the other
  // direction.
  for (const auto& [key, text] : en) EXPECT_TRUE(ru.contains(key)) << "\"" << key << "\" is in en only";
}

TEST(LocalizationPacks, TermTextsShowTheirNumber) {
  for (const char* lang : kLanguages) {
    for (const char* key : {"term_mm", "term_yy", "score", "character_crime", "character_relations"}) {
      // The at call throws if the key is missing, which ends the test as a failure at once instead
      // of moving on to the next key.
      EXPECT_NE(Pack(lang).at(key).find("{0}"), std::string::npos) << key << " in " << lang;
    }
  }
}

TEST(LocalizationPacks, TheShippedWordsReadRightThroughTheLookup) {
  ScopedServices services;
  Services::InstallResources(std::make_shared<ContentResources>());
  // Terms are counted in months: 27 is 2 * 12 + 3 and shows both parts, while 24 is exactly 2 * 12
  // and must leave the month part out.
  const struct {
    const char* lang;
    const char* term27;
    const char* term24;
    const char* rank;
    const char* relation;
  } cases[] = {
      {"ru", "2 г. 3 мес.", "2 г.", "Смотрящий", "дружеские"},
      {"en", "2 yr. 3 mo.", "2 yr.", "Shot caller", "friendly"},
  };
  for (const auto& c : cases) {
    // The leading :: is needed because inside a TEST body a plain Run names the member function of
    // testing::Test. The object is destroyed at the end of each pass, before the next language
    // builds its own.
    const ::Run run(1);  // a start of the program per language
    // The language has to be set before the lookups below, since the expected words depend on it.
    services.prefs().SetString("language", c.lang);
    EXPECT_EQ(VariableTranslator::Term2String(27), c.term27);
    EXPECT_EQ(VariableTranslator::Term2String(24), c.term24);
    EXPECT_EQ(VariableTranslator::Rank2String(550), c.rank);
    EXPECT_EQ(VariableTranslator::CMRelations2String(2), c.relation);
  }
}

// A resource that is a non-empty array of keys, each translated in both packs.
void ExpectKeyArray(const nlohmann::json& json, const std::string& what) {
  // A failed ASSERT returns from this helper only, so the calling test carries on with its next
  // check.
  ASSERT_TRUE(json.is_array()) << what;
  EXPECT_FALSE(json.empty()) << what;
  for (const auto& key : json) {
    // Guards the get below, which throws for a value that is not a string.
    ASSERT_TRUE(key.is_string()) << what;
    for (const char* lang : kLanguages) {
      EXPECT_TRUE(Pack(lang).contains(key.get<std::string>())) << what << ": " << key << " in " << lang;
    }
  }
}

TEST(TextResources, GameDescriptionsHoldTheThreeExplanations) {
  const nlohmann::json json = Resource("RU/GameDescriptions");
  ExpectKeyArray(json, "RU/GameDescriptions");
  EXPECT_EQ(json.size(), 3u);
}

TEST(TextResources, TheLetterHasItsThreeParts) {
  const nlohmann::json json = Resource("RU/letter");
  ASSERT_TRUE(json.is_object());
  for (const char* part : {"first", "second", "last"}) {
    // Must come before the indexing: json is const, and operator[] on a const object requires the
    // key to exist.
    ASSERT_TRUE(json.contains(part)) << part;
    ExpectKeyArray(json[part], std::string("RU/letter ") + part);
  }
  // The opening greets the addressee, whose typed name replaces the word "Name".
  for (const auto& key : json["first"]) {
    for (const char* lang : kLanguages) {
      // The search is case-sensitive and the same for both languages, so the ru text must also
      // hold the Latin word.
      EXPECT_NE(Pack(lang).at(key.get<std::string>()).find("Name"), std::string::npos) << key << " in " << lang;
    }
  }
}

TEST(TextResources, EveryPhraseGroupOfTheEndPageExists) {
  // Because a fatal failure leaves only the helper, one broken group does not keep the remaining
  // ones from being checked.
  for (const char* group : kPhraseGroups) ExpectKeyArray(Resource(std::string("RU/") + group), group);
}

}  // namespace

#include "turn/Parser.h"

#include <string>

#include "startup/LocalizationManager.h"
#include "story/state/DataManager.h"
#include "turn/VariableTranslator.h"

namespace {

std::string Localized(const OptionalText& code) { return LocalizationManager::Localize(code ? *code : std::string()); }

// A value is templated again inside Localize, so a text that names itself (a typed nickname
// "{nickName}") would recurse for ever, and one that names itself many times would multiply. Past this
// depth, or this many keys under one outer key, keys are left empty.
constexpr int kMaxNesting = 8;
constexpr int kMaxKeysPerOuterKey = 1024;
int nesting = 0;
int budget = 0;

struct NestingGuard {
  NestingGuard() { ++nesting; }
  ~NestingGuard() { --nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

}  // namespace

std::string Parser::ParseAndReplace(std::string_view content) {
  if (content.find_first_of("{}") == std::string_view::npos) return std::string(content);
  std::string out;
  out.reserve(content.size());
  size_t position = 0;  // the index of the piece being read; odd pieces are keys
  size_t start = 0;
  while (true) {
    const size_t brace = content.find_first_of("{}", start);
    const std::string_view piece = content.substr(start, brace == std::string_view::npos ? brace : brace - start);
    if (position % 2 == 1) {
      out += ReplaceKey(piece);
    } else {
      out += piece;
    }
    if (brace == std::string_view::npos) break;
    start = brace + 1;
    ++position;
  }
  return out;
}

std::string Parser::ReplaceKey(std::string_view key) {
  const State& state = DataManager::state();
  // Before the first game is loaded there is no character to speak of (menu texts, the loading
  // screen): every key is empty rather than zeros and "NULL".
  if (!state.status) return {};
  if (nesting == 0) budget = kMaxKeysPerOuterKey;
  if (nesting >= kMaxNesting || budget <= 0) return {};
  --budget;
  const NestingGuard guard;
  if (key == "age") return std::to_string(state.age);
  if (key == "money") return std::to_string(state.money);
  if (key == "karma") return std::to_string(state.karma);
  if (key == "debt") return std::to_string(state.debt);
  if (key == "rank") return std::to_string(state.rank);
  if (key == "perkCat") return std::to_string(state.PerkCat);
  if (key == "cmAge") return std::to_string(state.cmAge);
  if (key == "term") return VariableTranslator::Term2String(state.term - state.termCounter);
  if (key == "cmRelations") return VariableTranslator::CMRelations2String(state.cmRelations);
  if (key == "firstName") return Localized(state.firstNameCode);
  if (key == "lastName") return Localized(state.lastNameCode);
  if (key == "nickName") {
    if (!state.nickName || state.nickName->empty()) return Localized(state.firstNameCode);
    return Localized(state.nickName);
  }
  if (key == "cmFirstName") return Localized(state.cmFirstNameCode);
  if (key == "cmLastName") return Localized(state.cmLastNameCode);
  if (key == "cmNickName") return Localized(state.cmNickName);
  if (key == "feature") {
    // A character without a perk has no feature to name.
    if (!state.perk || !state.perk->nameCode || state.perk->nameCode->empty()) return {};
    return Localized(state.perk->nameCode);
  }
  return {};
}

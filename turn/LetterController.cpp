/*
 * Builds, types out and closes the letter, and keeps the pair of story pieces it quotes. Enabling
 * the screen clears it and focuses the name field after a delay; CreateLetter then composes the
 * text once and fills the screen, the signature and the picture. The text stays transparent until
 * TypeText reveals it in its own colour. Hide either pays the share quest and leaves the screen
 * open with the reward card, or raises onHide to close it.
 */
#include "turn/LetterController.h"

#include <fmt/format.h>

#include <random>

#include "ostrel/ChildContentFitter.h"
#include "ostrel/Utils.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/InputField.h"
#include "presentation/OneItem.h"
#include "save/SaveManager.h"
#include "startup/LocalizationManager.h"
#include "story/state/DataManager.h"
#include "turn/LetterParts.h"
#include "turn/Parser.h"
#include "turn/TypeText.h"

namespace {

constexpr std::string_view kBreak = "\n\n";

// Every byte of a multi-byte UTF-8 character is 0x80 or above, so letters outside ASCII count as
// part of a word without being decoded.
bool IsWordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || c == '_' ||
         byte >= 0x80;
}

// The number of characters (code points) of UTF-8 text.
size_t Characters(std::string_view text) {
  size_t count = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped: a name of three Cyrillic letters
  // takes six bytes and counts as 3.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A key of `keys` picked with the run's generator; none from an empty list.
std::string Pick(const List<std::string>& keys) {
  if (!keys || keys->empty()) return {};
  // Both bounds are inclusive, hence the size minus one; the empty list has to be turned away
  // first, or this would wrap around.
  std::uniform_int_distribution<size_t> pick(0, keys->size() - 1);
  return (*keys)[pick(Run::Current().Random())];
}

// Null covers a list not yet set, a list too short and an element without a description, so
// callers need just one check.
const LetterData* Piece(size_t i) {
  const List<LetterData>& pieces = LetterController::lastEvents();
  if (!pieces || pieces->size() <= i || !(*pieces)[i].descriptionCode) return nullptr;
  return &(*pieces)[i];
}

std::string Signature() {
  const State& state = DataManager::state();
  return LocalizationManager::Localize(state.firstNameCode.value_or("")) + " " +
         LocalizationManager::Localize(state.lastNameCode.value_or(""));
}

}  // namespace

void LetterController::AddLetterPiece(const std::string& /*nameCode*/, const std::string& piece) {
  List<LetterData>& latest = lastEvents();
  std::vector<LetterData> pieces(2);
  // The former latest piece moves to second place and the one before it drops out: after A, B and
  // C the pair is C, B.
  if (latest && !latest->empty()) pieces[1] = (*latest)[0];
  pieces[0] = LetterData{piece};
  latest = std::move(pieces);
  SaveManager::ReportLetter(latest);
}

// Scans once from left to right and never looks again at inserted text, so a replacement
// containing the word is safe from endless replacing. With "Name" and "Ann", "Name, Names" becomes
// "Ann, Names": the second match is followed by a letter and is copied unchanged.
std::string LetterController::ReplaceWord(std::string_view text, std::string_view word, std::string_view by) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    // An empty word would match everywhere without advancing; treated as not found, it leaves the
    // text as it is.
    const size_t found = word.empty() ? std::string_view::npos : text.find(word, at);
    if (found == std::string_view::npos) break;
    const size_t end = found + word.size();
    const bool whole = (found == 0 || !IsWordByte(text[found - 1])) && (end == text.size() || !IsWordByte(text[end]));
    out.append(text.substr(at, found - at));
    out.append(whole ? by : word);
    at = end;
  }
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

void LetterController::OnEnable() {
  ResetToInit();
  const Ref<LetterController> self(this);
  Ostrel::Utils::InvokeAfterDelay(
      [self] {
        if (!self || !self->nameInput) return;
        self->nameInput->gameObject()->SetActive(true);
        self->nameInput->ActivateInputField();
        Log::Info(fmt::format("InputField is focused {}", self->nameInput->isFocused()));
      },
      FOCUS_DELAY);
}

void LetterController::ResetToInit() {
  GameObject* self = gameObject();
  if (GameObject* parent = self->parent()) {
    // Places the screen one below the topmost sibling; the lower bound of 0 covers a parent with a
    // single child.
    self->SetSiblingIndex(std::max(0, static_cast<int>(parent->childCount()) - 2));
  }
  if (text) {
    text->text.clear();
    // Fully transparent, so the letter that CreateLetter puts here is not seen before it is typed.
    text->color = Color{0, 0, 0, 0};
  }
  if (nameText) nameText->text.clear();
  Log::Info(fmt::format("The letter screen is active: {}", self->activeInHierarchy()));
  if (anim) anim->Play(IDLE_STATE);
  StartCoroutine(WaitAndFit());
}

Routine LetterController::WaitAndFit() {
  if (text) {
    if (auto* fitter = text->GetComponent<ContentSizeFitter>()) fitter->SetLayoutAlong(1);
  }
  // The fit of the children waits until the next frame has been laid out, so that it measures the
  // new sizes.
  co_await NextFrame();
  co_await WaitForEndOfFrame();
  if (auto* fitter = GetComponent<Ostrel::ChildContentFitter>()) fitter->Fit();
}

std::string LetterController::Compose() {
  const std::optional<LetterParts> parts = LetterParts::Load();
  if (!parts) return {};
  std::string letter = LocalizationManager::Localize(Pick(parts->first));
  // The second phrase joins from the third played event on.
  if (DataManager::eventsPlayed() > 2) letter += LocalizationManager::Localize(Pick(parts->second));
  // The older piece goes first, so the letter tells the events in the order they happened.
  if (const LetterData* before = Piece(1)) {
    letter += LocalizationManager::Localize(*before->descriptionCode);
    letter += kBreak;
  }
  // Before the first story line has ended there is no piece: the letter goes without one.
  if (const LetterData* latest = Piece(0)) {
    letter += LocalizationManager::Localize(*latest->descriptionCode);
    letter += kBreak;
  }
  letter += LocalizationManager::Localize(Pick(parts->last));
  return Parser::ParseAndReplace(letter);
}

void LetterController::CreateLetter(const std::string& Name) {
  const std::string_view name = Trimmed(Name);
  // A name of fewer than two characters after trimming is ignored, and the screen keeps waiting
  // for input.
  if (Characters(name) <= 1) return;
  if (anim) anim->Play(INIT_STATE);
  if (continueClick) continueClick->SetActive(true);
  // Composed once for both texts: the phrases are random, and a second call could put a different
  // letter on the picture than on the screen.
  const std::string letter = Compose();
  if (renderText) renderText->text = ReplaceWord(letter, NAME_WORD, name);
  if (nameText) nameText->text = Signature();
  if (text) text->text = ReplaceWord(letter + std::string(kBreak), NAME_WORD, name);
}

Routine LetterController::TypeText() {
  if (!text) co_return;
  auto* fitter = text->GetComponent<ContentSizeFitter>();
  // Typing spans many frames and the fitter may be destroyed meanwhile; the Ref lets the end of
  // the routine check for that.
  const Ref<ContentSizeFitter> fit(fitter);
  if (fitter) {
    // The letter takes its whole height first: a text fitted while empty would show none of the lines
    // typed into it.
    fitter->SetLayoutAlong(1);
    // Off while typing, so that the height just taken is not fitted again to the partly typed
    // text.
    fitter->SetEnabled(false);
  }
  co_await ::TypeText(text, text->text, SymbolsPerSecond, textColor);
  if (fit) fit->SetEnabled(true);
}

void LetterController::GoFront() { gameObject()->SetAsLastSibling(); }

// Runs twice when a reward is due. The first call pays, shows the card and returns without raising
// onHide; the second finds the quest finished, takes the card away and raises it.
void LetterController::Hide() {
  if (achievement) achievement->gameObject()->SetActive(false);
  List<Quest>& quests = DataManager::state().quests;
  Quest* quest = nullptr;
  if (quests) {
    for (Quest& q : *quests) {
      if (q.nameCode == SHARE_QUEST && !q.isComplited) {
        quest = &q;
        break;
      }
    }
  }
  // Sharing without an open quest, or an open quest without sharing, simply closes the screen.
  if (!quest || !shared) {
    onHide.Raise();
    return;
  }
  const bool karma = quest->prizeType == "karma";
  if (achievement) {
    if (achievement->Name) achievement->Name->text = LocalizationManager::Localize(quest->nameCode.value_or(""));
    if (::Text* prize = achievement->PriceText()) prize->text = std::to_string(quest->prize);
    if (achievement->Icon) achievement->Icon->sprite = karma ? karmaIcon : moneyIcon;
    achievement->gameObject()->SetActive(true);
  }
  // Marked before the payment and the save, so the saved state holds the finished quest together
  // with the reward.
  quest->isComplited = true;
  shared = false;
  const std::int32_t prize = quest->prize;
  // The next story request carries the cached state: the quest must be finished there too, or the
  // server would hand it back open and the reward could be taken again.
  DataManager::Cache().Do([](::State cached) {
    if (cached.quests) {
      for (Quest& q : *cached.quests) {
        if (q.nameCode == SHARE_QUEST) q.isComplited = true;
      }
    }
    return cached;
  });
  if (karma) {
    // Only the prize type "karma" pays karma; any other type pays money, matching the icon on the
    // card.
    DataManager::Karma(DataManager::Karma() + prize);
  } else {
    DataManager::Money(DataManager::Money() + prize);
  }
  SaveManager::SaveState(DataManager::state(), true);
}

void LetterController::HideAchievement() {
  const Ref<LetterController> self(this);
  Ostrel::Utils::InvokeAfterDelay(
      [self] {
        // The screen may be gone when the delay ends, and the call is then dropped.
        if (self) self->Hide();
      },
      HIDE_ACHIEVEMENT_DELAY);
}

void LetterController::RemapReferences(const ObjectRemap& remap) {
  remap.Map(text);
  remap.Map(nameText);
  remap.Map(renderText);
  remap.Map(nameInput);
  remap.Map(anim);
  remap.Map(achievement);
  remap.Map(continueClick);
}

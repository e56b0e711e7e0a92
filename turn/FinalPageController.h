// The end page of a sentence: the character's name, how the game ended, and a summary of his age,
// his time served and a few sentences on his conduct drawn from the story variables. It reports the
// end of the game and offers a new life in the menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Notification.h"
#include "platform/engine/Object.h"
#include "platform/engine/Run.h"
#include "platform/ui/Text.h"
#include "turn/WindowController.h"

class FinalPageController : public WindowController {
 public:
  COMPONENT_CLONE(FinalPageController)

  static constexpr const char* PLACEHOLDER = "If you see this your characteristics crashed";
  static constexpr int MAX_PHRASES = 3;

  Ref<Text> name;
  Ref<Text> info;
  Ref<Text> status;

  const std::vector<std::string> badTags{"jobrefuse", "illegal", "gambling", "stealFail"};
  const std::vector<std::string> conflictTags{"killzek", "fightzek", "fightsecurity", "conflict"};
  const std::vector<std::string> goodTags{"isinformer", "help"};

  // Makes the menu offer the rating page after a release (the rating page's flag).
  static std::function<void()>& offerRating() { return Part().offerRating; }
  // Raised as the page opens, before the summary is written and the end reported: the end-of-game
  // achievements of the meta-game listen.
  static Notification<>& SentenceEnded() { return Part().SentenceEnded; }

  void Show() override;
  void NewLife();
  bool isGood() const;
  // Up to three sentences from different phrase groups, in random order. Throws when a phrase group
  // is missing or holds no key.
  std::string MakeGoodCharacteristics();
  std::string MakeBadCharacteristics();

  void RemapReferences(const ObjectRemap& remap) override;

 private:
  bool Has(const std::string& tag) const;
  bool HasAny(const std::vector<std::string>& tags) const;
  std::int64_t Sum(const std::vector<std::string>& tags) const;
  // The phrases are drawn from the run's generator, so a seed replays them.
  std::string PickPhrases(std::vector<std::string> candidates);

  struct RunPart {
    std::function<void()> offerRating;
    Notification<> SentenceEnded;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }
};

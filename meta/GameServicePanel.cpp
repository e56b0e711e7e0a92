/*
 * Shows the pages that the game service raises through PageShown. Awake subscribes, each page is
 * handed to the main thread, and Show fills the title and body before switching the panel on. Rows
 * builds the text from the page alone, without touching the panel.
 */
#include "meta/GameServicePanel.h"

#include <string>

#include "ostrel/MainThreadInvoker.h"
#include "platform/engine/GameObject.h"
#include "startup/LocalizationManager.h"

void GameServicePanel::Awake() {
  if (panel) panel->SetActive(false);
  Ref<GameServicePanel> self(this);
  // A real service may show its page from another thread: the panel changes on the main thread.
  pageSubscription_ = Subscription(IGameService::PageShown, [self](const GameServicePage& page) {
    // The page is captured by value because the reference may not outlive the notification. The
    // Ref is checked when the work runs, since the component may be gone by then.
    MainThreadInvoker::InvokeInMainThread([self, page] {
      if (GameServicePanel* shown = self.get()) shown->Show(page);
    });
  });
}

void GameServicePanel::OnDestroy() { pageSubscription_.Reset(); }

std::string GameServicePanel::Rows(const GameServicePage& page) {
  std::string rows;
  if (page.kind == GameServicePage::Kind::Achievements) {
    for (const GameAchievement& achievement : page.achievements) {
      // An achievement still hidden from the player is left out, unless it is completed.
      if (!achievement.revealed && !achievement.completed) continue;
      rows += (achievement.completed ? "[x] " : "[ ] ") + achievement.id;
      // Step counts appear for unfinished achievements that have steps, such as "[ ] id  3/10".
      if (!achievement.completed && achievement.totalSteps > 0) {
        rows += "  " + std::to_string(achievement.currentSteps) + "/" + std::to_string(achievement.totalSteps);
      }
      rows += "\n";
    }
  } else {
    int place = 0;
    for (const LeaderboardScore& score : page.scores) {
      // Places follow the order of the page's scores, so equal scores still get different numbers.
      rows += std::to_string(++place) + ". " + score.player + "  " + std::to_string(score.score) + "\n";
    }
  }
  // Drops the last line break; pop_back on an empty string would be undefined.
  if (!rows.empty()) rows.pop_back();
  return rows;
}

void GameServicePanel::Show(const GameServicePage& page) {
  if (title) {
    title->text = LocalizationManager::Localize(page.kind == GameServicePage::Kind::Achievements ? "achievements"
                                                                                                 : "leaderboard");
  }
  if (body) body->text = Rows(page);
  if (panel) panel->SetActive(true);
}

void GameServicePanel::Close() {
  if (panel) panel->SetActive(false);
}

void GameServicePanel::RemapReferences(const ObjectRemap& remap) {
  remap.Map(panel);
  remap.Map(title);
  remap.Map(body);
}

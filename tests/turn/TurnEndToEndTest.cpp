// A lite sentence played from its first event to its end page against the in-process reference
// server over real HTTP, pressing the turn's own buttons as a player would: every answer the server
// gives must lead to the next window, never to a stuck turn.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "platform/anim/AnimatorStates.h"
#include "platform/http/CurlHttp.h"
#include "server/ReferenceServer.h"
#include "tests/turn/TurnFixture.h"

namespace {

// Plays the built scene by polling: on each pass of the wait loop Act looks at which window is
// open and makes at most one press, and the test measures how long nothing could be pressed. The
// server and its start error are static and shared by the suite, while the HTTP client, the
// settings and the tally of presses are set up anew for each test. The constructor must point the
// game at the server before a request goes out, and Build must come before Open. When the play
// gets stuck, Describe turns the state of every window into the failure message.
class TurnEndToEnd : public TurnFixture {
 protected:
  // One server for the suite, so that it outlives every client connection of every test.
  static inline ReferenceServer* server = nullptr;

  static void SetUpTestSuite() {
    // The fixed seed here and the one in the test keep the draws on both sides the same from run
    // to run.
    ServerOptions options = ServerOptions::InProcess();
    options.seed = 7;
    options.accessLog = false;
    server = new ReferenceServer(options);
    // The start error is only stored here; the test asserts that it is empty before it sends
    // anything.
    startError() = server->Start();
  }
  static void TearDownTestSuite() {
    server->Stop();
    delete server;
    server = nullptr;
  }
  static std::string& startError() {
    static std::string error;
    return error;
  }

  TurnEndToEnd() {
    // Base constructors run first, so this replaces the scripted client they work with.
    Services::InstallHttp(std::make_shared<CurlHttp>());
    if (server) PointAt(server->ApiUrl(), server->StoryUrl());
    services.settings().Set("server.api_token", std::string(ServerOptions::kDevelopmentToken));
    // Comes last, once the server's address and the token are in place.
    Requests::LoadAddresses();
  }

  std::map<std::string, int> pressed;
  // Returns true so that it can stand before && in front of a click. The press is counted even if
  // the click is then refused.
  bool Note(const std::string& what) {
    ++pressed[what];
    return true;
  }
  std::string Pressed() const {
    std::string out;
    for (const auto& [what, count] : pressed) out += what + " " + std::to_string(count) + ", ";
    return out;
  }

  // Flags print as 0 or 1. The two luck windows share the last field: "10" means the plain one is
  // open and the one with stats is closed.
  std::string Describe(int presses) const {
    std::ostringstream out;
    out << presses << " presses (" << Pressed() << ") to step " << DataManager::state().step << ", "
        << DataManager::state().status.value_or("null") << ", served " << DataManager::state().termCounter << " of "
        << DataManager::state().term << "; dialog " << dialog->gameObject()->activeSelf() << " with "
        << dialog->numOfBtns << " buttons, panel " << panelAnimator->currentStateName() << ", forward "
        << forward->interactable << ", description " << description->activeSelf() << ", purchases "
        << purchasePanel->activeSelf() << ", consequences " << conse->gameObject()->activeSelf() << ", luck "
        << luck->gameObject()->activeSelf() << luckWithStats->gameObject()->activeSelf();
    return out.str();
  }

  // What a player does next, if anything is waiting for him; false when nothing could be pressed.
  bool Act(std::mt19937& random) {
    // The order of these checks is a priority: an open description or results window is dealt with
    // before anything else is pressed.
    if (description->activeSelf()) return Note("description") && closeDescription->Click();
    if (ResultsOpen()) {
      results->Hide();
      return Note("results");
    }
    // The cast gives both list elements one type, which the braced list needs.
    for (IncrLuckController* window : {luck, static_cast<IncrLuckController*>(luckWithStats)}) {
      if (!window->gameObject()->activeSelf() || !window->leave->interactable) continue;
      // A random number is drawn only if the karma covers the cost; otherwise the window is simply
      // left.
      const bool pay = DataManager::Karma() >= DataManager::selected().karmaCost && random() % 2 == 0;
      return Note("luck") && (pay ? window->incr->Click() : window->leave->Click());
    }
    if (continueButton->gameObject()->activeInHierarchy()) return Note("continue") && continueButton->Click();
    // The count is tested first because the last answer's index would be -1 without answers.
    // Waiting for that last answer, and not for the first, avoids choosing while it is still
    // hidden.
    if (dialog->gameObject()->activeSelf() && dialog->numOfBtns > 0 &&
        answers[dialog->numOfBtns - 1]->gameObject()->activeSelf() && !purchasePanel->activeSelf() &&
        !dialog->GetComponent<Animator>()->IsInState(AnimatorState::DISABLE)) {
      // Only answers within the player's money are candidates. With none, nothing is pressed and
      // the test's idle time runs on.
      std::vector<int> affordable;
      for (int i = 0; i < dialog->numOfBtns; ++i) {
        if (dialog->variants[i].variantCost <= DataManager::state().money) affordable.push_back(i);
      }
      if (affordable.empty()) return false;
      return Note("answer") && answers[affordable[random() % affordable.size()]]->Click();
    }
    if (forward->gameObject()->activeInHierarchy() && forward->interactable &&
        panelAnimator->IsInState(AnimatorState::SHOWN)) {
      return Note("forward") && forward->Click();
    }
    return false;
  }
};

TEST_F(TurnEndToEnd, ALiteSentenceIsPlayedToItsEndPage) {
  ASSERT_EQ(startError(), "");
  bool ready = false;
  // The reset is sent from the answer to the creation, so the player exists by then.
  Requests::CreatePlayer([&] { Requests::ResetPlayer("lite", [&] { ready = true; }); });
  ASSERT_TRUE(WaitFor([&] { return ready; }, 30));
  ASSERT_EQ(DataManager::state().status, "alive");
  ASSERT_EQ(DataManager::state().step, 0);
  ASSERT_TRUE(DataManager::state().crime && DataManager::state().crime->category == "lite");

  Build();
  Open();
  std::mt19937 random(7);
  int presses = 0;
  // Game time since the last press. Passing 60 ends the wait as if it had succeeded, so the check
  // on finalPage, not the one on ended, is what reports a stuck turn.
  double idle = 0;
  const bool ended = WaitFor(
      [&] {
        // Either page ends the loop; the checks below then insist on the ordinary one.
        if (finalPage->shows > 0 || finalEndlessPage->shows > 0) return true;
        if (Act(random)) {
          ++presses;
          idle = 0;
        } else {
          idle += Time::deltaTime();
        }
        return idle > 60;  // a minute with nothing to press is a stuck turn
      },
      4 * 3600);
  ASSERT_TRUE(ended) << Describe(presses);
  ASSERT_EQ(finalPage->shows, 1) << "stuck: " << Describe(presses);
  RecordProperty("events", DataManager::state().step);
  RecordProperty("ending", DataManager::state().status.value_or("null"));
  EXPECT_EQ(finalEndlessPage->shows, 0);
  EXPECT_NE(DataManager::state().status, "alive");
  EXPECT_GT(DataManager::state().step, 1);
  int variantWindows = 0;
  for (const AnalyticsEvent& event : analytics) variantWindows += event.name == "Variants_Showed" ? 1 : 0;
  EXPECT_EQ(variantWindows, DataManager::state().step) << "one variant window per event played";
  EXPECT_EQ(DataManager::Money(), DataManager::state().money);
  EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

}  // namespace

// The fan-out of analytics events: what each of the four services receives for each operation, the
// start order, a failing service that the others do not notice, and the scene's EventSender.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/EventSender.h"
#include "analytics/EventsTrackingManager.h"
#include "platform/analytics/FakeAnalyticsService.h"
#include "platform/engine/GameObject.h"
#include "platform/outside/OutsideServices.h"
#include "story/state/DataManager.h"
#include "tests/support/EngineFixture.h"

// How a call reads in a failure message.
void PrintTo(const FakeAnalyticsService::Call& call, std::ostream* out) {
  *out << call.name << " {";
  // The values are a variant: a number prints bare and a text in quotes, so 3 and "3" can be told
  // apart in a failure message.
  for (const auto& [key, value] : call.parameters) {
    *out << key << ": ";
    if (const auto* number = std::get_if<double>(&value)) {
      *out << *number;
    } else {
      *out << '"' << std::get<std::string>(value) << '"';
    }
    *out << "; ";
  }
  *out << "}";
}

namespace {

using Id = AnalyticsServiceId;
using Params = AnalyticsParameters;

// GoogleTest builds a new fixture object for each test, so the scoped services below are set up
// and torn down around every one.
class EventsTrackingTest : public EngineFixture {
 protected:
  ScopedServices services;
  ScopedOutsideServices outside;

  EventsTrackingTest() {
    // The optional crime needs a value before its category can be assigned. "lite" is where the
    // "lite_" prefix and the "Category" parameter in the expectations come from.
    DataManager::state().crime = Crime{};
    DataManager::state().crime->category = "lite";
  }
  // Gives a mutable reference from a const method: tests read the recorded calls through it and
  // also set switches such as `initialized`, `initializes` and `failure`.
  FakeAnalyticsService& Of(Id id) const { return outside.analytics(id); }
  // What one service received, as name and parameters.
  std::vector<FakeAnalyticsService::Call> Received(Id id) const { return Of(id).events; }
  // Empties the recorded events only. The recorded steps and the switches on the fakes stay as
  // they were, so a test can set `initialized` once before its loop.
  void Clear() {
    for (Id id : kAnalyticsServices) Of(id).events.clear();
  }
};

// A table test of the main fan-out: each case sends one event and lists what four services should
// have recorded for it, an empty list meaning that the service gets nothing.
TEST_F(EventsTrackingTest, EachOperationBuildsEachServicesCall) {
  using Call = FakeAnalyticsService::Call;
  using Calls = std::vector<Call>;
  struct Case {
    const char* what;
    // Held as a function so that the event goes out inside the loop, after the records have been
    // cleared, and not while the table is built.
    std::function<void()> send;
    Calls firebase, appMetrica, facebook, amplitude;
  };
  // For category events, three services get the category joined to the name, while Amplitude gets
  // the name untouched and the category as a parameter. Without a number the spaces are dropped,
  // so "Game End_Free" becomes "lite_GameEnd_Free"; with a number they stay, as in "lite_Karma
  // Delta".
  const std::vector<Case> cases = {
      {"a bare event", [] { EventsTrackingManager::SendEvent("Game_Opened"); }, Calls{{"Game_Opened", {}}},
       Calls{{"Game_Opened", {}}}, Calls{{"Game_Opened", {}}}, Calls{{"Game_Opened", {}}}},
      {"an event Amplitude skips", [] { EventsTrackingManager::SendEventSkipAmplitude("Results_Showed"); },
       Calls{{"Results_Showed", {}}}, Calls{{"Results_Showed", {}}}, Calls{{"Results_Showed", {}}}, Calls{}},
      {"a number", [] { EventsTrackingManager::SendEvent("App_Rate_Rated_3", 3.0); },
       Calls{{"App_Rate_Rated_3", Params{{"Param", 3.0}}}}, Calls{{"App_Rate_Rated_3", Params{{"Param", 3.0}}}},
       Calls{{"App_Rate_Rated_3", Params{{"Param", 3.0}}}}, Calls{{"App_Rate_Rated_3", Params{{"Param", 3.0}}}}},
      {"a text", [] { EventsTrackingManager::SendEvent("Picked", std::string("yard")); },
       Calls{{"Picked", Params{{"Param", std::string("yard")}}}},
       Calls{{"Picked", Params{{"Param", std::string("yard")}}}},
       Calls{{"Picked", Params{{"Param", std::string("yard")}}}},
       Calls{{"Picked", Params{{"Param", std::string("yard")}}}}},
      {"a category name of two words", [] { EventsTrackingManager::SendEventWithCategory("Game End_Free"); },
       Calls{{"lite_GameEnd_Free", {}}}, Calls{{"lite_GameEnd_Free", {}}}, Calls{{"lite_GameEnd_Free", {}}},
       Calls{{"Game End_Free", Params{{"Category", std::string("lite")}}}}},
      {"a category with a number keeps the spaces",
       [] { EventsTrackingManager::SendEventWithCategory("Karma Delta", -4.0); },
       Calls{{"lite_Karma Delta", Params{{"Param", -4.0}}}}, Calls{{"lite_Karma Delta", Params{{"Param", -4.0}}}},
       Calls{{"lite_Karma Delta", Params{{"Param", -4.0}}}},
       Calls{{"Karma Delta", Params{{"Category", std::string("lite")}, {"Param", -4.0}}}}},
      {"a table, not to Amplitude",
       [] {
         // Firebase gets the numbers of a table as text, 3.0 as "3" and 2.5 as "2.5", while the
         // others keep them as numbers. The last argument decides whether Amplitude is sent the
         // event.
         EventsTrackingManager::SendEventWithParameters("increaseChance_Used",
                                                        {{"Drama", std::string("deadly")}, {"Cost", 3.0}}, false);
       },
       Calls{{"increaseChance_Used", Params{{"Cost", std::string("3")}, {"Drama", std::string("deadly")}}}},
       Calls{{"increaseChance_Used", Params{{"Cost", 3.0}, {"Drama", std::string("deadly")}}}},
       Calls{{"increaseChance_Used", Params{{"Cost", 3.0}, {"Drama", std::string("deadly")}}}}, Calls{}},
      {"a table to Amplitude too",
       [] { EventsTrackingManager::SendEventWithParameters("Shop", {{"Share", 2.5}}, true); },
       Calls{{"Shop", Params{{"Share", std::string("2.5")}}}}, Calls{{"Shop", Params{{"Share", 2.5}}}},
       Calls{{"Shop", Params{{"Share", 2.5}}}}, Calls{{"Shop", Params{{"Share", 2.5}}}}},
  };
  // Needed by the bare event case: SendEvent with a name alone does not reach Facebook until it is
  // initialised.
  Of(Id::Facebook).initialized = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    c.send();
    EXPECT_EQ(Received(Id::Firebase), c.firebase);
    EXPECT_EQ(Received(Id::AppMetrica), c.appMetrica);
    EXPECT_EQ(Received(Id::Facebook), c.facebook);
    EXPECT_EQ(Received(Id::Amplitude), c.amplitude);
    // AppsFlyer has no column in the table because it must stay silent in every case.
    EXPECT_TRUE(Received(Id::AppsFlyer).empty());
  }
}

// Sends three events while Facebook is not initialised. Only the first, a plain SendEvent, is held
// back; the Amplitude-skipping one and the category one still arrive.
TEST_F(EventsTrackingTest, FacebookHearsBareEventsOnlyOnceInitialisedAndTheOthersAnyway) {
  Of(Id::Facebook).initialized = false;
  EventsTrackingManager::SendEvent("Game_Opened");
  EventsTrackingManager::SendEventSkipAmplitude("Variants_Showed");
  EventsTrackingManager::SendEventWithCategory("Game_End_Die");
  std::vector<std::string> names;
  for (const auto& call : Received(Id::Facebook)) names.push_back(call.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Variants_Showed", "lite_Game_End_Die"}));
}

// Runs every operation once with each of the four services failing, which makes 20 rounds. In each
// round the failing service records nothing, the other three record one event, and the failure is
// logged once.
TEST_F(EventsTrackingTest, AFailingServiceIsLoggedAndEveryOtherServiceStillReceivesTheEvent) {
  // Without this Facebook would miss the bare event, and the check for one event on each working
  // service would fail.
  Of(Id::Facebook).initialized = true;
  // Every operation here must reach all four services, since the check below expects one event on
  // each working one. That is why the table event passes true, and why SendEventSkipAmplitude is
  // absent.
  const std::vector<std::function<void()>> operations = {
      [] { EventsTrackingManager::SendEvent("Game_Opened"); },
      [] { EventsTrackingManager::SendEvent("App_Rate_Rated_5", 5.0); },
      [] { EventsTrackingManager::SendEventWithCategory("Game_End_Free"); },
      [] { EventsTrackingManager::SendEventWithCategory("Money_Delta", 12.0); },
      [] {
        EventsTrackingManager::SendEventWithParameters("Buy_Item", {{"Category", std::string("food")}}, true);
      },
  };
  for (Id failing : {Id::Firebase, Id::AppMetrica, Id::Facebook, Id::Amplitude}) {
    for (std::size_t i = 0; i < operations.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << AnalyticsServiceName(failing) << " fails, operation " << i);
      Clear();
      // Cleared each round, so that the exact comparison with a single error line does not pick up
      // errors from earlier rounds.
      log->Clear();
      Of(failing).failure = "service down";
      EXPECT_NO_THROW(operations[i]());
      // Lifted before the checks, so the next round starts with this service working again.
      Of(failing).failure.reset();
      for (Id other : {Id::Firebase, Id::AppMetrica, Id::Facebook, Id::Amplitude}) {
        EXPECT_EQ(Received(other).size(), other == failing ? 0u : 1u) << AnalyticsServiceName(other);
      }
      EXPECT_EQ(log->Texts(LogLevel::Error), std::vector<std::string>{"service down"});
    }
  }
}

TEST_F(EventsTrackingTest, TheFirstComponentStartsTheServicesInOrderAndALaterOneRemovesItself) {
  // The key has to be in the settings before the component is added: the checks right after
  // AddComponent, with no frame in between, expect the services to be started already.
  services.settings().Set(EventsTrackingManager::AMPLITUDE_KEY_SETTING, "0123456789abcdef0123456789abcdef");
  GameObject* first = GameObject::Create("Analytics");
  auto* manager = first->AddComponent<EventsTrackingManager>();
  EXPECT_EQ(EventsTrackingManager::Instance(), manager);
  // Each fake keeps its own list of steps, so these checks fix the order within a service:
  // Facebook initialises before it activates, and Amplitude turns logging on before it
  // initialises.
  EXPECT_EQ(Of(Id::Firebase).steps, std::vector<std::string>{"collection on"});
  EXPECT_EQ(Of(Id::Facebook).steps, (std::vector<std::string>{"initialize ", "activate"}));
  EXPECT_EQ(Of(Id::Amplitude).steps,
            (std::vector<std::string>{"logging on", "initialize 0123456789abcdef0123456789abcdef"}));
  EXPECT_TRUE(Of(Id::AppsFlyer).steps.empty()) << "AppsFlyer is not part of the start order";
  ASSERT_EQ(Received(Id::Amplitude).size(), 1u);
  EXPECT_EQ(Received(Id::Amplitude)[0].name, "Session_Start");
  // Searches for the first 16 characters, half of the key, so a log line that holds a shortened
  // key fails too.
  for (const auto& line : log->Lines()) {
    EXPECT_EQ(line.text.find("0123456789abcdef"), std::string::npos) << "the key is a secret: " << line.text;
  }

  GameObject* second = GameObject::Create("Analytics2");
  second->AddComponent<EventsTrackingManager>();
  // A frame runs before the look, so that a removal put off to the end of the frame has taken
  // effect.
  Frames(1);
  EXPECT_EQ(EventsTrackingManager::Instance(), manager);
  EXPECT_EQ(second->GetComponent<EventsTrackingManager>(), nullptr) << "the component goes, not its object";
  EXPECT_EQ(Received(Id::Amplitude).size(), 1u) << "Session_Start once a run";
}

TEST_F(EventsTrackingTest, AFacebookThatDoesNotInitialiseIsLoggedAndNotActivated) {
  // Set before the component is added, because adding it is what starts the services.
  Of(Id::Facebook).initializes = false;
  GameObject::Create("Analytics")->AddComponent<EventsTrackingManager>();
  EXPECT_EQ(Of(Id::Facebook).steps, std::vector<std::string>{"initialize "});
  EXPECT_EQ(log->Texts(LogLevel::Error), std::vector<std::string>{"Failed to initialized facebook"});
}

TEST_F(EventsTrackingTest, EventSenderSplitsItsDataAtTheAmpersand) {
  auto* sender = GameObject::Create("Sender")->AddComponent<EventSender>();
  // The part after the ampersand is read as a number and sent as the "Param" value, 3.0 here, not
  // as the text "3".
  sender->SendEventWithData("Tutorial_Step&3");
  ASSERT_EQ(Received(Id::AppMetrica).size(), 1u);
  EXPECT_EQ(Received(Id::AppMetrica)[0], (FakeAnalyticsService::Call{"Tutorial_Step", Params{{"Param", 3.0}}}));
  // In turn: no ampersand, nothing after it, a number with a trailing letter, and both parts
  // empty. Each one logs an error, which gives the four counted below.
  for (const char* bad : {"Tutorial_Step", "Tutorial_Step&", "Tutorial_Step&3x", "&"}) {
    sender->SendEventWithData(bad);
  }
  EXPECT_EQ(Received(Id::AppMetrica).size(), 1u) << "malformed data sends nothing";
  EXPECT_EQ(log->Texts(LogLevel::Error).size(), 4u);
}

}  // namespace

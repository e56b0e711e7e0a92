// A scripted game server for tests that play turns: answers queued per address, the records a turn
// is made of, and the analytics events the game sent.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "analytics/EventsTrackingManager.h"
#include "tests/story/ClientFixture.h"

// Plays the server's side of the story for tests that take turns. The static helpers build a
// state, variants, an event and an outcome; ServeMove and ServeSelect turn these into answer texts
// and queue them under the address the client will ask for. The first Serve installs the one HTTP
// handler, which then reads the queues on each request, so answers can be added in the middle of a
// test. Afterwards a test checks what the client did through the recorded requests and the
// analytics events, both kept in the order they came.
class ScriptedStoryFixture : public ClientFixture {
 protected:
  static constexpr const char* kMove = "http://story.test/players/move";
  static constexpr const char* kSelect = "http://story.test/players/select_variant/";

  // Declared before the listener, so it is still there when the subscription that appends to it is
  // destroyed.
  std::vector<AnalyticsEvent> analytics;
  Subscription analyticsListener{EventsTrackingManager::EventSent(),
                                 [this](const AnalyticsEvent& event) { analytics.push_back(event); }};

  // ---- the story the scripted server tells ----
  static State Serving() {
    State state = AliveState(100, 10);
    state.currentEvent = -1;
    state.step = 3;
    state.rank = 250;
    state.cmRelations = 1;
    state.term = 24;
    state.termCounter = 6;
    // The optional needs a value before its category can be set through the arrow below.
    state.crime = Crime{};
    state.crime->category = "lite";
    state.location = Location{1, "yard", "open"};
    return state;
  }
  static StoryVariant Variant(std::int32_t id, const std::string& name) {
    StoryVariant variant;
    variant.id = id;
    variant.nameCode = name;
    variant.depStat = "none";
    return variant;
  }
  static Event EventWith(std::vector<StoryVariant> variants, std::int32_t id = 21) {
    Event event;
    event.id = id;
    event.descriptionCode = "ev_text";
    event.eventDrama = "normal";
    event.variants = std::move(variants);
    return event;
  }
  static StoryAftermath Outcome(std::vector<StoryChange> changes) {
    StoryAftermath aftermath;
    aftermath.nameCode = "out_text";
    aftermath.descriptionCode = "out_description";
    aftermath.changes = std::move(changes);
    return aftermath;
  }
  static SelectVariantData Answer(State state, StoryAftermath aftermath) {
    SelectVariantData data;
    data.state = std::move(state);
    data.aftermath = std::move(aftermath);
    return data;
  }

  // Answers are given per URL in the order scripted; the last one keeps answering. Unlike the fake's
  // own script, an answer added after the last one was given is the next to come.
  void Serve(const std::string& url, std::string body) {
    // One handler serves all addresses, since it looks the queue up by the request's URL. Later
    // calls only change the queues.
    if (!serving_) {
      serving_ = true;
      services.http().SetHandler([this](const HttpRequest& request) {
        auto found = script_.find(request.url);
        if (found == script_.end() || found->second.empty()) return FakeHttp::Answer(404, "not scripted");
        std::string answer = found->second.front();
        if (found->second.size() > 1) {
          found->second.pop_front();
        } else {
          given_[request.url] = true;
        }
        return FakeHttp::Answer(200, std::move(answer));
      });
    }
    auto& queue = script_[url];
    // Drops the last answer once it has been given. With A and B queued, the first request takes
    // A, the second gets B and B stays to repeat; serving C now removes B, so C is next. Had B not
    // been given yet, C would wait behind it.
    if (queue.size() == 1 && given_[url]) queue.pop_front();
    given_[url] = false;
    queue.push_back(std::move(body));
  }
  void ServeMove(const State& state, const Event& event) { Serve(kMove, MoveAnswer(state, event)); }
  void ServeSelect(std::int32_t variantId, const SelectVariantData& data, bool useKarma = false) {
    Serve(SelectUrl(variantId, useKarma), SelectAnswer(data));
  }
  // The karma query is part of the address, so a choice with karma and one without have separate
  // scripts and separate counts in SentTo.
  static std::string SelectUrl(std::int32_t variantId, bool useKarma = false) {
    return kSelect + std::to_string(variantId) + (useKarma ? "?useKarma=true" : "");
  }
  int SentTo(const std::string& url) const {
    int count = 0;
    for (const HttpRequest& request : services.http().Sent()) count += request.url == url ? 1 : 0;
    return count;
  }
  int SelectsSent() const {
    int count = 0;
    // A prefix match at position 0, so selects of any variant count, with or without the karma
    // query.
    for (const HttpRequest& request : services.http().Sent()) count += request.url.rfind(kSelect, 0) == 0 ? 1 : 0;
    return count;
  }
  bool Sent(const std::string& name) const {
    for (const AnalyticsEvent& event : analytics) {
      if (event.name == name) return true;
    }
    return false;
  }

 private:
  bool serving_ = false;
  std::map<std::string, std::deque<std::string>> script_;
  std::map<std::string, bool> given_;
};

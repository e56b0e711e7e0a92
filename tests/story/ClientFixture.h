// The server client in a scene of its own: Requests with its connectivity pop-up, the state holder
// emptied, memory services, and helpers that make the envelopes the server answers with.
#pragma once

#include <string>

#include "platform/http/FakeHttp.h"
#include "platform/services/Services.h"
#include "story/client/InternetConnectionCheck.h"
#include "story/client/Requests.h"
#include "story/records/Json.h"
#include "story/state/DataManager.h"
#include "tests/support/EngineFixture.h"

// Builds a client that a test body can use at once: the constructor sets the addresses, counts
// loads of the menu scene, and puts Requests, its connection check and a hidden pop-up under one
// root object. PointAt can be called again within a test to send the client elsewhere. The static
// helpers wrap a State or an Event in an envelope record and write it with WriteJson, which gives
// text ready to serve as an answer.
class ClientFixture : public EngineFixture {
 protected:
  // Ready before the constructor body, which writes settings through it, and destroyed after the
  // members below.
  ScopedServices services;
  GameObject* popUp = nullptr;
  InternetConnectionCheck* check = nullptr;
  int menuLoads = 0;

  ClientFixture() {
    PointAt("http://api.test", "http://story.test");
    SceneManager::RegisterScene(1, "menu", [this] { ++menuLoads; });

    GameObject* root = GameObject::Create("Requests");
    popUp = GameObject::Create("NoConnection", root);
    popUp->SetActive(false);
    check = root->AddComponent<InternetConnectionCheck>();
    check->popUp = popUp;
    root->AddComponent<Requests>()->internetCheck = check;
  }

  void PointAt(const std::string& api, const std::string& story) {
    Settings& settings = services.settings();
    settings.Set("server.api_url", api);
    settings.Set("server.story_url", story);
    // This address and the content one are made by appending to api, so api must come without a
    // trailing slash.
    settings.Set("server.pack_store_url", api + "/store");
    settings.Set("server.content_url", api + "/content");
    settings.Set("server.api_token", "Tok3n@with!39charactersXXXXXXXXXXXXXXX");
    // Comes last so that it runs with the new settings in place.
    Requests::LoadAddresses();
  }

  static State AliveState(std::int32_t money = 100, std::int32_t karma = 10) {
    State state;
    state.id = "p-1";
    state.status = "alive";
    state.money = money;
    state.karma = karma;
    state.rank = 250;
    state.step = 3;
    state.currentEvent = 7;
    return state;
  }
  static Event SomeEvent(std::int32_t id = 11) {
    Event event;
    event.id = id;
    event.nameCode = "event_" + std::to_string(id);
    return event;
  }
  static std::string StateAnswer(const State& state) { return WriteJson(StateData{state}); }
  static std::string MoveAnswer(const State& state, const Event& event) {
    return WriteJson(MoveMessage{MoveData{state, event}});
  }
  static std::string SelectAnswer(SelectVariantData data) { return WriteJson(SelectVariantMessage{std::move(data)}); }
};

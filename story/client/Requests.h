// The client of the game server. The server runs the story; every request that changes it carries the
// whole cached state, and every answer replaces the state. Requests are routines on the one live
// instance: they repeat about once a second until they succeed, and a 400 ends the character.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Notification.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Run.h"
#include "platform/http/Http.h"
#include "story/records/Records.h"

class InternetConnectionCheck;

class Requests : public Component {
 public:
  COMPONENT_CLONE(Requests)

  using Callback = std::function<void()>;
  using TextCallback = std::function<void(const std::string&)>;
  // Reads an answer body and applies it; false when the body is not the expected envelope (nothing
  // is applied then, and the request is repeated).
  using AnswerHandler = std::function<bool(const std::string&)>;

  static Requests*& Ins() { return Part().Ins; }
  static std::string& apiURL() { return Part().apiURL; }
  static std::string& smURL() { return Part().smURL; }
  static std::string& packStoreURL() { return Part().packStoreURL; }
  static std::string& contentURL() { return Part().contentURL; }

  // Raised once an answer has been applied (the state holder and the cache file hold the new state),
  // before the caller's callback: the save manager stores the game on them.
  static Notification<const Event&, const State&>& PlayerMoved() { return Part().PlayerMoved; }  // event, state
  static Notification<const State&>& VariantSelected() { return Part().VariantSelected; }        // the new state
  static Notification<const State&>& PlayerCreated() { return Part().PlayerCreated; }
  static Notification<const State&>& PlayerReseted() { return Part().PlayerReseted; }
  // Raised on a 400 answer: the server refuses the character, and the loading sequence ends it.
  static Notification<>& Refused() { return Part().Refused; }
  // Whether a reset hands out the promotional character: asked once the installation has not had it
  // yet. Start-up answers it (the interface language and the remote flag); unset, never.
  static std::function<bool()>& promoWanted() { return Part().promoWanted; }

  InternetConnectionCheck* internetCheck = nullptr;  // set by the scene
  int timeout = 15;                                  // seconds, for every request of the request routine

  // Whether a request of this kind ("ResetPlayer", "Move", "MoveTo", "SelectVariant", "CreatePlayer") is
  // on its way: the control that sends it stays unpressable until it is answered.
  static bool InFlight(const std::string& kind);
  // Raised when a request of a kind sets out (true) and when it has ended, answered or dropped (false).
  static Notification<const std::string&, bool>& InFlightChanged() { return Part().InFlightChanged; }

  // Reads the addresses from the settings ("server.api_url", "server.story_url",
  // "server.pack_store_url", "server.content_url"). Done on first use; again whenever the settings
  // change (the front-end after starting its server).
  static void LoadAddresses();
  // Switches both base URLs to the test pair ("server.test_host", ports "server.test_api_port" 5000
  // and "server.test_story_port" 5001).
  static void SetTestUrl();

  static void CheckLocalization(const std::string& lang, TextCallback callback);
  static void PullLocalization(const std::string& lang, TextCallback callback);
  static void CreatePlayer(Callback callback);
  static void LoadState(std::int64_t id, std::function<void(const State&)> callback);
  static void Move(Callback callback);
  static void MoveTo(const std::string& id, Callback callback);
  static void SelectVariant(Callback callback, const std::string& variantId, bool useKarma);
  static void ResetPlayer(const std::string& mode, Callback callback);
  static void GetAllQuests(std::function<void(const std::vector<Quest>&)> callback);
  static void GetAllLocations(std::function<void(const std::vector<Location>&)> callback);
  static void BuyItem(Callback callback, const std::string& id);
  static void RemoveItem(Callback callback, const std::string& id);
  // A POST with an empty form body; the answer text goes to the callback.
  static void Post(const std::string& url, TextCallback callback);

  // A routine for its caller to start: the item list, then callback(item, fraction done) per item
  // (only for two items or more), then onFinish with every item's nameCode.
  static Routine ForEachItem(std::function<void(const Item&, float)> callback,
                             std::function<void(const std::vector<std::string>&)> onFinish);
  // Downloads a picture of the content server into savePath. Only a 2xx body is written, atomically;
  // onDone (optional) learns whether the file was written.
  static void GetImage(const std::string& nameCode, const std::string& savePath, std::function<void(bool)> onDone = {});

  // The answer handlers, in the order of the story requests.
  static bool OnPlayerMoved(const std::string& answer, const Callback& callback);
  static bool OnVariantSelected(const std::string& answer, const Callback& callback);
  static bool OnPlayerCreated(const std::string& answer, const Callback& callback);
  static bool OnPlayerReseted(const std::string& answer, const Callback& callback);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  struct Plan {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    std::string body;
    // A request whose answer replaces the character: only the latest of its kind counts, and only while
    // no other answer has replaced the state it was asked from.
    bool replacesState = false;
    std::string kind;
    std::uint64_t ticket = 0;     // its place among the requests of its kind
    std::uint64_t askedFrom = 0;  // the state's generation when it was asked
  };

  static Requests* Instance(const std::string& operation);
  // Reads the addresses from the settings unless they have been read in this run.
  static void EnsureAddresses();
  // The address of a path on each server, the addresses read from the settings on first use.
  static std::string Api(const std::string& path);
  static std::string Story(const std::string& path);
  static std::string PackStore(const std::string& path);
  static std::string Content(const std::string& path);
  static HttpHeaders JsonHeaders();
  static HttpHeaders AuthorizationOnly();
  static std::string CachedStateBody();
  static Coroutine Start(const std::string& operation, Plan plan, AnswerHandler handler);
  // Start, for a request whose answer replaces the character.
  static Coroutine StartStory(const std::string& operation, Plan plan, AnswerHandler handler);
  // Why an answer to `plan` may no longer be applied (empty when it may).
  static std::string Outdated(const Plan& plan);
  // After an answer that replaced the character: every request asked before it is outdated.
  static void StateReplaced() { ++Part().stateGeneration; }

  Routine SendRequest(Plan plan, AnswerHandler handler);
  void ReportConnectivity(bool online);

  bool registered_ = false;

  // The client's side of the run.
  struct RunPart {
    Requests* Ins = nullptr;
    std::string apiURL;
    std::string smURL;
    std::string packStoreURL;
    std::string contentURL;
    bool addressesLoaded = false;
    Notification<const Event&, const State&> PlayerMoved;
    Notification<const State&> VariantSelected;
    Notification<const State&> PlayerCreated;
    Notification<const State&> PlayerReseted;
    Notification<> Refused;
    std::function<bool()> promoWanted;
    std::uint64_t stateGeneration = 0;
    std::map<std::string, std::uint64_t> latestTicket;  // by kind
    std::map<std::string, std::uint64_t> inFlight;      // by kind: the ticket on its way, 0 when none
    Notification<const std::string&, bool> InFlightChanged;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }
};

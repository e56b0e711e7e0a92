/*
 * Sends the game's requests and applies their answers to the shared DataManager state. Each
 * request is a Plan run by the SendRequest routine, which repeats it until its handler accepts an
 * answer, a 400 arrives or the plan is outdated. Requests that replace the character go through
 * StartStory, which gives them a ticket and the current state generation, so late answers can be
 * told apart and dropped. Their handlers check the answer, store and cache the state, call
 * StateReplaced, and only then notify listeners and the caller. GetImage alone bypasses this and
 * sends once.
 */
#include "story/client/Requests.h"

#include <chrono>
#include <memory>
#include <optional>

#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "story/client/InternetConnectionCheck.h"
#include "story/client/PlayerKey.h"
#include "story/records/Json.h"
#include "story/state/DataManager.h"

namespace {

constexpr float kRetryPause = 1.0f;  // seconds between attempts of a failing request
constexpr const char* kPromoPreference = "ZARB0LT";

template <class T>
std::optional<T> ReadAnswer(const std::string& answer, std::string_view what) {
  // An empty result makes the handler return false, which has SendRequest ask again after the
  // pause.
  auto read = ReadJson<T>(answer);
  if (!read) {
    Log::Error(std::string("Cannot read the answer to ") + std::string(what) + ": " + read.Error());
    return std::nullopt;
  }
  return std::move(read).Value();
}

// The answer's state goes to the cache file as the server wrote it, when it can be found there, rather
// than written out again.
void CacheAsAnswered(const State& state, std::string_view answer) {
  // Looks for the text of data.state inside the raw answer; when it is not found, the parsed state
  // is written out instead.
  if (const auto text = MemberText(answer, {"data", "state"})) {
    DataManager::Cache().State(state, *text);
  } else {
    DataManager::Cache().State(state);
  }
}

// The result is false in every case, so a handler can log and refuse an answer in a single return.
bool Unusable(std::string_view what, std::string_view missing) {
  Log::Error(std::string("Cannot read the answer to ") + std::string(what) + ": no " + std::string(missing));
  return false;
}

void Call(const Requests::Callback& callback) {
  if (callback) callback();
}

// The promotional character, given once per installation to Russian players while the remote flag is on.
void ApplyPromoPreset(State& state) {
  state.firstNameCode = "Тарвин";
  state.lastNameCode = "Ровенцев";
  // The perk and the crime are optional in a state. A missing one is created first, while an
  // existing one keeps its other fields and has just its name replaced.
  if (!state.perk) state.perk = Perk{};
  state.perk->nameCode = "TikTok-блогер @rovenz77";
  if (!state.crime) state.crime = Crime{};
  state.crime->nameCode = "дикий хайп игры на TikTok";
  state.strength = 3;
  state.age = 24;
  state.nickName = "Ровень";
  state.vitality = 2;
  state.agility = 4;
}

}  // namespace

void Requests::Awake() {
  // The first instance stays. A later one leaves before registered_ is set, so its OnDestroy
  // cannot clear the pointer to the first.
  if (Ins()) {
    Object::Destroy(gameObject());
    return;
  }
  Ins() = this;
  registered_ = true;
  GameObject::DontDestroyOnLoad(gameObject());
  EnsureAddresses();
}

void Requests::OnDestroy() {
  if (registered_ && Ins() == this) Ins() = nullptr;
}

void Requests::LoadAddresses() {
  const Settings& settings = Services::GetSettings();
  RunPart& client = Part();
  client.apiURL = settings.GetString("server.api_url");
  client.smURL = settings.GetString("server.story_url");
  client.packStoreURL = settings.GetString("server.pack_store_url");
  client.contentURL = settings.GetString("server.content_url");
  client.addressesLoaded = true;
}

// The URL builders below call this themselves, so an address can be built before Awake has run.
// Once loaded, the addresses are not read from the settings again unless LoadAddresses is called
// directly.
void Requests::EnsureAddresses() {
  if (!Part().addressesLoaded) LoadAddresses();
}

void Requests::SetTestUrl() {
  // The normal addresses must be loaded first; otherwise the first URL built later would load them
  // and overwrite the test ones. The pack store and content addresses keep their normal values.
  EnsureAddresses();
  const Settings& settings = Services::GetSettings();
  const std::string host = settings.GetString("server.test_host", "http://localhost");
  apiURL() = host + ":" + std::to_string(settings.GetInt("server.test_api_port", 5000));
  smURL() = host + ":" + std::to_string(settings.GetInt("server.test_story_port", 5001));
}

std::string Requests::Api(const std::string& path) {
  EnsureAddresses();
  return apiURL() + path;
}
std::string Requests::Story(const std::string& path) {
  EnsureAddresses();
  return smURL() + path;
}
std::string Requests::PackStore(const std::string& path) {
  EnsureAddresses();
  return packStoreURL() + path;
}
std::string Requests::Content(const std::string& path) {
  EnsureAddresses();
  return contentURL() + path;
}

HttpHeaders Requests::JsonHeaders() {
  // The key is looked up when the headers are built. A plan keeps these headers for all its
  // attempts, so a key received later reaches only plans made after it.
  return PlayerKey::With(
      {{"Content-Type", "application/json"}, {"Authorization", Services::GetSettings().GetString("server.api_token")}});
}

HttpHeaders Requests::AuthorizationOnly() {
  return PlayerKey::With({{"Authorization", Services::GetSettings().GetString("server.api_token")}});
}

std::string Requests::CachedStateBody() { return DataManager::Cache().Text(); }

Requests* Requests::Instance(const std::string& operation) {
  Requests* client = Ins();
  if (!client) Log::Error("Requests." + operation + " called with no server client in the scene");
  return client;
}

Coroutine Requests::Start(const std::string& operation, Plan plan, AnswerHandler handler) {
  Requests* requests = Instance(operation);
  // Without a client the empty coroutine tells the caller that nothing was sent; ForEachItem tests
  // for it before waiting.
  if (!requests) return {};
  return requests->StartCoroutine(requests->SendRequest(std::move(plan), std::move(handler)));
}

Coroutine Requests::StartStory(const std::string& operation, Plan plan, AnswerHandler handler) {
  RunPart& client = Part();
  plan.replacesState = true;
  plan.kind = operation;
  // Tickets count up per kind from 1, which leaves 0 free to mean that nothing is on its way.
  plan.ticket = ++client.latestTicket[operation];
  plan.askedFrom = client.stateGeneration;
  // Listeners hear only the change from idle to busy. If a second Move is sent while the first is
  // out, the mark goes from 1 to 2 without another notification, and only the request with ticket
  // 2 can take it down.
  const bool wasIdle = client.inFlight[operation] == 0;
  client.inFlight[operation] = plan.ticket;
  if (wasIdle) client.InFlightChanged.Raise(operation, true);
  return Start(operation, std::move(plan), std::move(handler));
}

bool Requests::InFlight(const std::string& kind) {
  // A lookup with find, so that asking about a kind does not add an entry for it.
  const auto found = Part().inFlight.find(kind);
  return found != Part().inFlight.end() && found->second != 0;
}

// Gives the reason why a plan no longer counts, or an empty text while it does. Plans that do not
// replace the state are never outdated. Tickets are compared within one kind, so a Move and a
// MoveTo do not outdate each other by ticket; between kinds it is the state generation that
// decides.
std::string Requests::Outdated(const Plan& plan) {
  if (!plan.replacesState) return {};
  RunPart& client = Part();
  if (client.latestTicket[plan.kind] != plan.ticket) return "a newer one was sent";
  if (client.stateGeneration != plan.askedFrom) return "the character has changed since it was asked";
  return {};
}

namespace {

// Marks the request of its kind as on its way until it ends, however it ends (its routine stopped too).
class InFlightMark {
 public:
  // Takes over a mark that StartStory has already set, so nothing is raised here. Ticket 0 makes
  // the object do nothing, which is how plain requests pass through SendRequest. The map and the
  // notification are held by reference and must outlive the routine.
  InFlightMark(std::string kind, std::uint64_t ticket, std::map<std::string, std::uint64_t>& marks,
               Notification<const std::string&, bool>& changed)
      : kind_(std::move(kind)), ticket_(ticket), marks_(marks), changed_(changed) {}
  ~InFlightMark() { Release(); }
  InFlightMark(const InFlightMark&) = delete;
  InFlightMark& operator=(const InFlightMark&) = delete;

  void Release() {
    // Only the owner of the current mark may clear it: a newer request of the kind has put its own
    // ticket there. A second call finds 0 and does nothing, so the destructor can follow an
    // explicit release.
    if (ticket_ == 0 || marks_[kind_] != ticket_) return;
    // Cleared before the notification, so a listener that asks InFlight gets the new answer.
    marks_[kind_] = 0;
    changed_.Raise(kind_, false);
  }
  // Again on its way: its answer could not be read and it is repeated.
  void Renew() {
    // If a newer request of the kind has set its mark meanwhile, that mark stays.
    if (ticket_ == 0 || marks_[kind_] != 0) return;
    marks_[kind_] = ticket_;
    changed_.Raise(kind_, true);
  }

 private:
  std::string kind_;
  std::uint64_t ticket_;
  std::map<std::string, std::uint64_t>& marks_;
  Notification<const std::string&, bool>& changed_;
};

}  // namespace

void Requests::ReportConnectivity(bool online) {
  if (internetCheck) internetCheck->InternetStatusUpdate(online);
}

// One pass of the loop is one attempt. The answer is checked in a fixed order: outdated first,
// then refused, then accepted or failed. Every path that does not end the routine reaches the
// pause at the bottom and sends the same plan again; there is no limit on attempts.
Routine Requests::SendRequest(Plan plan, AnswerHandler handler) {
  InFlightMark mark(plan.kind, plan.replacesState ? plan.ticket : 0, Part().inFlight, Part().InFlightChanged);
  while (true) {
    auto outcome = std::make_shared<std::optional<HttpResponse>>();
    // Built anew from copies of the plan, because the request is moved into the service and the
    // plan is needed again for a repeat.
    HttpRequest request{plan.method, plan.url, plan.headers, plan.body, std::chrono::seconds(timeout)};
    Services::Http().Send(std::move(request), [outcome](const HttpResponse& response) { *outcome = response; });
    // The predicate holds no share of the outcome: only the callback must keep it alive, since it can
    // outlive this routine.
    const std::optional<HttpResponse>* arrived = outcome.get();
    co_await WaitUntil([arrived] { return arrived->has_value(); });
    const HttpResponse response = std::move(**outcome);

    // A late answer (its request retried after a fault) must not undo what newer answers made of the
    // character, nor end him with a 400 to a state he has left.
    if (const std::string why = Outdated(plan); !why.empty()) {
      Log::Warning("Dropped the answer to " + plan.kind + " (" + std::to_string(response.status) + "): " + why);
      co_return;
    }
    if (response.status == 400) {
      Log::Warning("The game server refused " + UrlPathForLog(plan.url) + " (400): the character ends");
      // Taken down before Refused is raised, because a listener may answer the refusal with a new
      // request of the same kind.
      mark.Release();
      StateReplaced();
      Refused().Raise();
      co_return;
    }
    if (response.Ok()) {
      ReportConnectivity(true);
      // Comes before the handler: the handler's callback may send the next request, and its
      // headers should already carry the new key.
      PlayerKey::TakeFrom(response);
      // Its callback may send the next request of the kind.
      mark.Release();
      // A 2xx answer that is not the expected envelope is repeated like a server error: nothing of it
      // has been applied.
      if (!handler || handler(response.body)) co_return;
      // The handler refused the answer, so the request counts as on its way again during the pause
      // and the repeat.
      mark.Renew();
    } else if (response.result == HttpResult::ProtocolError) {
      // A protocol error is logged and leaves the connectivity flag as it was; the other failures
      // report the player as offline.
      Log::Error(response.body);
    } else {
      ReportConnectivity(false);
    }
    // The pause is in real time, so it does not depend on the game's time scale.
    co_await WaitForSecondsRealtime(kRetryPause);
    // Checked again because a newer request may have been sent, or the character replaced, during
    // the pause. Without this the old request would go out once more.
    if (const std::string why = Outdated(plan); !why.empty()) {
      Log::Warning("Stopped repeating " + plan.kind + ": " + why);
      co_return;
    }
  }
}

void Requests::CheckLocalization(const std::string& lang, TextCallback callback) {
  Start("CheckLocalization", {HttpMethod::Get, Api("/locales/" + lang + "/updated"), AuthorizationOnly(), {}},
        [callback = std::move(callback)](const std::string& answer) {
          if (callback) callback(answer);
          // The text is passed on unread, so the first 2xx answer ends the request.
          return true;
        });
}

void Requests::PullLocalization(const std::string& lang, TextCallback callback) {
  Start("PullLocalization", {HttpMethod::Get, PackStore("/uploads/i18n/" + lang + ".json"), {}, {}},
        [callback = std::move(callback)](const std::string& answer) {
          if (callback) callback(answer);
          return true;
        });
}

void Requests::CreatePlayer(Callback callback) {
  StartStory("CreatePlayer", {HttpMethod::Get, Api("/players/createstate?crimeCategory=middle"), JsonHeaders(), {}},
             [callback = std::move(callback)](const std::string& answer) { return OnPlayerCreated(answer, callback); });
}

// Only hands the state to the callback and leaves DataManager alone, so it needs no ticket and is
// not dropped when the character changes.
void Requests::LoadState(std::int64_t id, std::function<void(const State&)> callback) {
  Start("LoadState", {HttpMethod::Get, Api("/players/" + std::to_string(id) + "/state"), JsonHeaders(), {}},
        [callback = std::move(callback)](const std::string& answer) {
          auto message = ReadAnswer<StateData>(answer, "LoadState");
          if (!message) return false;
          if (!message->data) return Unusable("LoadState", "state");
          if (callback) callback(*message->data);
          return true;
        });
}

void Requests::Move(Callback callback) {
  // The cached state is copied into the plan now; repeats send this same body even if the cache
  // has changed since.
  StartStory("Move", {HttpMethod::Post, Story("/players/move"), JsonHeaders(), CachedStateBody()},
             [callback = std::move(callback)](const std::string& answer) { return OnPlayerMoved(answer, callback); });
}

void Requests::MoveTo(const std::string& id, Callback callback) {
  // Shares its answer handler with Move but has a kind of its own, so InFlight reports the two
  // separately.
  StartStory("MoveTo", {HttpMethod::Post, Story("/players/move/" + id), JsonHeaders(), CachedStateBody()},
             [callback = std::move(callback)](const std::string& answer) { return OnPlayerMoved(answer, callback); });
}

void Requests::SelectVariant(Callback callback, const std::string& variantId, bool useKarma) {
  std::string url = Story("/players/select_variant/" + variantId);
  if (useKarma) url += "?useKarma=true";
  StartStory(
      "SelectVariant", {HttpMethod::Post, std::move(url), JsonHeaders(), CachedStateBody()},
      [callback = std::move(callback)](const std::string& answer) { return OnVariantSelected(answer, callback); });
}

void Requests::ResetPlayer(const std::string& mode, Callback callback) {
  StartStory("ResetPlayer",
             {HttpMethod::Post, Api("/players/resetstate?crimeCategory=" + mode), JsonHeaders(), CachedStateBody()},
             [callback = std::move(callback)](const std::string& answer) { return OnPlayerReseted(answer, callback); });
}

void Requests::GetAllQuests(std::function<void(const std::vector<Quest>&)> callback) {
  Start("GetAllQuests", {HttpMethod::Get, Api("/quests?pageNum=0&size=50"), AuthorizationOnly(), {}},
        [callback = std::move(callback)](const std::string& answer) {
          auto message = ReadAnswer<ListAnswer<Quest>>(answer, "GetAllQuests");
          if (!message) return false;
          // An answer without data is asked for again, while data without content counts as a
          // valid empty list.
          if (!message->data) return Unusable("GetAllQuests", "list");
          if (callback) callback(message->data->content.value_or(std::vector<Quest>{}));
          return true;
        });
}

void Requests::GetAllLocations(std::function<void(const std::vector<Location>&)> callback) {
  Start("GetAllLocations", {HttpMethod::Get, Api("/locations?pageNum=0&size=50"), AuthorizationOnly(), {}},
        [callback = std::move(callback)](const std::string& answer) {
          auto message = ReadAnswer<ListAnswer<Location>>(answer, "GetAllLocations");
          if (!message) return false;
          // The same rule as for quests: missing data repeats the request, missing content gives
          // an empty list.
          if (!message->data) return Unusable("GetAllLocations", "list");
          if (callback) callback(message->data->content.value_or(std::vector<Location>{}));
          return true;
        });
}

void Requests::BuyItem(Callback callback, const std::string& id) {
  StartStory("BuyItem",
             {HttpMethod::Get,
              Api("/players/" + std::to_string(DataManager::playerID()) + "/buy/" + id),
              AuthorizationOnly(),
              {}},
             [callback = std::move(callback)](const std::string& answer) {
               auto message = ReadAnswer<StateData>(answer, "BuyItem");
               if (!message) return false;
               if (!message->data) return Unusable("BuyItem", "state");
               DataManager::state() = std::move(*message->data);
               DataManager::Cache().State(DataManager::state());
               // Reads the state stored two steps above, so the money passed on is the amount
               // after the purchase.
               DataManager::Money(DataManager::state().money);
               StateReplaced();
               Call(callback);
               return true;
             });
}

void Requests::RemoveItem(Callback callback, const std::string& id) {
  StartStory("RemoveItem",
             {HttpMethod::Get,
              Api("/players/" + std::to_string(DataManager::playerID()) + "/removeItem/" + id),
              AuthorizationOnly(),
              {}},
             [callback = std::move(callback)](const std::string& answer) {
               auto message = ReadAnswer<StateData>(answer, "RemoveItem");
               if (!message) return false;
               // Checked before anything is stored, so a refused answer leaves the current state
               // untouched.
               if (!message->data) return Unusable("RemoveItem", "state");
               DataManager::state() = std::move(*message->data);
               DataManager::Cache().State(DataManager::state());
               StateReplaced();
               Call(callback);
               return true;
             });
}

void Requests::Post(const std::string& url, TextCallback callback) {
  // The caller gives the complete URL. Neither the authorization nor the player key is added, and
  // the body is empty.
  Start("Post", {HttpMethod::Post, url, {{"Content-Type", "application/x-www-form-urlencoded"}}, {}},
        [callback = std::move(callback)](const std::string& answer) {
          if (callback) callback(answer);
          return true;
        });
}

Routine Requests::ForEachItem(std::function<void(const Item&, float)> callback,
                              std::function<void(const std::vector<std::string>&)> onFinish) {
  // Shared with the answer handler, so the list lives as long as either the handler or this
  // routine needs it.
  auto items = std::make_shared<std::vector<Item>>();
  Coroutine request = Start("ForEachItem", {HttpMethod::Get, Api("/items/all"), AuthorizationOnly(), {}},
                            [items](const std::string& answer) {
                              auto message = ReadAnswer<ItemsMessage>(answer, "ForEachItem");
                              if (!message) return false;
                              *items = message->data.value_or(std::vector<Item>{});
                              return true;
                            });
  // With no client the wait is skipped, the list stays empty and onFinish still gets its call.
  if (request) co_await WaitForRoutine(request);

  const std::size_t count = items->size();
  if (count >= 2 && callback) {
    // The second argument is the share of items before this one: four items give 0, 0.25, 0.5 and
    // 0.75, so it does not reach 1.
    for (std::size_t i = 0; i < count; ++i) callback((*items)[i], static_cast<float>(i) / static_cast<float>(count));
  }
  std::vector<std::string> names;
  names.reserve(count);
  // An item without a name code adds an empty string, which keeps the names in step with the items
  // by position.
  for (const Item& item : *items) names.push_back(item.nameCode.value_or(""));
  if (onFinish) onFinish(names);
}

void Requests::GetImage(const std::string& nameCode, const std::string& savePath, std::function<void(bool)> onDone) {
  HttpRequest request{HttpMethod::Get,
                      Content("/uploads/game-images/" + nameCode + ".png"),
                      AuthorizationOnly(),
                      {},
                      std::chrono::milliseconds(0)};
  // Goes straight to the HTTP service: it needs no client in the scene, a failure is not repeated,
  // and neither the connectivity flag nor the player key is touched. The names are captured by
  // value because the answer comes after this call has returned.
  Services::Http().Send(
      std::move(request), [nameCode, savePath, onDone = std::move(onDone)](const HttpResponse& response) {
        bool written = false;
        if (response.Ok()) {
          const auto* bytes = reinterpret_cast<const std::uint8_t*>(response.body.data());
          // A copy of the content server's picture: one lost to a power cut is fetched again.
          written = Services::Files().WriteFetchedBytes(savePath, {bytes, response.body.size()});
        } else {
          Log::Warning("Picture " + nameCode + " was not downloaded (" + std::string(HttpResultName(response.result)) +
                       " " + std::to_string(response.status) + ")");
        }
        // Gets true only when the picture was both downloaded and written; a failed write and a
        // failed download look the same here.
        if (onDone) onDone(written);
      });
}

bool Requests::OnPlayerMoved(const std::string& answer, const Callback& callback) {
  Log::Debug(answer);
  auto message = ReadAnswer<MoveMessage>(answer, "Move");
  if (!message) return false;
  // State and event are both required before the first change below. Returning false repeats the
  // request, so a half-applied answer must not be left behind.
  if (!message->data || !message->data->state || !message->data->event) return Unusable("Move", "state or event");
  DataManager::state() = std::move(*message->data->state);
  CacheAsAnswered(DataManager::state(), answer);
  // The consequences of the previous choice do not belong to the new event.
  DataManager::aftermath().reset();
  DataManager::currentEvent() = std::move(*message->data->event);
  // Called after state and event are both in place and before the listeners run, so they see a
  // finished change.
  StateReplaced();
  PlayerMoved().Raise(DataManager::currentEvent(), DataManager::state());
  Call(callback);
  return true;
}

bool Requests::OnVariantSelected(const std::string& answer, const Callback& callback) {
  Log::Debug(answer);
  auto message = ReadAnswer<SelectVariantMessage>(answer, "SelectVariant");
  if (!message) return false;
  if (!message->data || !message->data->state) return Unusable("SelectVariant", "state");
  SelectVariantData& data = *message->data;
  // A list missing from the answer becomes empty, so nothing from the previous choice is left
  // over.
  DataManager::added() = data.addedItems.value_or(std::vector<Item>{});
  DataManager::removed() = data.removedItems.value_or(std::vector<Item>{});
  DataManager::givenUp() = data.givenUpItems.value_or(std::vector<Item>{});
  DataManager::aftermath() = std::move(data.aftermath);
  // The new state is kept beside the current one: state() goes on holding the character as shown,
  // while newState() holds what the choice made of him.
  DataManager::newState() = std::move(*data.state);
  // The cache takes the new state at once, although state() still holds the one shown.
  CacheAsAnswered(DataManager::newState(), answer);
  // Copied before the event is cleared, which is why the copy needs its own clearing below.
  DataManager::oldState() = DataManager::state();
  DataManager::shopUpdated() = data.shopUpdated;
  DataManager::newCellmate() = data.newCellmate;
  DataManager::oldCellmateDead() = data.oldCellmateDead;
  DataManager::completedQuests() = std::move(data.complitedQuests);
  DataManager::yearlyRewardItems() = data.yearlyRewardItems.value_or(std::vector<Item>{});
  // The answered event is over for the state shown until the consequences close, and for its copy.
  DataManager::state().currentEvent = -1;
  DataManager::oldState().currentEvent = -1;
  StateReplaced();
  VariantSelected().Raise(DataManager::newState());
  Call(callback);
  return true;
}

bool Requests::OnPlayerCreated(const std::string& answer, const Callback& callback) {
  Log::Debug(answer);
  auto message = ReadAnswer<StateData>(answer, "CreatePlayer");
  if (!message) return false;
  if (!message->data) return Unusable("CreatePlayer", "state");
  DataManager::state() = std::move(*message->data);
  // Set before caching so that the cached copy carries it too. The parsed state is written out for
  // this reason, as the server's own text would lack the change.
  DataManager::state().status = "null";
  DataManager::Cache().State(DataManager::state());
  StateReplaced();
  PlayerCreated().Raise(DataManager::state());
  Call(callback);
  return true;
}

bool Requests::OnPlayerReseted(const std::string& answer, const Callback& callback) {
  Log::Debug(answer);
  auto message = ReadAnswer<StateData>(answer, "ResetPlayer");
  if (!message) return false;
  if (!message->data) return Unusable("ResetPlayer", "state");
  DataManager::state() = std::move(*message->data);
  IPrefs& prefs = Services::Prefs();
  // The stored preference is tested first, then that a hook is set, and only then is the hook
  // called.
  if (!prefs.HasKey(kPromoPreference) && promoWanted() && promoWanted()()) {
    ApplyPromoPreset(DataManager::state());
    // Written only when the preset was applied, so a player who does not qualify at this reset may
    // still get it at a later one.
    prefs.SetInt(kPromoPreference, 1);
  }
  // Follows the preset, so the cached state includes the promotional names and values.
  DataManager::Cache().State(DataManager::state());
  StateReplaced();
  PlayerReseted().Raise(DataManager::state());
  Call(callback);
  return true;
}

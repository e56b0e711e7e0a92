// The bridge between the game and the social network's page in the web build. The game's requests go
// to the page as script texts, one at a time, later ones waiting in a queue; the page answers by calling
// the entry points of the scene object "okCore" with a text.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "ostrel/Singleton.h"
#include "platform/page/PageMessages.h"

struct OKRequest {
  std::string request;                        // the script the page evaluates
  std::function<void(std::string)> callback;  // gets the page's answer
};

class OKCore : public Ostrel::Singleton<OKCore>, public IPageMessageReceiver {
 public:
  COMPONENT_CLONE(OKCore)
  using OKCallback = std::function<void(std::string)>;

  // The name the scene object takes, so that the page can address it.
  static constexpr const char* go_name = "okCore";

  std::deque<OKRequest> OKRequests;
  OKCallback activeCallback;
  // Seconds (real time) the page has to answer a request before the next one goes: a page that never
  // answers would otherwise hold every later request forever. The setting "page.answer_timeout_seconds".
  double answerTimeout = 30;

  void Init() override;

  // Sends at once when nothing is in flight, else queues.
  void EnqueueRequest(std::string request, OKCallback callback);
  // Makes `callback` the one in flight and has the page evaluate `request`.
  void SendRequest(std::string request, OKCallback callback);

  // The page's entry points. They may come from outside the main thread: each only queues its work there.
  void Callback(std::string result);
  void OnInitSuccess(std::string userID);
  void OnInitFailed(std::string error);

  bool ReceivePageMessage(std::string_view entryPoint, std::string_view argument) override;

  // A request is in flight (sent, not yet answered).
  bool busy() const { return inFlight_; }

 protected:
  void Update() override;

 private:
  void Answer(std::string result);
  // The in-flight request is done with: the next queued one goes, or the bridge is idle.
  void SendNext();

  bool inFlight_ = false;
  std::string inFlightRequest_;
  double sentAt_ = 0;
};

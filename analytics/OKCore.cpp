/*
 * Keeps one request at a time in front of the page and matches the next answer to it.
 * EnqueueRequest sends or queues; an answer, a refusal or a timeout leads to SendNext, which sends
 * the oldest waiting request or marks the bridge idle. The page's entry points pass their work to
 * the main thread, where the queue is handled.
 */
#include "analytics/OKCore.h"

#include <fmt/format.h>

#include <utility>

#include "analytics/OKApi.h"
#include "ostrel/MainThreadInvoker.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/outside/OutsideServices.h"
#include "platform/services/Services.h"

void OKCore::Init() {
  gameObject()->name = go_name;
  OKRequests.clear();
  const double timeout = Services::GetSettings().GetDouble("page.answer_timeout_seconds", answerTimeout);
  // A setting of zero or less leaves the current timeout in place.
  if (timeout > 0) answerTimeout = timeout;
}

void OKCore::EnqueueRequest(std::string request, OKCallback callback) {
  if (inFlight_) {
    OKRequests.push_back({std::move(request), std::move(callback)});
    return;
  }
  SendRequest(std::move(request), std::move(callback));
}

void OKCore::SendRequest(std::string request, OKCallback callback) {
  // The request is recorded as in flight before the page sees it, because a refusal goes straight
  // to SendNext, which replaces this state. The refused request's callback is dropped uncalled.
  activeCallback = std::move(callback);
  inFlight_ = true;
  inFlightRequest_ = request;
  sentAt_ = Time::realtimeSinceStartup();
  if (auto refusal = OutsideServices::HostPage().Evaluate(request)) {
    // A script the page cannot run is never answered: the queue moves on without it.
    Log::Error(fmt::format("The page did not take the request {}: {}", request, *refusal));
    SendNext();
  }
}

void OKCore::Callback(std::string result) {
  MainThreadInvoker::InvokeInMainThread([self = Ref<OKCore>(this), result = std::move(result)]() mutable {
    // The component may be gone by the time this runs, hence the test.
    if (self) self->Answer(std::move(result));
  });
}

void OKCore::OnInitSuccess(std::string userID) {
  MainThreadInvoker::InvokeInMainThread([self = Ref<OKCore>(this), userID = std::move(userID)] {
    if (!self) return;
    Log::Debug("OK Init Succeed\nUser ID: " + userID);
    OKApi::Check();
  });
}

void OKCore::OnInitFailed(std::string error) {
  MainThreadInvoker::InvokeInMainThread([error = std::move(error)] { Log::Error(error); });
}

bool OKCore::ReceivePageMessage(std::string_view entryPoint, std::string_view argument) {
  if (entryPoint == "Callback") {
    Callback(std::string(argument));
  } else if (entryPoint == "OnInitSuccess") {
    OnInitSuccess(std::string(argument));
  } else if (entryPoint == "OnInitFailed") {
    OnInitFailed(std::string(argument));
  } else {
    // False tells the caller that the name is not an entry point of this object.
    return false;
  }
  return true;
}

void OKCore::Answer(std::string result) {
  // An answer with nothing in flight is the page's mistake: nothing to call, nothing to send.
  if (!inFlight_) return;
  OKCallback callback = std::move(activeCallback);
  activeCallback = nullptr;
  // The bridge still counts as busy during the callback, so a request made inside it joins the end
  // of the queue and SendNext then sends the oldest.
  if (callback) callback(std::move(result));
  SendNext();
}

void OKCore::SendNext() {
  if (OKRequests.empty()) {
    activeCallback = nullptr;
    inFlight_ = false;
    inFlightRequest_.clear();
    return;
  }
  OKRequest next = std::move(OKRequests.front());
  OKRequests.pop_front();
  SendRequest(std::move(next.request), std::move(next.callback));
}

void OKCore::Update() {
  // With a timeout of 30, a request sent at 100 is given up at the first frame from 130 on, and
  // its callback is never called.
  if (!inFlight_ || Time::realtimeSinceStartup() - sentAt_ < answerTimeout) return;
  Log::Error(fmt::format("The page did not answer the request {} within {} s", inFlightRequest_, answerTimeout));
  activeCallback = nullptr;
  SendNext();
}

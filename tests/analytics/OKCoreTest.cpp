/*
 * Tests the bridge that sends scripts to the host page and hands the page's answers back to
 * callbacks. Requests queue up and one is out at a time; an answer, a refusal or a timeout lets
 * the next one go. The tests play the page's part by sending messages to the scene object and
 * running a frame, then compare the scripts evaluated and the answers received.
 */
#include "analytics/OKCore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/OKApi.h"
#include "ostrel/MainThreadInvoker.h"
#include "platform/outside/OutsideServices.h"
#include "platform/page/FakeHostPage.h"
#include "tests/support/EngineFixture.h"

namespace {

using Strings = std::vector<std::string>;

class Bridge : public EngineFixture {
 protected:
  ScopedOutsideServices outside;
  OKCore* core = nullptr;
  Strings answers;

  void SetUp() override {
    // An answer is handled on the frame after it arrives, so the invoker is put in the scene
    // before the core.
    GameObject::Create("MainThreadInvoker")->AddComponent<MainThreadInvoker>();
    core = GameObject::Create("OKCore")->AddComponent<OKCore>();
  }
  const Strings& evaluated() const { return outside.hostPage().scripts; }
  // Each answer is stored with its request's tag, so "a:ok 1" shows which callback got it as well
  // as what it got.
  OKCore::OKCallback Keep(std::string tag) {
    return [this, tag](std::string result) { answers.push_back(tag + ":" + result); };
  }
  // The page answers through the scene object, as the page script does; the work runs next frame.
  void PageCalls(const char* entryPoint, const char* argument) {
    ASSERT_TRUE(PageMessages::Send("okCore", entryPoint, argument));
    Frames(1);
  }
};

TEST_F(Bridge, RequestsGoOneAtATimeAndEachAnswerReachesItsOwnCallback) {
  // The object was created as "OKCore"; the component renames it to the name that page messages
  // are addressed to.
  EXPECT_EQ(core->gameObject()->name, "okCore");
  core->EnqueueRequest("first();", Keep("a"));
  core->EnqueueRequest("second();", Keep("b"));
  core->EnqueueRequest("third();", Keep("c"));
  EXPECT_EQ(evaluated(), (Strings{"first();"}));

  PageCalls("Callback", "ok 1");
  EXPECT_EQ(evaluated(), (Strings{"first();", "second();"}));
  PageCalls("Callback", "ok 2");
  PageCalls("Callback", "ok 3");
  EXPECT_EQ(evaluated(), (Strings{"first();", "second();", "third();"}));
  EXPECT_EQ(answers, (Strings{"a:ok 1", "b:ok 2", "c:ok 3"}));
  EXPECT_FALSE(core->busy());

  // Once everything is answered, the next request goes at once.
  core->EnqueueRequest("fourth();", Keep("d"));
  EXPECT_EQ(evaluated().back(), "fourth();");
  EXPECT_TRUE(core->busy());
}

TEST_F(Bridge, AnAnswerWhileIdleCallsNothingAndSendsNothing) {
  PageCalls("Callback", "stray");
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(evaluated().empty());
  EXPECT_FALSE(core->busy());
}

// A script the page throws on, and a page that never answers, are logged errors; the queue goes on.
TEST_F(Bridge, ARefusedOrUnansweredRequestIsAnErrorAndTheQueueMovesOn) {
  outside.hostPage().refusal = "ReferenceError: FAPI is not defined";
  core->EnqueueRequest("broken();", Keep("a"));
  // A refused script frees the core at once, without waiting for an answer or the timeout, and its
  // callback is not called.
  EXPECT_FALSE(core->busy());
  ASSERT_EQ(log->Count(LogLevel::Error), 1u);
  EXPECT_NE(log->Texts(LogLevel::Error)[0].find("FAPI is not defined"), std::string::npos);

  outside.hostPage().refusal.clear();
  core->answerTimeout = 5;
  core->EnqueueRequest("silent();", Keep("b"));
  core->EnqueueRequest("next();", Keep("c"));
  // At 4 seconds the limit of 5 has not passed, so the silent request still holds the queue; at
  // 5.5 it has been given up and the next one sent.
  RunFor(4);
  EXPECT_EQ(evaluated().back(), "silent();");
  RunFor(1.5);
  EXPECT_EQ(evaluated().back(), "next();");
  EXPECT_EQ(log->Count(LogLevel::Error), 2u);
  PageCalls("Callback", "done");
  // Neither "a" nor "b" appears: a request that was refused or timed out gets no answer, and the
  // late part of the queue still gets its own.
  EXPECT_EQ(answers, (Strings{"c:done"}));
}

TEST_F(Bridge, ASuccessfulStartMakesTheInvitationCheckAndAFailedOneIsLogged) {
  PageCalls("OnInitSuccess", "user-42");
  // The check goes out as an ordinary request, so the core stays busy until the page answers it.
  EXPECT_EQ(evaluated(), (Strings{"FAPI.UI.showInvite(\"check\");"}));
  PageCalls("Callback", "{\"result\":\"ok\"}");
  EXPECT_FALSE(core->busy());

  PageCalls("OnInitFailed", "no session");
  EXPECT_EQ(log->Texts(LogLevel::Error), (Strings{"no session"}));
}

TEST_F(Bridge, ThePageReachesOnlyTheNamedEntryPoints) {
  // The object exists but "Destroy" is not an entry point; the next call names an object that is
  // not there. Both return false and log a warning each.
  EXPECT_FALSE(PageMessages::Send("okCore", "Destroy", ""));
  EXPECT_FALSE(PageMessages::Send("someoneElse", "Callback", "x"));
  EXPECT_EQ(log->Count(LogLevel::Warning), 2u);
}

}  // namespace

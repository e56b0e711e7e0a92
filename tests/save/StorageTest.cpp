// The two save-node stores behind one interface, the save node's name, the sign-in with its hand-over to
// the main thread on every path, and the two-button dialog's handler rules.
#include <gtest/gtest.h>

#include "save/DialogButtonInfo.h"
#include "save/FakeAuthenticator.h"
#include "save/FirebaseAuthenticator.h"
#include "save/Raw.h"
#include "tests/save/DialogProbe.h"
#include "tests/save/SaveFixture.h"

namespace {

// Works on the stores and the dialog directly, with no sign-in; tests that need the callback to
// cross to the main thread use SignIn instead.
class Storage : public SaveFixture {
 protected:
  // Steps one frame at a time, up to ten, and stops as soon as the task completes, so a local task
  // that is already done costs no frame. The checks are EXPECT, which doesn't leave the function,
  // so Result() is read even after a failed check. A task that is meant to fault must therefore be
  // checked directly and not passed through here.
  template <class T>
  T Wait(const Task<T>& task) {
    for (int i = 0; i < 10 && !task.IsCompleted(); ++i) Frames(1);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.IsFaulted()) << task.Error();
    return task.Result();
  }
};

// The development flag wins over the user id: "abc" is still set when the node becomes
// "Saves/dev". An empty id leaves the bare prefix "Saves/", which the file store accepts as a key
// and the cloud store refuses for writing.
TEST_F(Storage, SaveNodeFollowsTheUserAndTheEnvironment) {
  DatabaseHandler::userId() = "";
  EXPECT_EQ(DatabaseHandler::SaveNode(), "Saves/");
  DatabaseHandler::userId() = "abc";
  EXPECT_EQ(DatabaseHandler::SaveNode(), "Saves/abc");
  services.app().developmentEnvironment = true;
  EXPECT_EQ(DatabaseHandler::SaveNode(), "Saves/dev");
}

TEST_F(Storage, HandlerStartsOnTheCloudAndSwitchesToTheDevice) {
  // The setting ends in a slash and the handle's url must not, because request addresses are built
  // as url + "/" + node; keeping the slash would give "//Saves/u1.json".
  services.settings().Set("cloud.database_url", std::string(kDatabaseUrl) + "/");
  GameObject::Create("Database")->AddComponent<DatabaseHandler>();
  auto* cloud = dynamic_cast<FireDatabase*>(DatabaseHandler::Database().get());
  ASSERT_NE(cloud, nullptr);
  ASSERT_TRUE(cloud->fb.has_value());
  EXPECT_EQ(cloud->fb->url, kDatabaseUrl);
  DatabaseHandler::SwitchToFile();
  EXPECT_NE(dynamic_cast<FileDatabase*>(DatabaseHandler::Database().get()), nullptr);
}

TEST_F(Storage, FileDatabaseKeepsTheTextUnderTheNodePath) {
  DatabaseHandler::userId() = "";
  FileDatabase local;
  const std::string node = DatabaseHandler::SaveNode();
  // A missing key is an ordinary answer, not a fault: both reads complete with nullopt and HasData
  // with false. Only stored text that can't be parsed, further down, faults a read.
  EXPECT_EQ(Wait(local.GetRawData(node)), std::nullopt);
  EXPECT_EQ(Wait(local.GetData<SaveData>(node)), std::nullopt);
  EXPECT_FALSE(Wait(local.HasData(node)));

  ASSERT_TRUE(local.PostDataRaw(node, "SAVE+TEXT/==").IsCompleted()) << "local writes finish before returning";
  EXPECT_EQ(services.prefs().GetString("Saves/"), "SAVE+TEXT/==");
  EXPECT_EQ(Wait(local.GetRawData(node)), "SAVE+TEXT/==");
  EXPECT_TRUE(Wait(local.HasData(node)));

  // The typed write stores the record's plain JSON under the key, while PostDataRaw stores its
  // text untouched. GetData parses that same JSON back, so here id 3 survives the round trip.
  local.PostData("Saves/typed", SampleSave(3, 4));
  EXPECT_EQ(services.prefs().GetString("Saves/typed"), WriteJson(SampleSave(3, 4)));
  EXPECT_EQ(Wait(local.GetData<SaveData>("Saves/typed"))->id, 3);
  services.prefs().SetString("Saves/bad", "{");
  const auto bad = local.GetData<SaveData>("Saves/bad");
  EXPECT_TRUE(bad.IsFaulted()) << "JSON that does not parse fails the task";
}

TEST_F(Storage, FireDatabaseSpeaksTheRestProtocol) {
  // The user is set before the write because the id token goes into the request's address as the
  // auth parameter.
  auth->user = CloudUser{"u1", "id-token-secret-1"};
  UseCloud();
  auto cloud = DatabaseHandler::Database();
  const auto posted = cloud->PostDataRaw("Saves/u1", "T3xt+/=");
  EXPECT_FALSE(posted.IsCompleted()) << "a cloud write completes when the cloud answers";
  Wait(posted);
  ASSERT_EQ(services.http().Sent().size(), 1u);
  const HttpRequest& put = services.http().Sent()[0];
  EXPECT_EQ(put.method, HttpMethod::Put);
  EXPECT_EQ(put.url, std::string(kDatabaseUrl) + "/Saves/u1.json?auth=id-token-secret-1");
  // The raw text travels as a JSON string under "data", so its "+", "/" and "=" need no URL
  // escaping. Reading takes it out of that wrapper again, which is why GetRawData returns the bare
  // text.
  EXPECT_EQ(put.body, "{\"data\":\"T3xt+/=\"}");
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Posted data on Saves/u1"));

  EXPECT_EQ(Wait(cloud->GetRawData("Saves/u1")), "T3xt+/=");
  EXPECT_TRUE(Wait(cloud->HasData("Saves/u1")));
  EXPECT_EQ(Wait(cloud->GetRawData("Saves/u2")), std::nullopt);
  EXPECT_FALSE(Wait(cloud->HasData("Saves/u2")));
  EXPECT_EQ(Wait(cloud->GetData<SaveData>("Saves/u2")), std::nullopt);

  // The token is part of each signed-in request's address, so logging a whole address would reveal
  // it. The scan comes last to cover the lines written by the reads as well as the write.
  for (const auto& line : log->Lines()) EXPECT_EQ(line.text.find("id-token-secret-1"), std::string::npos) << line.text;
}

TEST_F(Storage, FireDatabaseFailuresFailTheTask) {
  UseCloud();
  auto cloud = DatabaseHandler::Database();
  cloudDown = true;
  for (const auto& task : {cloud->PostDataRaw("Saves/u1", "x")}) {
    Frames(2);
    EXPECT_TRUE(task.IsFaulted());
  }
  // Both reads start before any frame runs, so the same two frames must fail them both. HasData
  // faults rather than answering false, which keeps "could not ask" apart from "no save".
  const auto read = cloud->GetRawData("Saves/u1");
  const auto has = cloud->HasData("Saves/u1");
  Frames(2);
  EXPECT_TRUE(read.IsFaulted());
  EXPECT_TRUE(has.IsFaulted());

  // With the cloud answering again, the faults below can only come from the path check. They are
  // present without stepping a frame, and the request count stays at three: one write, one read
  // and one existence check from the outage.
  cloudDown = false;
  EXPECT_TRUE(cloud->GetRawData("../u2").IsFaulted()) << "a path that leaves its node is refused";
  EXPECT_TRUE(cloud->PostDataRaw("Saves//u2", "x").IsFaulted());
  EXPECT_TRUE(cloud->PostDataRaw("Saves/", "x").IsFaulted()) << "nobody signed in: no node of every save";
  EXPECT_EQ(services.http().Sent().size(), 3u) << "refused paths never go out";

  // Without a handle the two directions differ: a read completes with nullopt, as if nothing were
  // stored, but a write faults so that the caller can't mistake it for a stored save.
  FireDatabase unconfigured(std::nullopt);
  EXPECT_EQ(Wait(unconfigured.GetRawData("Saves/u1")), std::nullopt) << "without a handle reads give null";
  EXPECT_TRUE(unconfigured.PostDataRaw("Saves/u1", "x").IsFaulted());
}

// Prepares what the callback path needs: the main-thread invoker must be running for the callback
// to arrive, and the user id starts empty so that a test can tell whether the sign-in set it.
class SignIn : public SaveFixture {
 protected:
  SignIn() {
    StartMainThreadInvoker();
    UseCloud();
    DatabaseHandler::userId() = "";
  }
  int callbacks = 0;
  // Expects callbacks to be zero on entry, so a test that calls it repeatedly must reset the
  // counter. The authenticator lives until the function returns, which keeps it alive through all
  // four frames; the callback must arrive within them, exactly once.
  void SignInOnce() {
    FirebaseAuthenticator authenticator(auth);
    authenticator.Authenticalte("auth-code-1", [this] { ++callbacks; });
    EXPECT_EQ(callbacks, 0) << "the callback comes on the main thread, in a later frame";
    Frames(4);
    EXPECT_EQ(callbacks, 1);
  }
};

// No node exists for u7, so the existence check answers false and the sign-up event is raised.
// Comparing the whole list also proves that no second event follows.
TEST_F(SignIn, ANewUserIsCountedOnce) {
  auth->signsIn = CloudUser{"u7", "tok-u7-secret"};
  SignInOnce();
  EXPECT_EQ(static_cast<std::string>(DatabaseHandler::userId()), "u7");
  EXPECT_EQ(events, std::vector<std::string>{"Game_Sign_Up"});
  EXPECT_EQ(auth->codes, std::vector<std::string>{"auth-code-1"});
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Trying to autheticate to firebase"));
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Authentication to firebase completed"));
}

TEST_F(SignIn, AUserWithASaveIsNotNew) {
  // The node has to exist before the sign-in, since its presence is what marks u7 as a returning
  // user.
  nodes["Saves/u7"] = "{\"data\":\"AAAA\"}";
  auth->signsIn = CloudUser{"u7", "tok-u7-secret"};
  SignInOnce();
  EXPECT_TRUE(events.empty());
}

TEST_F(SignIn, EveryFailedPathStillCallsBack) {
  struct Row {
    const char* name;
    SignInOutcome outcome;
    const char* line;
  };
  // A Completed status is not enough by itself: the last row has no user, so it must leave the id
  // empty and raise no event, just like the other two.
  const Row rows[] = {
      {"faulted",
       {SignInOutcome::Status::Faulted, "sign-in refused", {"INVALID_CODE"}},
       "Authentication to firebase faulted"},
      {"canceled", {SignInOutcome::Status::Canceled, {}, {}}, "Authentication to firebase canceled"},
      {"completed without a user", {SignInOutcome::Status::Completed, {}, {}}, "Authentication to firebase completed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both are cleared for each row; otherwise an earlier row's callback would break the zero
    // check, and its log lines could satisfy this row's expectations.
    callbacks = 0;
    log->Clear();
    auth->outcome = row.outcome;
    SignInOnce();
    EXPECT_TRUE(log->Contains(LogLevel::Info, row.line));
    for (const auto& error : row.outcome.innerErrors) EXPECT_TRUE(log->Contains(LogLevel::Error, error));
    if (!row.outcome.error.empty()) {
      EXPECT_TRUE(log->Contains(LogLevel::Error, row.outcome.error));
    }
    EXPECT_TRUE(DatabaseHandler::userId().empty()) << "a failed sign-in leaves the id as it was";
    EXPECT_TRUE(events.empty());
  }
}

// The id is set even though the check that follows fails, so the player stays signed in. A failed
// check is not read as "no save", which would count a returning user as new.
TEST_F(SignIn, AFailedExistenceCheckCallsBackWithoutTheEvent) {
  auth->signsIn = CloudUser{"u7", "tok-u7-secret"};
  cloudDown = true;
  SignInOnce();
  EXPECT_EQ(static_cast<std::string>(DatabaseHandler::userId()), "u7");
  EXPECT_TRUE(events.empty());
}

// Constructing the authenticator is enough to take over the remembered user's id; no sign-in call
// and no frame is needed before SaveNode() uses it.
TEST_F(SignIn, ARememberedUserIsKnownAtOnce) {
  auth->user = CloudUser{"u9", "tok-u9-secret"};
  FirebaseAuthenticator authenticator(auth);
  EXPECT_EQ(DatabaseHandler::SaveNode(), "Saves/u9");
}

// Unlike the real authenticator, this one calls back before returning, so no frame is stepped, and
// it leaves the user id untouched.
TEST_F(SignIn, TheFakeCallsBackAtOnce) {
  FakeAuthenticator fake;
  fake.Authenticalte("code", [this] { ++callbacks; });
  EXPECT_EQ(callbacks, 1);
  EXPECT_TRUE(DatabaseHandler::userId().empty());
}

TEST_F(Storage, DialogRunsTheActionThenCloses) {
  DialogProbe::Build();
  EXPECT_FALSE(DialogProbe::Visible()) << "the dialog starts hidden";
  std::vector<std::string> pressed;
  // Shown twice without a press in between. If the first handlers stayed, button 0 would hold more
  // than two and pressing it would also record "A1"; the two expected are the action and the
  // closing step.
  DialogCalls::ShowDialog("T", "B", {"first A", [&] { pressed.push_back("A1"); }}, {"first B", nullptr});
  DialogCalls::ShowDialog("T2", "B2", {"A", [&] { pressed.push_back("A2"); }}, {"B", [&] { pressed.push_back("B2"); }});
  EXPECT_TRUE(DialogProbe::Visible());
  EXPECT_EQ(DialogProbe::Title(), "T2");
  EXPECT_EQ(DialogProbe::Body(), "B2");
  EXPECT_EQ(DialogProbe::Label(0), "A");
  EXPECT_EQ(DialogProbe::HandlerCount(0), 2u) << "showing again replaces the earlier handlers";
  DialogProbe::Press(0);
  EXPECT_EQ(pressed, std::vector<std::string>{"A2"});
  EXPECT_FALSE(DialogProbe::Visible());

  DialogCalls::ShowDialog("T3", "B3", {"A", nullptr}, {"B", nullptr});
  DialogProbe::Press(1);
  EXPECT_FALSE(DialogProbe::Visible()) << "a button without an action still closes";
}

}  // namespace

namespace {

TEST_F(Storage, TheSignInExchangeReadsOnlyAnswersItUnderstands) {
  services.settings().Set("cloud.auth_url", std::string("https://auth.test"));
  const std::string url = "https://auth.test/v1/accounts:signInWithServerAuthCode";
  // A null inner means the row makes no claim about inner errors, not that there must be none.
  struct Row {
    const char* name;
    HttpResponse answer;
    SignInOutcome::Status status;
    const char* inner;
  };
  // The inner error comes from the most specific source at hand: the message in the answer's JSON,
  // else the HTTP status, else the connection error. A 200 is still a fault when the body isn't
  // JSON or localId is empty.
  const Row rows[] = {
      {"refused code", FakeHttp::Answer(400, R"({"error":{"code":400,"message":"INVALID_SERVER_AUTH_CODE"}})"),
       SignInOutcome::Status::Faulted, "INVALID_SERVER_AUTH_CODE"},
      {"server fault without a body", FakeHttp::Answer(503), SignInOutcome::Status::Faulted, "HTTP 503"},
      {"no connection", FakeHttp::Offline("Connection refused"), SignInOutcome::Status::Faulted, "Connection refused"},
      {"not JSON", FakeHttp::Answer(200, "<html>"), SignInOutcome::Status::Faulted, nullptr},
      {"no user id", FakeHttp::Answer(200, R"({"localId":"","idToken":"t-secret-0"})"), SignInOutcome::Status::Faulted,
       nullptr},
      {"a user", FakeHttp::Answer(200, R"({"localId":"u5","idToken":"t-secret-5","expiresIn":"3600"})"),
       SignInOutcome::Status::Completed, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new object for each row, so CurrentUser() can't hold a user from an earlier one. The
    // handler answers 404 to every other address, so the last row completes only if the request
    // goes to exactly this url.
    RestCloudAuth auth;
    services.http().SetHandler(
        [&](const HttpRequest& request) { return request.url == url ? row.answer : FakeHttp::Answer(404); });
    std::optional<SignInOutcome> outcome;
    auth.SignInWithServerAuthCode("4/code-secret", [&](const SignInOutcome& o) { outcome = o; });
    Frames(2);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->status, row.status);
    if (row.inner) {
      ASSERT_EQ(outcome->innerErrors.size(), 1u);
      EXPECT_EQ(outcome->innerErrors[0], row.inner);
    }
    // A user is kept only after a completed sign-in; a faulted one must leave none behind.
    EXPECT_EQ(auth.CurrentUser().has_value(), row.status == SignInOutcome::Status::Completed);
  }
  const HttpRequest& sent = services.http().Sent().back();
  EXPECT_EQ(sent.body, R"({"returnSecureToken":true,"serverAuthCode":"4/code-secret"})");
  // The token came from the answer and the code from the caller, yet the log must know both by
  // now. Each contains "secret", so one search covers the two.
  EXPECT_EQ(Log::Redact("t-secret-5 4/code-secret").find("secret"), std::string::npos) << "both are secrets";
}

TEST_F(Storage, TheSignInWithoutAnAddressFailsAtOnce) {
  RestCloudAuth auth;
  std::optional<SignInOutcome> outcome;
  // No frame is stepped before the outcome is checked: without a configured address the callback
  // runs inside the call itself, and no request is sent.
  auth.SignInWithServerAuthCode("4/code", [&](const SignInOutcome& o) { outcome = o; });
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->status, SignInOutcome::Status::Faulted);
  EXPECT_TRUE(services.http().Sent().empty());
}

}  // namespace

/*
 * Checks the engine's object model by stepping frames and looking at what components were told and
 * in what order. Recorder components append their notes to one shared list, reached through a
 * global pointer that the Lifecycle fixture sets for the length of a test. A test acts, steps
 * frames, then takes the list, which empties it for the next check. Tests on the plain
 * EngineFixture leave the pointer null and look at object state, lookups, references and time
 * instead. The scene tests build on Lifecycle, so objects made by a scene's builder are recorded
 * too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "tests/support/EngineFixture.h"

namespace {

// Records every lifecycle call as "name:Call".
std::vector<std::string>* gCalls = nullptr;

// The tag is the part of a note before the colon, which lets a test tell several recorders apart.
// Copies made by Instantiate carry the same tag, so their notes read like the original's.
class Recorder : public Component {
 public:
  explicit Recorder(std::string tag = "r") : tag(std::move(tag)) {}
  COMPONENT_CLONE(Recorder)
  std::string tag;
  Recorder* peer = nullptr;  // remapped on Instantiate

  // Hands the pointer over to be changed in place: a peer inside the copied tree becomes its copy,
  // one outside it stays as it was.
  void RemapReferences(const ObjectRemap& remap) override { remap.Map(peer); }

 protected:
  // The list may be absent: tests on the plain EngineFixture also use Recorder, and there its
  // notes are dropped.
  void Note(const char* what) {
    if (gCalls) gCalls->push_back(tag + ":" + what);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause(true)" : "Pause(false)"); }
  void OnApplicationQuit() override { Note("Quit"); }
};

// Points the recorders at this fixture's own list for one test, so notes of one test do not show
// up in another.
class Lifecycle : public EngineFixture {
 protected:
  std::vector<std::string> calls;
  void SetUp() override { gCalls = &calls; }
  // The list is a member of this class and dies before the EngineFixture base does. Clearing the
  // pointer here keeps a late lifecycle call from writing into a destroyed vector.
  void TearDown() override { gCalls = nullptr; }
  // Returns the notes so far and leaves the list empty, so the next Take holds just what happened
  // since.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

TEST_F(Lifecycle, CallsRunInEngineOrder) {
  auto* go = GameObject::Create("a");
  go->AddComponent<Recorder>("a");
  // Awake and OnEnable run inside AddComponent, before any frame is stepped; Start waits for the
  // first frame.
  EXPECT_EQ(Take(), (Calls{"a:Awake", "a:OnEnable"}));

  Frames(2);
  // Two frames, but one Start: it comes right before the component's first Update.
  EXPECT_EQ(Take(), (Calls{"a:Start", "a:Update", "a:LateUpdate", "a:Update", "a:LateUpdate"}));

  engine.SetApplicationPaused(true);
  engine.SetApplicationPaused(false);
  Object::Destroy(go);
  EXPECT_EQ(Take(), (Calls{"a:Pause(true)", "a:Pause(false)"}));  // destruction waits for the frame's end
  Frames(1);
  // The object still gets the whole frame it was destroyed in. Only at its end do OnDisable and
  // then OnDestroy follow, and the root list lets go of it.
  EXPECT_EQ(Take(), (Calls{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
  EXPECT_EQ(engine.roots().size(), 0u);
}

// A child can be active by its own switch and still be off because of its parent. The parent's
// switch is what holds back Awake here.
TEST_F(Lifecycle, InactiveObjectDefersAwakeUntilActivated) {
  auto* parent = GameObject::Create("p");
  parent->SetActive(false);
  auto* child = GameObject::Create("c", parent);
  child->AddComponent<Recorder>("c");
  Frames(1);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());

  parent->SetActive(true);
  EXPECT_EQ(Take(), (Calls{"c:Awake", "c:OnEnable"}));
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Calls{"c:OnDisable", "c:OnEnable"}));  // Awake only once
  Frames(1);
  // Start has not been spent by the switching on and off before: it comes with the first frame
  // that finds the component on.
  EXPECT_EQ(Take(), (Calls{"c:Start", "c:Update", "c:LateUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentSkipsStartAndUpdateButIsAwakened) {
  auto* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>("a");
  r->SetEnabled(false);
  // Drops the notes of adding and switching off, Awake among them, so the checks below see frames
  // alone.
  Take();
  Frames(1);
  EXPECT_TRUE(Take().empty());
  r->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Take(), (Calls{"a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
}

// Components with only one of the frame's calls, among many switched off or destroyed: each pass
// reaches exactly the enabled ones that have it, in the order they were added, also after the lists close
// their holes and when they are switched back on.
class UpdateOnly : public Recorder {
 public:
  using Recorder::Recorder;

 protected:
  // Replaces Recorder's noting version with the base one, so this kind leaves no LateUpdate note
  // and is expected to be missing from that pass.
  void LateUpdate() override { Component::LateUpdate(); }
};
class LateUpdateOnly : public Recorder {
 public:
  using Recorder::Recorder;

 protected:
  void Update() override { Component::Update(); }
};

// Keeps a parallel model of which components should be on and compares whole frames with it after
// each round of switching off, destroying and switching on. Comparing complete lists catches a
// call that is missing, doubled, out of order or sent to a component that is off.
TEST_F(Lifecycle, EachPassReachesTheEnabledComponentsThatHaveItInOrder) {
  constexpr int kCount = 150;  // lists longer than a word of switches
  std::vector<Component*> components;
  for (int i = 0; i < kCount; ++i) {
    GameObject* go = GameObject::Create(std::to_string(i));
    const std::string tag = std::to_string(i);
    // The index picks the kind: remainder 0 has both calls, 1 has Update, 2 has LateUpdate. With
    // 150 components that makes 50 of each, interleaved in the order they are added.
    if (i % 3 == 0) components.push_back(go->AddComponent<Recorder>(tag));
    if (i % 3 == 1) components.push_back(go->AddComponent<UpdateOnly>(tag));
    if (i % 3 == 2) components.push_back(go->AddComponent<LateUpdateOnly>(tag));
  }
  Frames(1);
  // Builds the notes of one frame from the model: the Update pass runs through all components
  // before the LateUpdate pass begins. For indexes 0 to 2, all on, that is 0:Update, 1:Update,
  // 0:LateUpdate, 2:LateUpdate.
  const auto expected = [&](const std::vector<bool>& on) {
    Calls out;
    for (int i = 0; i < kCount; ++i) {
      if (on[i] && i % 3 != 2) out.push_back(std::to_string(i) + ":Update");
    }
    for (int i = 0; i < kCount; ++i) {
      if (on[i] && i % 3 != 1) out.push_back(std::to_string(i) + ":LateUpdate");
    }
    return out;
  };
  std::vector<bool> on(kCount, true);
  for (int i = 0; i < kCount; ++i) {
    // The two rules overlap at 0 and 77, which are switched off and destroyed in the same frame.
    // Together they take out 22 + 14 - 2 = 34 components and leave 116.
    if (i % 7 == 0) {
      components[i]->SetEnabled(false);
      on[i] = false;
    }
    if (i % 11 == 0) {
      Object::Destroy(components[i]->gameObject());
      on[i] = false;
    }
  }
  // A frame for the changes to take hold, then one that must reach exactly the components left on.
  const auto checkNextFrame = [&] {
    // Destruction waits for the frame's end, so this frame still calls doomed objects; its notes
    // are thrown away and the next frame is the one compared.
    Frames(1);
    Take();
    Frames(1);
    EXPECT_EQ(Take(), expected(on));
  };
  checkNextFrame();
  for (int i = 0; i < kCount; ++i) {
    // Multiples of 11 were destroyed, so their pointers in the vector are dangling and must not be
    // touched again. That leaves 0 and 77 out of the reviving.
    if (i % 7 == 0 && i % 11 != 0) {
      components[i]->SetEnabled(true);
      on[i] = true;
    }
  }
  // Switching back on notes OnEnable, which the model does not list. Start does not come again, as
  // these components had it in the very first frame.
  Take();
  Frames(1);
  EXPECT_EQ(Take(), expected(on));
  // Most of them gone at once: the lists close their holes and go on as before.
  for (int i = 0; i < kCount; ++i) {
    // The model also guards against dead pointers here. Of the 136 components still on, the 68
    // with an even index go and the 68 odd ones stay.
    if (on[i] && i % 2 == 0) {
      Object::Destroy(components[i]->gameObject());
      on[i] = false;
    }
  }
  checkNextFrame();
  // Switching one component off after the lists have closed up shows that its switch still belongs
  // to it and not to whichever entry moved into its old place.
  components[1]->SetEnabled(false);
  on[1] = false;
  Take();
  Frames(1);
  EXPECT_EQ(Take(), expected(on));
}

// OnDestroy is the counterpart of Awake: an object that was never active has had no Awake, so it
// goes without a word.
TEST_F(Lifecycle, NeverAwakenedComponentGetsNoOnDestroy) {
  auto* go = GameObject::Create("a");
  go->SetActive(false);
  go->AddComponent<Recorder>("a");
  Object::Destroy(go);
  Frames(1);
  EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, QuitReachesEveryAwakenedComponent) {
  GameObject::Create("a")->AddComponent<Recorder>("a");
  Take();
  engine.Quit();
  // Quit tells the components at once; no frame has to be stepped.
  EXPECT_EQ(Take(), (Calls{"a:Quit"}));
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(Lifecycle, InstantiateCopiesTreeRemapsReferencesAndAwakensCopies) {
  auto* original = GameObject::Create("row");
  auto* label = GameObject::Create("label", original);
  // Has no recorder; it is here to show that an inactive child is copied and that its copy stays
  // switched off.
  auto* hidden = GameObject::Create("hidden", original);
  hidden->SetActive(false);
  auto* rowRecorder = original->AddComponent<Recorder>("row");
  auto* labelRecorder = label->AddComponent<Recorder>("label");
  // One reference stays within the tree to be copied and the next one leads out of it, the two
  // cases that remapping must tell apart.
  rowRecorder->peer = labelRecorder;
  auto* outside = GameObject::Create("outside")->AddComponent<Recorder>("outside");
  labelRecorder->peer = outside;
  Take();

  auto* parent = GameObject::Create("list");
  GameObject* copy = GameObject::Instantiate(*original, parent);
  // A copied parent is awakened and enabled before its child, and all of it is done by the time
  // Instantiate returns.
  EXPECT_EQ(Take(), (Calls{"row:Awake", "row:OnEnable", "label:Awake", "label:OnEnable"}));
  ASSERT_EQ(copy->parent(), parent);
  ASSERT_EQ(copy->childCount(), 2u);
  EXPECT_EQ(copy->GetChild(0)->name, "label");
  EXPECT_FALSE(copy->GetChild(1)->activeSelf());

  auto* copiedRow = copy->GetComponent<Recorder>();
  auto* copiedLabel = copy->GetChild(0)->GetComponent<Recorder>();
  EXPECT_NE(copiedRow, rowRecorder);
  EXPECT_EQ(copiedRow->peer, copiedLabel);  // inside the copy: points at the copy
  EXPECT_EQ(copiedLabel->peer, outside);    // outside the copy: unchanged
}

// A small family: a base, two kinds of it, an interface that sits apart from the component part, and
// a class that is both.
struct Clickable {
  virtual ~Clickable() = default;
  int clicks = 0;
};
struct Widget : Component {};
struct Label : Widget {};
struct Knob : Widget, Clickable {};
struct Plain : Component {};
// The extra bytes put the Clickable part of a PaddedKnob further in than that of a Knob, so an
// offset remembered for one class would give a wrong pointer for the other.
struct Padded : Component {
  char room[40] = {};
};
struct PaddedKnob : Padded, Clickable {};

// Takes dynamic_cast as the measure, for the address of a kind the component has and for the null
// of one it lacks, through plain and const pointers alike.
template <class T>
void ExpectSameAsDynamicCast(Component* c, const char* what) {
  for (int ask = 0; ask < 2; ++ask) {  // the first ask fills the table, the second reads it
    EXPECT_EQ(c->As<T>(), dynamic_cast<T*>(c)) << what << ", ask " << ask;
    EXPECT_EQ(static_cast<const Component*>(c)->As<const T>(), dynamic_cast<const T*>(c)) << what;
  }
}

// The second Label and second PaddedKnob are other objects of classes already asked about, so an
// answer kept from the first object must hold for them as well.
TEST_F(EngineFixture, KindsOfComponentsAnswerAsDynamicCastDoes) {
  auto* object = GameObject::Create("kinds");
  std::vector<std::pair<Component*, const char*>> components{
      {object->AddComponent<Label>(), "label"},   {object->AddComponent<Knob>(), "knob"},
      {object->AddComponent<Plain>(), "plain"},   {object->AddComponent<PaddedKnob>(), "padded knob"},
      {object->AddComponent<Label>(), "label 2"}, {object->AddComponent<PaddedKnob>(), "padded knob 2"}};
  for (const auto& [c, what] : components) {
    ExpectSameAsDynamicCast<Component>(c, what);
    ExpectSameAsDynamicCast<Widget>(c, what);
    ExpectSameAsDynamicCast<Label>(c, what);
    ExpectSameAsDynamicCast<Knob>(c, what);
    ExpectSameAsDynamicCast<Clickable>(c, what);
    ExpectSameAsDynamicCast<Padded>(c, what);
  }
  // The interface is the object's own part: writing through it reaches the component.
  auto* knob = object->GetComponents<PaddedKnob>()[1];
  object->GetComponents<PaddedKnob>()[1]->As<Clickable>()->clicks = 3;
  EXPECT_EQ(knob->clicks, 3);
  // Lookup by kind counts derived classes: the Knob and two PaddedKnobs are Clickable, the two
  // Labels and the Knob are Widgets. The single lookup gives the first match in adding order,
  // which is entry 3.
  EXPECT_EQ(object->GetComponents<Clickable>().size(), 3u);
  EXPECT_EQ(object->GetComponents<Widget>().size(), 3u);
  EXPECT_EQ(object->GetComponent<Padded>(), components[3].first);
}

TEST_F(EngineFixture, SiblingIndexMovesChildren) {
  auto* parent = GameObject::Create("p");
  for (const char* n : {"a", "b", "c"}) GameObject::Create(n, parent);
  // The index is the place after the move: taking "a" out of a, b, c and putting it at 2 gives b,
  // c, a.
  parent->GetChild(0)->SetSiblingIndex(2);
  std::string order;
  for (size_t i = 0; i < parent->childCount(); ++i) order += parent->GetChild(i)->name;
  EXPECT_EQ(order, "bca");
  EXPECT_EQ(parent->FindChild("a")->GetSiblingIndex(), 2);
  // An index below zero is taken as the first place.
  parent->FindChild("a")->SetSiblingIndex(-5);
  EXPECT_EQ(parent->GetChild(0)->name, "a");
  parent->GetChild(0)->SetAsLastSibling();
  EXPECT_EQ(parent->GetChild(2)->name, "a");
}

TEST_F(EngineFixture, FindSeesOnlyActiveObjectsAndWalksPaths) {
  auto* canvas = GameObject::Create("Canvas");
  auto* panel = GameObject::Create("Panel", canvas);
  GameObject::Create("Button", panel);
  // A bare name is found at any depth, while a name with slashes is followed step by step from a
  // root object.
  EXPECT_EQ(GameObject::Find("Button"), panel->GetChild(0));
  EXPECT_EQ(GameObject::Find("Canvas/Panel/Button"), panel->GetChild(0));
  panel->SetActive(false);
  EXPECT_EQ(GameObject::Find("Button"), nullptr);
  EXPECT_EQ(canvas->FindChild("Panel/Button"), panel->GetChild(0));  // child lookup sees inactive ones
  EXPECT_EQ(canvas->FindChild("Panel/Nothing"), nullptr);
}

TEST_F(EngineFixture, FindDescendantMatchesWholeNamesAtAnyDepthAndTypes) {
  auto* canvas = GameObject::Create("Canvas");
  auto* panel = GameObject::Create("Panel", canvas);
  // Made before "Close", so a search that accepted a partial match would come upon this one first.
  auto* closeFile = GameObject::Create("CloseFile", panel);
  auto* close = GameObject::Create("Close", panel);
  auto* recorder = close->AddComponent<Recorder>();
  panel->SetActive(false);
  EXPECT_EQ(canvas->FindDescendant("Close"), close) << "a whole name, not the first name that contains it";
  EXPECT_EQ(canvas->FindDescendant("CloseFile"), closeFile) << "inactive objects are found";
  EXPECT_EQ(canvas->FindDescendant("Clos"), nullptr);
  EXPECT_EQ(canvas->FindDescendant<Recorder>("Close"), recorder);
  EXPECT_EQ(canvas->FindDescendant<Recorder>("CloseFile"), nullptr) << "the object has no such component";
  EXPECT_EQ(close->FindDescendant("Close"), nullptr) << "the object itself is not its descendant";
}

// A Ref can be tested after its target is gone, where the raw pointer would dangle.
TEST_F(EngineFixture, RefEmptiesWhenTargetIsDestroyed) {
  auto* go = GameObject::Create("a");
  Ref<GameObject> ref(go);
  Object::Destroy(go);
  EXPECT_TRUE(ref);  // still there until the frame ends
  Frames(1);
  EXPECT_FALSE(ref);
}

TEST_F(EngineFixture, DelayedDestroyWaitsScaledTime) {
  auto* go = GameObject::Create("a");
  Ref<GameObject> ref(go);
  Object::Destroy(go, 0.5f);
  // At 0.4 s the delay of 0.5 s is not over; the next run brings the total to 0.6 s.
  RunFor(0.4);
  EXPECT_TRUE(ref);
  RunFor(0.2);
  EXPECT_FALSE(ref);
}

TEST_F(EngineFixture, ReparentingChangesActivation) {
  auto* off = GameObject::Create("off");
  off->SetActive(false);
  auto* child = GameObject::Create("child");
  EXPECT_TRUE(child->activeInHierarchy());
  // The child's own switch is not touched by any of this; it goes off and on purely with the
  // parent it hangs under.
  child->SetParent(off);
  EXPECT_FALSE(child->activeInHierarchy());
  child->SetParent(nullptr);
  EXPECT_TRUE(child->activeInHierarchy());
  off->SetParent(child);
  // "off" is already below "child", so this would close a loop. The call changes nothing and logs
  // an error, and the child remains a root.
  child->SetParent(off);  // a cycle is refused
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "own descendant"));
}

TEST_F(EngineFixture, ExceptionInUpdateIsLoggedAndFrameGoesOn) {
  struct Throws : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  struct Counts : Component {
    int updates = 0;
    void Update() override { ++updates; }
  };
  // Added first, so its exception comes ahead of the counter's Update in each frame. Two errors in
  // two frames show that the thrower is not switched off after failing.
  GameObject::Create("t")->AddComponent<Throws>();
  auto* counts = GameObject::Create("c")->AddComponent<Counts>();
  Frames(2);
  EXPECT_EQ(counts->updates, 2);
  EXPECT_EQ(log->Count(LogLevel::Error), 2u);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "boom"));
}

// ---- scenes ----

class Scenes : public Lifecycle {
 protected:
  // The base call must stay, or the recorder pointer remains null and the scene objects leave no
  // notes. Builders given here run when their scene is loaded, not at registration.
  void SetUp() override {
    Lifecycle::SetUp();
    engine.RegisterScene(0, "Loading", [] { GameObject::Create("loading")->AddComponent<Recorder>("loading"); });
    engine.RegisterScene(1, "Menu", [] { GameObject::Create("menu")->AddComponent<Recorder>("menu"); });
  }
};

TEST_F(Scenes, LoadSceneReplacesObjectsButKeepsPersistentOnes) {
  std::vector<int> loaded;
  engine.sceneLoaded.Add([&](Scene s) { loaded.push_back(s.buildIndex); });
  SceneManager::LoadScene(0);
  Frames(1);
  // Created once scene 0 is in place, so without DontDestroyOnLoad it would go with that scene's
  // objects at the next load.
  auto* keeper = GameObject::Create("keeper");
  GameObject::DontDestroyOnLoad(keeper);
  Take();

  SceneManager::LoadScene(1);
  Frames(1);
  const Calls calls = Take();
  // Looks for single notes instead of comparing the whole list, so the order of unloading and
  // building is left open.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "loading:OnDestroy"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "menu:Awake"), calls.end());
  EXPECT_EQ(loaded, (std::vector<int>{0, 1}));
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
  EXPECT_NE(GameObject::Find("keeper"), nullptr);
  EXPECT_EQ(GameObject::Find("loading"), nullptr);
}

TEST_F(Scenes, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
  SceneManager::LoadScene(0);
  Frames(1);
  auto operation = SceneManager::LoadSceneAsync(1);
  ASSERT_TRUE(operation);
  // Has to be cleared before frames are stepped, or the load may finish by itself.
  operation->allowSceneActivation = false;
  bool completed = false;
  operation->completed.Add([&](AsyncOperation&) { completed = true; });
  // Ten frames are more than enough to load, yet the operation waits at 0.9 and the old scene's
  // object is still there.
  Frames(10);
  EXPECT_FLOAT_EQ(operation->progress, 0.9f);
  EXPECT_FALSE(operation->isDone);
  EXPECT_NE(GameObject::Find("loading"), nullptr);

  operation->allowSceneActivation = true;
  // One frame after permission the scene is in place, the callback has run and progress reads 1.
  Frames(1);
  EXPECT_TRUE(operation->isDone);
  EXPECT_TRUE(completed);
  EXPECT_FLOAT_EQ(operation->progress, 1.0f);
  EXPECT_NE(GameObject::Find("menu"), nullptr);
}

TEST_F(Scenes, UnknownSceneIsAnError) {
  SceneManager::LoadScene(7);
  // The asynchronous call reports an unknown scene by a null operation, so callers must check it;
  // both calls log an error.
  EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
  EXPECT_EQ(log->Count(LogLevel::Error), 2u);
}

// ---- time ----

TEST_F(EngineFixture, TimeScaleScalesDeltaButNotUnscaled) {
  Time::SetTimeScale(0.5f);
  engine.Step(0.1);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
  // With scale 0 the second step adds nothing to scaled time, which stays at 0.1 * 0.5 = 0.05.
  // Real time goes on to 0.2 and the frame is still counted.
  Time::SetTimeScale(0);
  engine.Step(0.1);
  EXPECT_DOUBLE_EQ(Time::time(), 0.05);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 0.2, 1e-9);
  EXPECT_EQ(Time::frameCount(), 2);
}

}  // namespace

/*
 * Runs the game loop: each Step takes a delta from the clock, then pumps outside work, starts and
 * updates components, resumes routines, carries out due destructions and activates scenes. Root
 * objects own their subtrees, while the registry and the two update lists hold plain component
 * pointers whose stored indices must stay in step with those lists. Callbacks may add or destroy
 * objects in mid-walk, so loops go by index, destroyed entries become null holes, and Compact
 * closes them at the end of the frame. Destroy and load requests are mostly queued and carried out
 * late in the frame.
 */
#include "platform/engine/Engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <thread>
#include <typeinfo>

namespace {
// Engines nest: each constructor saves the engine it displaces and its destructor puts that one
// back, so they must be destroyed in reverse order of creation.
Engine* gCurrent = nullptr;
}

Engine::Engine(std::unique_ptr<IGameClock> clock) : previous_(gCurrent), clock_(std::move(clock)) {
  gCurrent = this;
}

Engine::~Engine() {
  tearingDown_ = true;
  // Every object still alive gets its OnDisable and OnDestroy, scenes and kept objects alike.
  for (size_t i = 0; i < roots_.size(); ++i) TearDown(roots_[i].get());
  // Freed only after every root has been torn down, so an OnDestroy can still reach objects under
  // other roots.
  roots_.clear();
  for (const auto& state : routines_) {
    if (!state->finished) Finish(state, false);
  }
  routines_.clear();
  // Restored last, because the callbacks above may still ask for Engine::Current() and must get
  // this engine.
  gCurrent = previous_;
}

Engine& Engine::Current() {
  if (!gCurrent) {
    Log::Error("No engine is running");
    std::abort();
  }
  return *gCurrent;
}

Engine* Engine::TryCurrent() { return gCurrent; }

void Engine::LogFailure(Component* component, const char* what, const char* message) {
  Log::Error(fmt::format("{} in {}.{} on \"{}\": {}", "Exception", typeid(*component).name(), what, component->name(),
                         message));
}

// ---- frames ----

void Engine::Step() { Step(-1.0); }

// A negative length, as passed by Step(), stands for the clock's own frame length. Lifecycle
// callbacks run inside a frame, so a Step from one of them is logged and ignored.
void Engine::Step(double seconds) {
  if (inFrame_) {
    Log::Error("A frame was stepped from inside a frame");
    return;
  }
  // A scene load asked for before the first frame happens now.
  if (pendingLoad_ >= 0) ProcessSceneLoads();

  ++frameCount_;
  const double delta = clock_->NextFrame(seconds);
  unscaledDeltaTime_ = static_cast<float>(delta);
  // Only the scaled values follow timeScale_: at 0.5, a 0.02 s frame adds 0.01 to time_ and 0.02
  // to unscaledTime_. At 0, time_ stands still and delayed destructions do not come due.
  deltaTime_ = static_cast<float>(delta * timeScale_);
  time_ += delta * timeScale_;
  unscaledTime_ += delta;

  inFrame_ = true;
  FrameBody();
  inFrame_ = false;
}

void Engine::PaceVirtualFrame() {
  const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(clock_->FrameTime()));
  // Outside work in flight paces the frames: time does not race past a request's time limit while its
  // answer is still on the way.
  bool onWallClock = false;
  // Without settling, only the first busy pump is waited on, so several busy pumps still cost at
  // most one frame time together.
  bool waited = false;
  for (IFramePump* pump : pumps_) {
    onWallClock = onWallClock || pump->OnWallClock();
    if (settleOutsideWork_) {
      // Bounded so that work without a time limit of its own cannot hold the run for good.
      if (pump->HasPendingWork()) pump->Settle(std::chrono::seconds(60));
    } else if (!waited && pump->HasPendingWork()) {
      // The cast drops the fraction of a millisecond: a frame of 1/60 s waits for at most 16 ms.
      pump->WaitForWork(std::chrono::duration_cast<std::chrono::milliseconds>(frame));
      waited = true;
    }
  }
  // A wait for real seconds (a request's retry pause) spares real outside work: it lasts as long on the
  // wall clock, so the frames keep its pace while one is pending.
  if (onWallClock && std::any_of(routines_.begin(), routines_.end(), [](const auto& state) {
        return !state->finished && state->wait.kind == RoutineWait::Kind::RealSeconds;
      })) {
    const auto due = lastFrameOnWallClock_ + frame;
    if (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
  }
  // Stamped on every virtual frame, whether it slept or not, so the next due time counts from here
  // and a slow frame is not made up for by hurrying later ones.
  lastFrameOnWallClock_ = std::chrono::steady_clock::now();
}

// Pacing comes before the pumps so that answers arriving during the wait are delivered in this
// same frame. Destructions follow both routine passes, so an object scheduled for destruction in
// Update still exists through LateUpdate.
void Engine::FrameBody() {
  if (clock_->IsVirtual()) PaceVirtualFrame();
  for (size_t i = 0; i < pumps_.size(); ++i) pumps_[i]->Pump();

  RunStarts();
  RunUpdates(false);
  ResumeRoutines(false);
  RunUpdates(true);
  ResumeRoutines(true);
  ProcessDestroys();
  ProcessSceneLoads();
  if (quitPending_) {
    // Cleared before the calls, so a Quit made from OnApplicationQuit is kept for the next frame.
    quitPending_ = false;
    for (size_t i = 0; i < registry_.size(); ++i) {
      Component* c = registry_[i];
      if (c && c->awoken_) Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    }
    quitDone_ = true;
  }
  Compact();
}

void Engine::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

void Engine::RunFor(double seconds) {
  // The small slack absorbs rounding: ten additions of 0.1 give 0.9999999999999999, which without
  // it would cost RunFor(1.0) an eleventh frame.
  const double end = clock_->Now() + seconds - 1e-9;
  while (clock_->Now() < end) Step();
}

// The condition is tested before the deadline, so one already met costs no frame and one met by
// the last frame still counts. The limit follows the clock, not the scaled time.
bool Engine::RunUntil(const std::function<bool()>& done, double maxSeconds) {
  const double end = clock_->Now() + maxSeconds;
  while (!done()) {
    if (clock_->Now() >= end) return false;
    Step();
  }
  return true;
}

// Only components enabled since the last pass can be due; those switched off again meanwhile wait
// for their next OnEnable, which queues them anew. Registration order is kept.
void Engine::RunStarts() {
  while (!pendingStarts_.empty()) {
    // The queue is swapped out first because a Start may enable more components, which then land
    // in the emptied queue and are taken by the next turn of the loop.
    std::vector<Component*> due;
    due.swap(pendingStarts_);
    std::sort(due.begin(), due.end(), [](const Component* a, const Component* b) {
      return a->registryIndex_ < b->registryIndex_;
    });
    // A component switched on, off and on again is queued twice. Sorting by index has put its
    // copies side by side, as unique needs.
    due.erase(std::unique(due.begin(), due.end()), due.end());
    for (Component* c : due) {
      if (c->started_ || c->destroying_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
      // Set before the call, so a Start that throws is not tried again.
      c->started_ = true;
      Guarded(c, "Start", [&] { c->Start(); });
    }
    // Components enabled by these Starts start in this pass too, as a full walk would reach them.
  }
}

void Engine::QueueStart(Component* component) {
  if (!component->started_) pendingStarts_.push_back(component);
}

// A component is active and enabled exactly while its OnEnable has run and its OnDisable has not:
// activation, deactivation and SetEnabled keep that flag, so the walk needs no climb to the root.
void Engine::RunUpdates(bool late) {
  UpdateList& list = updating_[late ? 1 : 0];
  // Most of the list sleeps in closed windows: jump from one enabled bit to the next. The list may grow
  // during a call, so the next bit is looked for afresh each time.
  for (size_t i = list.NextEnabled(0); i < list.components.size(); i = list.NextEnabled(i + 1)) {
    Component* c = list.components[i];
    // The bit alone is not enough: a component enabled during this walk has its bit set but no
    // Start yet, so its first Update waits for the next frame.
    if (!c || !c->started_ || !c->onEnableCalled_ || c->destroying_) continue;
    if (late) {
      Guarded(c, "LateUpdate", [&] { c->LateUpdate(); });
    } else {
      Guarded(c, "Update", [&] { c->Update(); });
    }
    // The call may have destroyed the component: its slot is cleared then, so look before touching it.
    if (i < list.components.size() && list.components[i] == c && (late ? c->noLateUpdate_ : c->noUpdate_)) {
      // Leaves only this pass's list: a component without Update can go on receiving LateUpdate.
      // The hole keeps later indices valid during the walk.
      list.Remove(i);
    }
  }
}

// Moves entries and rewrites their stored indices, so it must not run while a walk over these
// lists is under way.
void Engine::Compact() {
  if (holes_ > 0) {
    std::erase(registry_, nullptr);
    for (size_t i = 0; i < registry_.size(); ++i) registry_[i]->registryIndex_ = i;
    holes_ = 0;
  }
  for (size_t pass = 0; pass < 2; ++pass) {
    UpdateList& list = updating_[pass];
    // With 100 entries, 24 holes are left alone (96 < 100) and 25 are closed.
    if (!list.WorthCompacting()) continue;
    list.Compact([pass](Component* c, size_t index) { c->updatingIndex_[pass] = index; });
  }
  std::erase_if(routines_, [](const auto& state) { return state->finished; });
}

void Engine::Register(Component* component) {
  ++hierarchyVersion_;
  component->registryIndex_ = registry_.size();
  registry_.push_back(component);
  // Every component enters both lists; RunUpdates later drops it from a pass it has no work in.
  for (size_t pass = 0; pass < 2; ++pass) {
    UpdateList& list = updating_[pass];
    component->updatingIndex_[pass] = list.components.size();
    list.Push(component, component->onEnableCalled_);
  }
}

void Engine::MarkEnabled(Component* component, bool enabled) {
  for (size_t pass = 0; pass < 2; ++pass) {
    UpdateList& list = updating_[pass];
    const size_t index = component->updatingIndex_[pass];
    // The stored index goes stale once a component has left the list, and the slot may since hold
    // another one, so the entry is compared before it is touched.
    if (index < list.components.size() && list.components[index] == component) list.Mark(index, enabled);
  }
}

void Engine::Unregister(Component* component) {
  component->destroying_ = true;
  ++hierarchyVersion_;
  const size_t index = component->registryIndex_;
  if (index < registry_.size() && registry_[index] == component) {
    // Nulled rather than erased, since a walk over the registry may be in progress and the other
    // components' indices must hold until Compact.
    registry_[index] = nullptr;
    ++holes_;
  }
  for (size_t pass = 0; pass < 2; ++pass) {
    UpdateList& list = updating_[pass];
    const size_t index = component->updatingIndex_[pass];
    if (index < list.components.size() && list.components[index] == component) list.Remove(index);
  }
  if (!component->started_) std::erase(pendingStarts_, component);
  // Works on a copy, so the loop is not upset if stopping a routine changes the component's own
  // list.
  const auto routines = component->routines_;
  for (const auto& state : routines) StopRoutine(state);
}

// ---- pumps and application events ----

void Engine::AddPump(IFramePump* pump) {
  // Null and repeated pumps are ignored. The engine does not own pumps, so each must be removed
  // before it is destroyed.
  if (pump && std::find(pumps_.begin(), pumps_.end(), pump) == pumps_.end()) pumps_.push_back(pump);
}

void Engine::RemovePump(IFramePump* pump) { std::erase(pumps_, pump); }

void Engine::SetApplicationPaused(bool paused) {
  paused_ = paused;
  for (size_t i = 0; i < registry_.size(); ++i) {
    Component* c = registry_[i];
    // Components on inactive objects are passed over here, whereas OnApplicationQuit reaches every
    // awakened component, active or not.
    if (c && c->awoken_ && c->gameObject_ && c->gameObject_->activeInHierarchy()) {
      Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
    }
  }
}

void Engine::Quit() {
  quitPending_ = true;
  if (!inFrame_) {
    // Marks the calls as part of a frame, so a callback can neither step the engine nor re-enter
    // this loop through Quit.
    inFrame_ = true;
    quitPending_ = false;
    for (size_t i = 0; i < registry_.size(); ++i) {
      Component* c = registry_[i];
      if (c && c->awoken_) Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    }
    quitDone_ = true;
    inFrame_ = false;
  }
}

// ---- objects ----

void Engine::AdoptRoot(std::unique_ptr<GameObject> object) { roots_.push_back(std::move(object)); }

// Hands ownership to the caller, or returns null when the object is not a root.
std::unique_ptr<GameObject> Engine::ReleaseRoot(GameObject* object) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [object](const auto& r) { return r.get() == object; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<GameObject> owned = std::move(*it);
  roots_.erase(it);
  return owned;
}

// Finds active objects only. With a slash, the first part must name a root: "UI/Panel/Title" looks
// for "Panel/Title" under each active root called "UI" until one has it.
GameObject* Engine::FindObject(std::string_view nameOrPath) const {
  const size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view rootName = nameOrPath.substr(0, slash);
    for (const auto& root : roots_) {
      if (root->name == rootName && root->activeInHierarchy()) {
        GameObject* found = root->FindChild(nameOrPath.substr(slash + 1));
        if (found && found->activeInHierarchy()) return found;
      }
    }
    return nullptr;
  }
  // Depth first, parents before children. Starting at the roots and skipping inactive subtrees
  // makes activeSelf enough to prove an object active in the hierarchy.
  std::function<GameObject*(GameObject*)> search = [&](GameObject* at) -> GameObject* {
    if (!at->activeSelf()) return nullptr;
    if (at->name == nameOrPath) return at;
    for (size_t i = 0; i < at->childCount(); ++i) {
      if (GameObject* found = search(at->GetChild(i))) return found;
    }
    return nullptr;
  };
  for (const auto& root : roots_) {
    if (GameObject* found = search(root.get())) return found;
  }
  return nullptr;
}

void Engine::ScheduleDestroy(Object* object, float delay) {
  if (auto* go = dynamic_cast<GameObject*>(object); go && delay <= 0) go->destroyPending_ = true;
  // Keeps the handle instead of the pointer, so an object freed sooner is simply skipped. The due
  // time is in scaled time: a delay of 2.5 asked for at 10 falls due at 12.5.
  destroys_.push_back({object->Handle(), time_ + std::max(0.0f, delay)});
}

void Engine::DestroyImmediate(Object* object) {
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    DestroyObjectNow(go);
  } else if (auto* component = dynamic_cast<Component*>(object)) {
    DestroyComponentNow(component);
  }
}

void Engine::ProcessDestroys() {
  // OnDestroy may destroy more; keep going until nothing due is left.
  while (true) {
    // Due entries are moved out before anything is destroyed, because an OnDestroy may append to
    // destroys_ and invalidate the iterators.
    std::vector<PendingDestroy> due;
    for (auto it = destroys_.begin(); it != destroys_.end();) {
      if (it->due <= time_) {
        due.push_back(std::move(*it));
        it = destroys_.erase(it);
      } else {
        ++it;
      }
    }
    if (due.empty()) return;
    for (const auto& entry : due) {
      Object* object = entry.handle->object;
      if (!object) continue;
      DestroyImmediate(object);
    }
  }
}

// Runs the last callbacks, an object's own components before its children, but frees nothing; the
// caller does that afterwards.
void Engine::TearDown(GameObject* object) {
  object->destroyPending_ = true;
  for (size_t i = 0; i < object->components_.size(); ++i) {
    Component* c = object->components_[i].get();
    if (c->destroying_) continue;
    c->StopAllCoroutines();
    if (c->onEnableCalled_) {
      // Cleared before the call, so destroying the component from within its own OnDisable does
      // not call OnDisable a second time.
      c->onEnableCalled_ = false;
      Guarded(c, "OnDisable", [&] { c->OnDisable(); });
    }
    if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
    Unregister(c);
  }
  for (size_t i = 0; i < object->children_.size(); ++i) TearDown(object->children_[i].get());
}

void Engine::DestroyObjectNow(GameObject* object) {
  // An OnDestroy may destroy its own object again; the flag stops that inner call from freeing it
  // while TearDown is still running.
  if (object->freeing_) return;
  object->freeing_ = true;
  TearDown(object);
  std::unique_ptr<GameObject> owned = object->parent_ ? object->DetachFromParent() : ReleaseRoot(object);
  owned.reset();
}

void Engine::DestroyComponentNow(Component* component) {
  if (component->destroying_) return;
  GameObject* owner = component->gameObject_;
  component->StopAllCoroutines();
  if (component->onEnableCalled_) {
    component->onEnableCalled_ = false;
    Guarded(component, "OnDisable", [&] { component->OnDisable(); });
  }
  if (component->awoken_) Guarded(component, "OnDestroy", [&] { component->OnDestroy(); });
  Unregister(component);
  if (owner) {
    auto& list = owner->components_;
    auto it = std::find_if(list.begin(), list.end(), [component](const auto& c) { return c.get() == component; });
    // Erasing the owner's entry frees the component, so nothing may touch it after this.
    if (it != list.end()) list.erase(it);
  }
}

// ---- scenes ----

void Engine::RegisterScene(int index, std::string name, std::function<void()> builder) {
  scenes_[index] = SceneEntry{std::move(name), std::move(builder)};
}

void Engine::LoadScene(int index) {
  if (!scenes_.contains(index)) {
    Log::Error(fmt::format("Scene with build index {} couldn't be loaded because it has not been registered", index));
    return;
  }
  // Only noted here; a later call before the load happens replaces this one.
  pendingLoad_ = index;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int index) {
  if (!scenes_.contains(index)) {
    Log::Error(fmt::format("Scene with build index {} couldn't be loaded because it has not been registered", index));
    return nullptr;
  }
  auto operation = std::make_shared<AsyncOperation>();
  operation->sceneIndex = index;
  asyncLoads_.push_back(operation);
  return operation;
}

void Engine::ProcessSceneLoads() {
  if (pendingLoad_ >= 0) {
    // Reset before activation, so a LoadScene made by the builder is kept for a later pass.
    const int index = std::exchange(pendingLoad_, -1);
    ActivateScene(index);
  }
  if (asyncLoads_.empty()) return;
  // Only the oldest load advances, so one held back by allowSceneActivation also holds back those
  // behind it.
  auto operation = asyncLoads_.front();
  if (operation->progress < 0.9f) {
    ++asyncFrames_;
    // Progress goes through about 0.3, 0.6 and 0.9 on successive passes; the min stops it from
    // passing 0.9. Activation is left to a later pass.
    operation->progress = std::min(0.9f, 0.9f * static_cast<float>(asyncFrames_) / kAsyncLoadFrames);
  } else if (operation->allowSceneActivation) {
    // Dequeued and the counter reset first, so the next load starts from zero; the local shared
    // pointer keeps this operation alive until its listeners have heard.
    asyncLoads_.erase(asyncLoads_.begin());
    asyncFrames_ = 0;
    ActivateScene(operation->sceneIndex);
    operation->progress = 1.0f;
    operation->isDone = true;
    operation->completed.Raise(*operation);
  }
}

void Engine::ActivateScene(int index) {
  // Unloading: every root not kept across loads goes, with its lifecycle calls.
  for (size_t i = 0; i < roots_.size(); ++i) {
    if (roots_[i]->sceneIndex_ != kKeptAcrossLoads) TearDown(roots_[i].get());
  }
  std::erase_if(roots_, [](const auto& root) { return root->sceneIndex_ != kKeptAcrossLoads; });
  const SceneEntry& entry = scenes_.at(index);
  // Set before the builder runs, so code there that asks for the active scene already gets the new
  // one. An empty builder is allowed and adds no objects.
  activeScene_ = Scene{index, entry.name};
  if (entry.builder) entry.builder();
  sceneLoaded.Raise(activeScene_);
}

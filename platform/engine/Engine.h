// The frame loop. It owns the root objects of every loaded scene, the clock and frame time, the
// routines, the pending destructions and scene loads, and the pumps of outside work (HTTP).
// One frame: pumps, Start, Update, routines, LateUpdate, end-of-frame routines, destructions,
// scene activation. There is one current engine; tests make their own.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/FramePump.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Notification.h"
#include "platform/engine/Routine.h"
#include "platform/log/Log.h"

struct Scene {
  int buildIndex = -1;
  std::string name;
  bool IsValid() const { return buildIndex >= 0; }
};

// A background scene load: `progress` climbs to 0.9 and stays there while `allowSceneActivation`
// is false; the scene is activated at the end of a frame once it is allowed.
class AsyncOperation {
 public:
  float progress = 0.0f;
  bool isDone = false;
  bool allowSceneActivation = true;
  Notification<AsyncOperation&> completed;
  int sceneIndex = -1;
};

class Engine {
 public:
  static constexpr int kKeptAcrossLoads = -2;
  static constexpr int kAsyncLoadFrames = 3;  // frames a background load takes to reach 0.9

  explicit Engine(std::unique_ptr<IGameClock> clock = std::make_unique<VirtualClock>());
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* TryCurrent();

  // Frames.
  void Step();                    // one frame of the clock's own length
  void Step(double seconds);      // one frame of the given length (virtual clock)
  void RunFrames(int frames);
  void RunFor(double seconds);    // frames of the clock's length until that much virtual time passed
  // Steps frames until `done` returns true or `maxSeconds` of frame time have passed.
  bool RunUntil(const std::function<bool()>& done, double maxSeconds);
  bool InFrame() const { return inFrame_; }

  // Time.
  IGameClock& clock() { return *clock_; }
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  double realtimeSinceStartup() const { return clock_->Now(); }
  long long frameCount() const { return frameCount_; }

  // Outside work advanced each frame.
  void AddPump(IFramePump* pump);
  void RemovePump(IFramePump* pump);
  // On a virtual clock: every frame first waits for the outside work in flight to finish, so that each
  // answer lands on the frame after its request whatever the machine's load, and a seeded run replays
  // alike. Off, the frames go on while an answer is on the way, at most one frame time of real time each.
  void SetSettleOutsideWork(bool settle) { settleOutsideWork_ = settle; }

  // Application events.
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return paused_; }
  // Calls OnApplicationQuit on every awakened component at the end of the frame (at once when
  // outside a frame) and raises `quitRequested`.
  void Quit();
  bool quitRequested() const { return quitDone_; }

  // Scenes.
  void RegisterScene(int index, std::string name, std::function<void()> builder);
  void LoadScene(int index);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);
  Scene activeScene() const { return activeScene_; }
  Notification<Scene> sceneLoaded;

  // Objects.
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  // Moves on whenever a component is added, removed, switched on or off, or an object changes parent:
  // an answer read from the components on and above an object holds while it stays the same.
  std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  GameObject* FindObject(std::string_view nameOrPath) const;
  void ScheduleDestroy(Object* object, float delay);
  void DestroyImmediate(Object* object);

 private:
  friend class GameObject;
  friend class Component;
  friend void routine_detail::SetWait(RoutineState*, RoutineWait);
  friend void routine_detail::WaitOn(RoutineState*, const std::shared_ptr<RoutineState>&);
  friend class Routine;

  struct PendingDestroy {
    std::shared_ptr<ObjectHandle> handle;
    double due;
  };
  struct SceneEntry {
    std::string name;
    std::function<void()> builder;
  };

  void FrameBody();
  void RunStarts();
  void QueueStart(Component* component);
  void RunUpdates(bool late);
  void ResumeRoutines(bool endOfFrame);
  void ProcessDestroys();
  void ProcessSceneLoads();
  void ActivateScene(int index);
  void Compact();

  // Registry of components in creation order; a destroyed component leaves a hole until Compact.
  void Register(Component* component);
  void Unregister(Component* component);

  void AdoptRoot(std::unique_ptr<GameObject> object);
  std::unique_ptr<GameObject> ReleaseRoot(GameObject* object);
  void DestroyObjectNow(GameObject* object);
  void DestroyComponentNow(Component* component);
  // OnDisable and OnDestroy for a subtree about to be freed.
  void TearDown(GameObject* object);

  // Routines.
  Coroutine StartRoutine(Component* owner, Routine routine);
  void Resume(const std::shared_ptr<RoutineState>& state);
  void Finish(const std::shared_ptr<RoutineState>& state, bool resumeParent);
  void StopRoutine(const std::shared_ptr<RoutineState>& state);
  bool WaitSatisfied(const RoutineWait& wait, bool endOfFrame) const;
  // On a virtual clock: holds the frame back while outside work is in flight, and to the wall clock's
  // pace while a routine waits for real seconds with real outside work behind it.
  void PaceVirtualFrame();
  // Keeps the update lists' bytes with the component's OnEnable and OnDisable.
  void MarkEnabled(Component* component, bool enabled);

  // Lifecycle calls guarded so that one failing component does not stop the frame.
  template <class F>
  void Guarded(Component* component, const char* what, F&& call);
  static void LogFailure(Component* component, const char* what, const char* message);

  Engine* previous_ = nullptr;
  std::unique_ptr<IGameClock> clock_;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float timeScale_ = 1;
  double time_ = 0;
  double unscaledTime_ = 0;
  long long frameCount_ = 0;
  std::uint64_t hierarchyVersion_ = 1;
  bool inFrame_ = false;
  bool paused_ = false;
  bool quitPending_ = false;
  bool quitDone_ = false;

  std::vector<IFramePump*> pumps_;
  std::chrono::steady_clock::time_point lastFrameOnWallClock_;
  bool settleOutsideWork_ = false;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> registry_;
  size_t holes_ = 0;
  // The components that may still have work in one pass of the frame (Update, LateUpdate), in
  // registration order: one found to have none for the pass leaves its list.
  struct UpdateList {
    std::vector<Component*> components;
    // A bit beside each entry, set while its component is enabled (between OnEnable and OnDisable), so
    // the frame's walk skips 64 of the many that sit in closed windows at a time.
    std::vector<std::uint64_t> enabled;
    size_t holes = 0;

    void Push(Component* component, bool on) {
      if (components.size() % 64 == 0) enabled.push_back(0);
      components.push_back(component);
      Mark(components.size() - 1, on);
    }
    void Mark(size_t index, bool on) {
      const std::uint64_t bit = std::uint64_t{1} << (index % 64);
      enabled[index / 64] = on ? enabled[index / 64] | bit : enabled[index / 64] & ~bit;
    }
    bool IsMarked(size_t index) const { return (enabled[index / 64] >> (index % 64)) & 1; }
    // Leaves a hole, which the walk passes over by its bit until the list closes its holes.
    void Remove(size_t index) {
      components[index] = nullptr;
      Mark(index, false);
      ++holes;
    }
    // Closing the holes walks the whole list: it waits until they are a quarter of it.
    bool WorthCompacting() const { return holes > 0 && holes * 4 >= components.size(); }
    // Closes the holes in place, keeping the order and the bits; `moved` hears each entry's new index.
    template <class Moved>
    void Compact(Moved moved) {
      size_t kept = 0;
      for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i];
        if (!c) continue;
        const bool on = IsMarked(i);
        components[kept] = c;
        Mark(kept, on);
        moved(c, kept++);
      }
      components.resize(kept);
      enabled.resize((kept + 63) / 64);
      if (kept % 64 != 0) enabled.back() &= ~(~std::uint64_t{0} << (kept % 64));
      holes = 0;
    }
    // The first enabled entry at or after `from`, or the size.
    size_t NextEnabled(size_t from) const {
      const size_t size = components.size();
      if (from >= size) return size;
      size_t word = from / 64;
      std::uint64_t bits = enabled[word] & (~std::uint64_t{0} << (from % 64));
      while (bits == 0) {
        if (++word == enabled.size()) return size;
        bits = enabled[word];
      }
      return std::min(size, word * 64 + static_cast<size_t>(std::countr_zero(bits)));
    }
  };
  UpdateList updating_[2];
  std::vector<Component*> pendingStarts_;  // enabled since the last start pass and not started yet
  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::vector<PendingDestroy> destroys_;

  std::map<int, SceneEntry> scenes_;
  Scene activeScene_;
  int pendingLoad_ = -1;
  std::vector<std::shared_ptr<AsyncOperation>> asyncLoads_;
  int asyncFrames_ = 0;
  bool tearingDown_ = false;
};

template <class F>
void Engine::Guarded(Component* component, const char* what, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    LogFailure(component, what, e.what());
  } catch (...) {
    LogFailure(component, what, "unknown exception");
  }
}

// Frame time of the current engine, under the engine's familiar names.
struct Time {
  static float deltaTime() { return Engine::Current().deltaTime(); }
  static float unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
  static float timeScale() { return Engine::Current().timeScale(); }
  static void SetTimeScale(float scale) { Engine::Current().SetTimeScale(scale); }
  static double time() { return Engine::Current().time(); }
  static double unscaledTime() { return Engine::Current().unscaledTime(); }
  static double realtimeSinceStartup() { return Engine::Current().realtimeSinceStartup(); }
  static long long frameCount() { return Engine::Current().frameCount(); }
};

struct SceneManager {
  static void RegisterScene(int index, std::string name, std::function<void()> builder) {
    Engine::Current().RegisterScene(index, std::move(name), std::move(builder));
  }
  static void LoadScene(int index) { Engine::Current().LoadScene(index); }
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int index) { return Engine::Current().LoadSceneAsync(index); }
  static Scene GetActiveScene() { return Engine::Current().activeScene(); }
  static Notification<Scene>& sceneLoaded() { return Engine::Current().sceneLoaded; }
};

struct Application {
  static void Quit() { Engine::Current().Quit(); }
};

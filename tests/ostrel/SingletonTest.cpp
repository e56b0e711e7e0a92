/*
 * Checks a base class that keeps one registered instance of a component type, found through Ins().
 * The first instance runs Init and its object is kept across scene loads; a later one logs an
 * error and removes its own component, leaving its object in place. Once the registered instance
 * is destroyed, the next one created takes over.
 */
#include "ostrel/Singleton.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "tests/support/EngineFixture.h"

namespace {

class Manager : public Ostrel::Singleton<Manager> {
 public:
  int inits = 0;
  int starts = 0;
  int updates = 0;
  void Init() override { ++inits; }

 protected:
  void Start() override { ++starts; }
  void Update() override { ++updates; }
};

// Stands for any other component on the duplicate's object, which has to survive.
class Sibling : public Component {};

constexpr const char* kDuplicate = "Instance of instance already exists. Destroying";

TEST_F(EngineFixture, FirstInstanceRegistersAndALaterCopyLosesOnlyItsComponent) {
  auto* first = GameObject::Create("first")->AddComponent<Manager>();
  EXPECT_EQ(Manager::Ins(), first);
  EXPECT_EQ(first->inits, 1);
  EXPECT_TRUE(first->gameObject()->keptAcrossLoads());

  GameObject* other = GameObject::Create("second");
  other->AddComponent<Sibling>();
  // Held through a Ref so that its removal can be seen. The copy can still be read right after the
  // add, and is gone once frames have run.
  Ref<Manager> copy = other->AddComponent<Manager>();
  EXPECT_EQ(log->Texts(LogLevel::Error), (std::vector<std::string>{kDuplicate}));
  EXPECT_EQ(copy->inits, 0);
  EXPECT_FALSE(other->keptAcrossLoads());

  Frames(2);
  EXPECT_FALSE(copy);
  ASSERT_EQ(GameObject::Find("second"), other);
  EXPECT_NE(other->GetComponent<Sibling>(), nullptr);
  EXPECT_EQ(other->GetComponent<Manager>(), nullptr);
  EXPECT_EQ(Manager::Ins(), first);
  EXPECT_EQ(first->starts, 1);
  EXPECT_EQ(first->updates, 2);
}

TEST_F(EngineFixture, CopyFromASceneReloadRemovesItselfWithoutRunning) {
  // Each load of this scene builds another Manager, while the one from the first load is still
  // alive.
  engine.RegisterScene(0, "Loading", [] { GameObject::Create("Dialogs")->AddComponent<Manager>(); });
  SceneManager::LoadScene(0);
  Frames(1);
  Manager* registered = Manager::Ins();
  ASSERT_NE(registered, nullptr);

  SceneManager::LoadScene(0);
  Frames(1);
  EXPECT_TRUE(log->Contains(LogLevel::Error, kDuplicate));
  Frames(2);
  EXPECT_EQ(Manager::Ins(), registered);
  // The count covers the components on all root objects, since the reloaded object may remain
  // without its Manager.
  size_t managers = 0;
  for (const auto& root : engine.roots()) managers += root->GetComponents<Manager>().size();
  EXPECT_EQ(managers, 1u);
  EXPECT_EQ(registered->inits, 1);
  EXPECT_EQ(registered->starts, 1);
}

TEST_F(EngineFixture, DestroyedInstanceLeavesRoomForANewOne) {
  auto* first = GameObject::Create("first")->AddComponent<Manager>();
  Object::Destroy(first->gameObject());
  // The instance is unregistered once the destruction has been carried out, for which a frame is
  // run.
  Frames(1);
  EXPECT_EQ(Manager::Ins(), nullptr);
  auto* second = GameObject::Create("second")->AddComponent<Manager>();
  EXPECT_EQ(Manager::Ins(), second);
  EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

}  // namespace

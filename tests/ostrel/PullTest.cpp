/*
 * Checks a pool that copies a template object and hands out the copies in a ring. Next() is static
 * and moves a static index, so the ring and the position are shared by all pools of the same item
 * type. The tests identify a copy by its place among the pool's children.
 */
#include "ostrel/Pull.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/EngineFixture.h"

namespace {

class Bullet : public Component {
 public:
  COMPONENT_CLONE(Bullet)
};

class Pool : public EngineFixture {
 protected:
  GameObject* pool = nullptr;
  // The index is static and would otherwise carry over from one test to the next.
  void SetUp() override { Ostrel::Pull<Bullet>::index = 0; }

  GameObject* MakePool(int size) {
    auto* templateObject = GameObject::Create("Bullet");
    templateObject->AddComponent<Bullet>();
    pool = GameObject::Create("Pool");
    auto* pull = pool->AddComponent<Ostrel::Pull<Bullet>>();
    pull->size = size;
    pull->Ref = templateObject;
    // Size and template are set before this frame, after which the tests expect the copies to
    // exist.
    Frames(1);
    return pool;
  }
  // 1-based place of an item among the pool's copies, in creation order.
  int Place(Bullet* item) const {
    for (size_t i = 0; i < pool->childCount(); ++i) {
      if (pool->GetChild(i)->GetComponent<Bullet>() == item) return static_cast<int>(i) + 1;
    }
    // Tells the caller that the item is not one of this pool's copies.
    return 0;
  }
  std::vector<int> Take(int n) const {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(Place(Ostrel::Pull<Bullet>::Next()));
    return out;
  }
};

// The index moves before it is used. From 0 in a pool of three it goes 1, 2, 0, which are places
// 2, 3 and 1.
TEST_F(Pool, RingStartsAtTheSecondItemAndWraps) {
  const std::vector<std::pair<int, std::vector<int>>> cases{
      {3, {2, 3, 1, 2, 3, 1, 2}},
      {1, {1, 1, 1}},
  };
  for (const auto& [size, expected] : cases) {
    Ostrel::Pull<Bullet>::index = 0;
    MakePool(size);
    ASSERT_EQ(pool->childCount(), static_cast<size_t>(size));
    for (size_t i = 0; i < pool->childCount(); ++i) EXPECT_FALSE(pool->GetChild(i)->activeSelf());
    EXPECT_EQ(Take(static_cast<int>(expected.size())), expected) << "size " << size;
  }
}

TEST_F(Pool, SecondPoolOfTheSameTypeReplacesTheRingAndKeepsTheIndex) {
  MakePool(3);
  Take(1);  // index 1
  MakePool(4);
  // The index stands at 1 after the single take, so the new ring of four continues with 2, 3, 0,
  // 1, which are places 3, 4, 1 and 2.
  EXPECT_EQ(Take(4), (std::vector<int>{3, 4, 1, 2}));
}

TEST_F(Pool, EmptyPoolIsAConfigurationErrorNotACrash) {
  MakePool(0);
  EXPECT_EQ(Ostrel::Pull<Bullet>::Next(), nullptr);
  EXPECT_EQ(log->Count(LogLevel::Error), 2u);
}

// The static ring outlives the pool object, so Next() can meet entries whose objects are
// destroyed.
TEST_F(Pool, AskingAfterThePoolsObjectsWentIsAnErrorNotASilentNull) {
  MakePool(2);
  engine.DestroyImmediate(pool);
  EXPECT_EQ(Ostrel::Pull<Bullet>::Next(), nullptr);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "Pool object is gone"));
}

}  // namespace

/*
 * Checks the camera helpers that work through the main camera: the size of its view, conversions
 * between screen and world, rays, and the cached lookup behind them. Each test creates its own
 * cameras on a portrait screen of fixed size, so the expected points can be worked out by hand.
 */
#include "ostrel/Utils.h"

#include <gtest/gtest.h>

#include "platform/ui/Screen.h"
#include "tests/support/EngineFixture.h"

namespace {

using Ostrel::Utils;

class CameraUtils : public EngineFixture {
 protected:
  // The size is global to Screen, which is why TearDown resets it for the tests that follow.
  void SetUp() override { Screen::SetSize(1080, 1920); }
  void TearDown() override { Screen::Reset(); }

  Camera* AddCamera(const char* name, Vector3 position = {0, 0, -10}) {
    auto* camera = GameObject::Create(name)->AddComponent<Camera>();
    camera->position = position;
    return camera;
  }
};

void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST_F(CameraUtils, OrthographicViewSizeAndScreenConversions) {
  Camera* camera = AddCamera("Main Camera", {2, 3, -10});
  camera->orthographicSize = 5;
  const Vector2 size = Utils::GetCameraSizeInWorldSpace();
  // The orthographic size is half the height of the view: 5 gives a height of 10, and the aspect
  // of 1080 by 1920 gives a width of 5.625.
  EXPECT_NEAR(size.x, 10.0f * 1080 / 1920, 1e-4f);
  EXPECT_NEAR(size.y, 10.0f, 1e-4f);

  // Screen centre and corner, any depth: world z is always 0.
  ExpectNear(Utils::ScreenToWorldPoint({540, 960, 10}), {2, 3, 0});
  ExpectNear(Utils::ScreenToWorldPoint({1080, 1920, 4}), {2 + size.x / 2, 3 + size.y / 2, 0});
  // World y 8 is the camera's 3 plus the half height 5, so it lands on the top edge, 1920. The
  // depth of 10 is the way from the camera at z -10 to z 0.
  ExpectNear(Utils::WorldToScreenPoint({2, 8, 0}), {540, 1920, 10});

  const Ray ray = Utils::ScreenPointToRay({0, 0, 0});
  ExpectNear(ray.direction, {0, 0, 1});
  // Pixel 0, 0 is the lower left corner, so y is 3 - 5 = -2. The ray starts on the near plane, not
  // at the camera.
  ExpectNear(ray.origin, {2 - size.x / 2, -2, -10 + camera->nearClipPlane});
}

TEST_F(CameraUtils, PerspectiveCameraHasNoWorldSizeAndRaysFanOut) {
  Camera* camera = AddCamera("Main Camera", {0, 0, 0});
  camera->orthographic = false;
  camera->fieldOfView = 90;
  EXPECT_EQ(Utils::GetCameraSizeInWorldSpace(), Vector2(0, 0));
  const Vector3 world{1, 2, 5};
  ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(world)), world);
  ExpectNear(Utils::ScreenPointToRay({540, 960, 0}).direction, {0, 0, 1});
  const Ray corner = Utils::ScreenPointToRay({1080, 1920, 0});
  ExpectNear(corner.GetPoint(1) - corner.origin, corner.direction);
  EXPECT_GT(corner.direction.x, 0);
  // The screen is taller than it is wide, so the corner ray leans further up than sideways.
  EXPECT_GT(corner.direction.y, corner.direction.x);
}

TEST_F(CameraUtils, CamIsLookedUpAgainOnceTheCachedOneIsGone) {
  Camera* overlay = AddCamera("Overlay");
  // Created first but not marked as a main camera, so the lookup has to pass over it.
  overlay->isMainCamera = false;
  Camera* first = AddCamera("Main Camera");
  EXPECT_EQ(Utils::Cam(), first);
  Camera* second = AddCamera("Second Camera");
  EXPECT_EQ(Utils::Cam(), first);  // cached while it lives
  Object::Destroy(first->gameObject());
  // A frame runs before the lookup so that the destroy can take effect.
  Frames(1);
  EXPECT_EQ(Utils::Cam(), second);
}

TEST_F(CameraUtils, NoCameraIsLoggedAndGivesZeroes) {
  EXPECT_EQ(Utils::Cam(), nullptr);
  EXPECT_EQ(Utils::ScreenToWorldPoint({10, 10, 0}), Vector3());
  EXPECT_EQ(Utils::GetCameraSizeInWorldSpace(), Vector2());
  EXPECT_TRUE(log->Contains(LogLevel::Error, "No main camera"));
}

}  // namespace

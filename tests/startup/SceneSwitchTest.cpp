/*
 * Changes scenes through the switch and checks what is open, shown and logged at chosen moments.
 * The fixture registers scenes 1 and 2 and builds the switch with its curtain and indicator. A
 * test then asks for a scene, lets time or frames pass, and reads the active build index. Scene 1
 * opens once the curtain has closed, while scene 2 also waits for the pictures that
 * BGSwitch::CacheAll provides.
 */
#include "tests/startup/StartupFixture.h"

#include "platform/ui/Image.h"
#include "startup/SceneLoader.h"
#include "startup/SceneSwitch.h"

namespace {

class SceneSwitchTest : public StartupFixture {
 protected:
  SceneSwitch* sceneSwitch = nullptr;
  Image* curtain = nullptr;
  GameObject* indicator = nullptr;

  SceneSwitchTest() {
    RegisterScenes();
    GameObject* holder = GameObject::Create("SceneSwitch");
    // Inactive until its fields are set, so activation finds the curtain, the indicator and the
    // fade time in place.
    holder->SetActive(false);
    sceneSwitch = holder->AddComponent<SceneSwitch>();
    curtain = GameObject::Create("Curtain", holder)->AddComponent<Image>();
    curtain->SetAlpha(0);
    indicator = GameObject::Create("LoadingIndicator", holder);
    indicator->SetActive(false);
    sceneSwitch->curtain = curtain;
    sceneSwitch->loadingIndicator = indicator;
    sceneSwitch->fadeTime = 0.5f;
    holder->SetActive(true);
  }
};

TEST_F(SceneSwitchTest, MenuOpensBehindTheCurtainWithoutWaitingForPictures) {
  ASSERT_FALSE(SceneSwitch::CheckRequirements());
  SceneSwitch::SwitchToScene(1);
  // At 0.4 s the 0.5 s fade is still closing; by 0.6 s the scene is open, and opening takes 0.25
  // s, so by 0.9 s the curtain is clear.
  RunFor(0.4);
  EXPECT_NE(ActiveScene(), 1) << "the curtain closes first";
  EXPECT_GT(curtain->color.a, 0.5f);
  RunFor(0.2);
  EXPECT_EQ(ActiveScene(), 1);
  EXPECT_FALSE(indicator->activeSelf());
  RunFor(0.3);
  EXPECT_FLOAT_EQ(curtain->color.a, 0.0f) << "and opens over half the fade time";
}

TEST_F(SceneSwitchTest, GameSceneWaitsForThePicturesWithTheIndicator) {
  SceneSwitch::SwitchToScene(2);
  RunFor(3.0);
  EXPECT_NE(ActiveScene(), 2);
  EXPECT_TRUE(indicator->activeSelf());
  EXPECT_FALSE(log->Contains(LogLevel::Debug, "Backgrounds status is False\n Items status is True"));
  RunFor(8.0);
  EXPECT_TRUE(log->Contains(LogLevel::Debug, "Backgrounds status is False\n Items status is True"))
      << "after ten seconds of waiting the flags are logged";

  BGSwitch::CacheAll();
  Frames(3);
  EXPECT_EQ(ActiveScene(), 2);
  EXPECT_FALSE(indicator->activeSelf());
}

TEST_F(SceneSwitchTest, LoaderWaitsItsDelay) {
  BGSwitch::CacheAll();
  auto* loader = root->AddComponent<SceneLoader>();
  EXPECT_FLOAT_EQ(loader->delay, 2.4f);
  loader->LoadScene(2);
  // 2.3 s falls short of the 2.4 s delay, and 0.2 s more passes it.
  RunFor(2.3);
  EXPECT_NE(ActiveScene(), 2);
  RunFor(0.2);
  EXPECT_EQ(ActiveScene(), 2);
}

TEST_F(SceneSwitchTest, SwitchSurvivesTheSceneItOpens) {
  SceneSwitch::SwitchToScene(1);
  RunFor(1.0);
  ASSERT_EQ(ActiveScene(), 1);
  EXPECT_EQ(SceneSwitch::Ins(), sceneSwitch);
  SceneSwitch::SwitchToScene(1);
  RunFor(1.0);
  EXPECT_EQ(SceneSwitch::Ins(), sceneSwitch);
  EXPECT_NE(engine.FindObject("MenuCanvas"), nullptr);
}

}  // namespace

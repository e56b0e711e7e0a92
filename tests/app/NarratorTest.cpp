// The narrator over the demo tree and a silent voice: a screen is said once it stands still, in the
// game's language, with what can be pressed; a change says only what is new; nothing is said while
// the voice is off; star bars are said as figures.
#include <gtest/gtest.h>

#include "app/Narrator.h"
#include "app/UiDemo.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/MemoryResources.h"
#include "platform/services/Services.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "platform/voice/ISpeech.h"
#include "tests/support/EngineFixture.h"

namespace {

class NarratorTest : public EngineFixture {
 protected:
  NarratorTest() {
    services.app().language = SystemLanguage::Russian;
    services.resources().AddText("Localizations/ru", R"({"read_stars": "{0} из {1}"})");
    BuildUiDemo(demo);
    Frames(1);
  }
  ~NarratorTest() override { EventSystem::Reset(); }

  ScopedServices services;
  UiDemo demo;
  SilentSpeech speech;
  Narrator narrator{speech};
};

TEST_F(NarratorTest, AScreenIsSaidOnceItStandsStillAndThenOnlyWhatIsNew) {
  Narrator::TurnOn();
  narrator.Update(0);
  narrator.Update(Narrator::kSettleSeconds / 2);
  EXPECT_TRUE(speech.lines.empty()) << "the screen has not stood still yet";
  narrator.Update(Narrator::kSettleSeconds + 0.01);
  ASSERT_EQ(speech.lines.size(), 1u);
  const std::string first = speech.lines[0].text;
  EXPECT_EQ(speech.lines[0].language, "ru");
  for (const char* piece : {"Морване · Morvane", "Нажато: 0", "Играть"}) {
    EXPECT_NE(first.find(piece), std::string::npos) << piece << " missing from: " << first;
  }
  narrator.Update(1.0);
  EXPECT_EQ(speech.lines.size(), 1u) << "said once";

  demo.status->text = "Нажато: 1";
  narrator.Update(1.1);
  narrator.Update(1.1 + Narrator::kSettleSeconds + 0.01);
  ASSERT_EQ(speech.lines.size(), 2u);
  EXPECT_NE(speech.lines[1].text.find("Нажато: 1"), std::string::npos) << speech.lines[1].text;
  EXPECT_EQ(speech.lines[1].text.find("Морване"), std::string::npos) << "what was said stays unsaid";
}

TEST_F(NarratorTest, NothingIsSaidWhileTheVoiceIsOffAndSwitchingItOffStopsIt) {
  narrator.Update(0);
  narrator.Update(5);
  EXPECT_TRUE(speech.lines.empty());
  Narrator::TurnOn();
  narrator.Update(6);
  narrator.Update(7);
  EXPECT_EQ(speech.lines.size(), 1u);
  services.prefs().SetInt(ISpeech::PREF_KEY, 0);
  narrator.Update(8);
  EXPECT_EQ(speech.stops, 1);
}

TEST_F(NarratorTest, StarBarsAreSaidAsFigures) {
  EXPECT_EQ(Narrator::Spoken("Сила: ★★½☆☆"), "Сила: 2.5 из 5");
  EXPECT_EQ(Narrator::Spoken("★☆☆"), "1 из 3");
  EXPECT_EQ(Narrator::Spoken("no stars"), "no stars");
}

}  // namespace

// The console front-end over the demo tree: what the screen lists, and what typed lines do to the
// widgets (presses through the event system, slider values, input fields, skips, stale numbers).
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>

#include "app/FrontEnd.h"
#include "app/UiDemo.h"
#include "app/console/ConsoleRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "presentation/TypingSkip.h"
#include "tests/support/EngineFixture.h"

namespace {

using Outcome = ConsoleRenderer::Outcome;

class ConsoleRendererTest : public EngineFixture {
 protected:
  void SetUp() override {
    BuildUiDemo(demo);
    Frames(1);
  }
  void TearDown() override { EventSystem::Reset(); }

  // Position of `needle` in the rendered screen (npos when missing).
  size_t Where(const std::string& screen, std::string_view needle) const { return screen.find(needle); }

  UiDemo demo;
  ConsoleRenderer console;
};

TEST_F(ConsoleRendererTest, ListsVisibleTextsInReadingOrderThenNumberedControls) {
  const std::string screen = console.Render();
  const char* inOrder[] = {"Морване · Morvane",
                           "Камера на четверых",
                           "50 %",
                           "Нажато: 0",
                           "Звук / Sound",
                           "Сигареты ×3",
                           "Чай",
                           "[1] Играть",
                           "[-] Locked",
                           "[2] Slider: 60%",
                           "[3] [x] Toggle",
                           "[4] ✎ (Имя адресата)",
                           "[5] ↕ list, 0% through"};
  size_t last = 0;
  for (const char* piece : inOrder) {
    const size_t at = Where(screen, piece);
    ASSERT_NE(at, std::string::npos) << piece << " missing from\n" << screen;
    EXPECT_GE(at, last) << piece << " out of order in\n" << screen;
    last = at;
  }
  // Rows cut away by the list's mask, and the inactive panel, are not on the screen; button labels
  // are not repeated among the texts.
  EXPECT_EQ(Where(screen, "Письмо"), std::string::npos);
  EXPECT_EQ(Where(screen, "Notebook"), std::string::npos);
  EXPECT_EQ(Where(screen, "Играть"), Where(screen, "[1] Играть") + 4);
}

TEST_F(ConsoleRendererTest, TypedLinesDriveTheControls) {
  console.Render();
  struct Step {
    const char* line;
    Outcome outcome;
  };
  const Step steps[] = {
      {"1", Outcome::Pressed}, {"2 25", Outcome::Pressed},  {"3", Outcome::Pressed},
      {"2", Outcome::Refused}, {"2 150", Outcome::Refused}, {"9", Outcome::Refused},
      {"0", Outcome::Refused}, {"?", Outcome::Help},        {"q", Outcome::Quit},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(console.HandleLine(step.line).outcome, step.outcome) << step.line;
    Frames(1);
  }
  EXPECT_EQ(demo.clicks, 1);
  EXPECT_FLOAT_EQ(demo.slider->value(), 0.25f);
  EXPECT_FALSE(demo.toggle->isOn());
  const std::string screen = console.Render();
  EXPECT_NE(Where(screen, "Нажато: 1"), std::string::npos) << screen;
  EXPECT_NE(Where(screen, "[3] [ ] Toggle"), std::string::npos) << screen;
}

TEST_F(ConsoleRendererTest, InputFieldTakesTheNextLineOrItsArgument) {
  console.Render();
  EXPECT_EQ(console.HandleLine("4").outcome, Outcome::Pressed);
  EXPECT_TRUE(demo.input->isFocused());
  EXPECT_NE(Where(console.Render(), "(typing)"), std::string::npos);
  // While the field is focused even a number is its text.
  EXPECT_EQ(console.HandleLine("Мама 2").outcome, Outcome::Typed);
  EXPECT_EQ(demo.input->text(), "Мама 2");
  EXPECT_FALSE(demo.input->isFocused());
  EXPECT_EQ(demo.clicks, 0);

  console.Render();
  EXPECT_EQ(console.HandleLine("4 Папа").outcome, Outcome::Typed);
  EXPECT_EQ(demo.input->text(), "Папа");
  // Text with no field focused fills the first field on the screen.
  console.Render();
  EXPECT_EQ(console.HandleLine("Бабушка").outcome, Outcome::Typed);
  EXPECT_EQ(demo.input->text(), "Бабушка");
  // The field's limit holds for typed lines too.
  console.Render();
  console.HandleLine("4 " + std::string(40, 'x'));
  EXPECT_EQ(demo.input->text(), std::string(24, 'x'));
}

TEST_F(ConsoleRendererTest, ListsLongerThanTheirViewScrollOnAndBack) {
  console.Render();
  EXPECT_EQ(console.HandleLine("5").outcome, Outcome::Pressed);
  Frames(1);
  std::string screen = console.Render();
  EXPECT_NE(Where(screen, "Письмо"), std::string::npos) << screen;
  EXPECT_EQ(Where(screen, "Сигареты"), std::string::npos) << screen;
  EXPECT_EQ(console.HandleLine("5 sideways").outcome, Outcome::Refused);
  EXPECT_EQ(console.HandleLine("5 -").outcome, Outcome::Pressed);
  Frames(1);
  screen = console.Render();
  EXPECT_NE(Where(screen, "Сигареты"), std::string::npos) << screen;
  EXPECT_NE(Where(screen, "[5] ↕ list, 0% through"), std::string::npos) << screen;
}

TEST_F(ConsoleRendererTest, EmptyLineAsksForTypingToBeSkipped) {
  const long long before = TypingSkip::requests();
  int heard = 0;
  const ListenerId id = TypingSkip::requested().Add([&] { ++heard; });
  EXPECT_EQ(console.HandleLine("").outcome, Outcome::Skip);
  EXPECT_EQ(console.HandleLine("  ").outcome, Outcome::Skip);
  TypingSkip::requested().Remove(id);
  EXPECT_TRUE(TypingSkip::RequestedSince(before));
  EXPECT_EQ(TypingSkip::requests(), before + 2);
  EXPECT_EQ(heard, 2);
}

TEST_F(ConsoleRendererTest, NumberOfAControlThatWentAwayIsRefused) {
  console.Render();
  demo.play->gameObject()->SetActive(false);
  EXPECT_EQ(console.HandleLine("1").outcome, Outcome::Refused);
  EXPECT_EQ(demo.clicks, 0);
  // Once shown again the numbers follow the new screen.
  const std::string screen = console.Render();
  EXPECT_NE(Where(screen, "[1] Slider"), std::string::npos) << screen;
}

// Types a text out one character a frame at most, as the game's typing routines do; one that honours
// the skip request shows the rest at once.
class Typewriter : public Component {
 public:
  Text* text = nullptr;
  std::string full;
  bool honoursSkip = false;
  void Start() override { seen_ = TypingSkip::requests(); }
  void Update() override {
    if (text->text.size() >= full.size()) return;
    if (honoursSkip && TypingSkip::RequestedSince(seen_)) {
      text->text = full;
      return;
    }
    waited_ += Time::deltaTime();
    if (waited_ >= 0.1f) {
      waited_ = 0;
      text->text.push_back(full[text->text.size()]);
    }
  }

 private:
  long long seen_ = 0;
  float waited_ = 0;
};

// Runs the console on `typed` and returns what it printed.
std::string RunConsole(Engine& engine, const std::string& typed) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  if (write(fds[1], typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) return {};
  close(fds[1]);
  std::ostringstream out;
  MakeConsoleFrontEnd(RunOptions{}, fds[0], out)->Run(engine);
  close(fds[0]);
  return out.str();
}

TEST_F(ConsoleRendererTest, EnterShowsATypedOutTextWhole) {
  for (bool honoursSkip : {true, false}) {
    SCOPED_TRACE(honoursSkip ? "the routine honours the skip" : "the console runs the frames through");
    Engine own{std::make_unique<VirtualClock>(1.0 / 60.0)};
    UiDemo local;
    BuildUiDemo(local);
    GameObject* panel = GameObject::Create("Letter", local.root);
    RectTransform::Ensure(panel)->Stretch();
    auto* typewriter = panel->AddComponent<Typewriter>();
    typewriter->text = panel->AddComponent<Text>();
    typewriter->text->fontSize = 30;
    typewriter->full = "Dear mother, " + std::string(150, 'x') + " yours.";
    typewriter->honoursSkip = honoursSkip;
    const std::string printed = RunConsole(own, "\n");
    EXPECT_NE(printed.find(typewriter->full), std::string::npos);
    // Typing it out at ten characters a second would take over a thousand frames.
    EXPECT_LT(own.frameCount(), 400);
  }
}

TEST_F(ConsoleRendererTest, FrontEndPrintsScreensAndAnswersPipedLines) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string typed = "1\n4 Мама\n";
  ASSERT_EQ(write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  close(fds[1]);
  std::ostringstream out;
  std::unique_ptr<IFrontEnd> console = MakeConsoleFrontEnd(RunOptions{}, fds[0], out);
  EXPECT_EQ(console->Run(engine), 0);
  close(fds[0]);
  EXPECT_TRUE(engine.quitRequested());
  const std::string text = out.str();
  EXPECT_NE(text.find("[1] Играть"), std::string::npos) << text;
  EXPECT_NE(text.find("Нажато: 1"), std::string::npos) << text;
  EXPECT_NE(text.find("✎ Мама"), std::string::npos) << text;
  EXPECT_EQ(demo.clicks, 1);
}

}  // namespace

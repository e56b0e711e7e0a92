// The console front-end over the demo tree: what the screen lists, and what typed lines do to the
// widgets (presses through the event system, slider values, input fields, skips, stale numbers).
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/FrontEnd.h"
#include "app/UiDemo.h"
#include "app/console/ConsoleRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Reading.h"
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
                           "[2] Locked (unavailable)",
                           "[3] Slider: 60%",
                           "[4] [x] Toggle",
                           "[5] ✎ (Имя адресата)",
                           "[6] ↕ list, 0% through"};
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

TEST_F(ConsoleRendererTest, AControlShowingItsValueBesideItsNameListsBothOnItsLine) {
  // As the settings window's text speed: the row's name, then the value it shows (and not among the texts).
  GameObject* value = GameObject::Create("Value", demo.play->gameObject());
  value->AddComponent<Text>()->text = "Fast";
  Frames(1);
  const std::string screen = console.Render();
  const std::string line = "[1] Играть: ";
  ASSERT_NE(Where(screen, line + "Fast"), std::string::npos) << screen;
  EXPECT_EQ(Where(screen, "Fast"), Where(screen, line) + line.size()) << screen;
}

TEST_F(ConsoleRendererTest, TypedLinesDriveTheControls) {
  console.Render();
  struct Step {
    const char* line;
    Outcome outcome;
  };
  const Step steps[] = {
      {"1", Outcome::Pressed},     {"3 25", Outcome::Pressed}, {"4", Outcome::Pressed}, {"3", Outcome::Refused},
      {"3 150", Outcome::Refused}, {"9", Outcome::Refused},    {"0", Outcome::Refused}, {"2", Outcome::Refused},
      {"?", Outcome::Help},        {"h", Outcome::History},    {"q", Outcome::Quit},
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
  EXPECT_NE(Where(screen, "[4] [ ] Toggle"), std::string::npos) << screen;
}

TEST_F(ConsoleRendererTest, InputFieldTakesTheNextLineOrItsArgument) {
  console.Render();
  EXPECT_EQ(console.HandleLine("5").outcome, Outcome::Pressed);
  EXPECT_TRUE(demo.input->isFocused());
  EXPECT_NE(Where(console.Render(), "(typing)"), std::string::npos);
  // While the field is focused even a number is its text.
  EXPECT_EQ(console.HandleLine("Мама 2").outcome, Outcome::Typed);
  EXPECT_EQ(demo.input->text(), "Мама 2");
  EXPECT_FALSE(demo.input->isFocused());
  EXPECT_EQ(demo.clicks, 0);

  console.Render();
  EXPECT_EQ(console.HandleLine("5 Папа").outcome, Outcome::Typed);
  EXPECT_EQ(demo.input->text(), "Папа");
  // Text with no field focused fills the first field on the screen.
  console.Render();
  EXPECT_EQ(console.HandleLine("Бабушка").outcome, Outcome::Typed);
  EXPECT_EQ(demo.input->text(), "Бабушка");
  // The field's limit holds for typed lines too.
  console.Render();
  console.HandleLine("5 " + std::string(40, 'x'));
  EXPECT_EQ(demo.input->text(), std::string(24, 'x'));
}

TEST_F(ConsoleRendererTest, ListsLongerThanTheirViewScrollOnAndBack) {
  console.Render();
  EXPECT_EQ(console.HandleLine("6").outcome, Outcome::Pressed);
  Frames(1);
  std::string screen = console.Render();
  EXPECT_NE(Where(screen, "Письмо"), std::string::npos) << screen;
  EXPECT_EQ(Where(screen, "Сигареты"), std::string::npos) << screen;
  EXPECT_EQ(console.HandleLine("6 sideways").outcome, Outcome::Refused);
  EXPECT_EQ(console.HandleLine("6 -").outcome, Outcome::Pressed);
  Frames(1);
  screen = console.Render();
  EXPECT_NE(Where(screen, "Сигареты"), std::string::npos) << screen;
  EXPECT_NE(Where(screen, "[6] ↕ list, 0% through"), std::string::npos) << screen;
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
  // The controls that stayed keep their numbers; the one that went takes its number with it.
  const std::string screen = console.Render();
  EXPECT_NE(Where(screen, "[3] Slider"), std::string::npos) << screen;
  EXPECT_EQ(console.HandleLine("1").outcome, Outcome::Refused);
}

TEST_F(ConsoleRendererTest, AControlKeepsItsNumberWhileAnotherIsDisabledOrEnabled) {
  // As on the menu's pages: "<" is unavailable on the first page and ">" on the last, and the same
  // number must press the same control on both.
  console.Render();
  struct Step {
    bool playUsable, lockedUsable;
    const char* line;
    const char* shown[2];
    int clicksAfter;
  };
  int lockedClicks = 0;
  demo.disabled->onClick.Add([&] { ++lockedClicks; });
  const Step steps[] = {
      {true, false, "1", {"[1] Играть", "[2] Locked (unavailable)"}, 1},
      {false, true, "2", {"[1] Играть (unavailable)", "[2] Locked"}, 1},
      {false, true, "1", {"[1] Играть (unavailable)", "[2] Locked"}, 1},
      {true, true, "1", {"[1] Играть", "[2] Locked"}, 2},
  };
  for (const Step& step : steps) {
    demo.play->interactable = step.playUsable;
    demo.disabled->interactable = step.lockedUsable;
    Frames(1);
    const std::string screen = console.Render();
    for (const char* piece : step.shown) EXPECT_NE(Where(screen, piece), std::string::npos) << piece << "\n" << screen;
    console.HandleLine(step.line);
    Frames(1);
    EXPECT_EQ(demo.clicks, step.clicksAfter) << step.line << "\n" << screen;
  }
  EXPECT_EQ(lockedClicks, 1);
  EXPECT_EQ(console.HandleLine("1").outcome, Outcome::Pressed);

  // A wholly new screen numbers from 1 again.
  demo.root->SetActive(false);
  GameObject* next = GameObject::Create("Next");
  next->AddComponent<Canvas>();
  RectTransform::Ensure(next)->Stretch();
  GameObject* only = GameObject::Create("Only", next);
  RectTransform::Ensure(only)->sizeDelta = {300, 100};
  only->AddComponent<Image>();
  only->AddComponent<Button>();
  Frames(1);
  const std::string screen = console.Render();
  EXPECT_NE(Where(screen, "[1] Only"), std::string::npos) << screen;
}

TEST_F(ConsoleRendererTest, FiguresReadWithTheirWordsAndARowReadsAsOneWrappedLine) {
  // A figure with the words that say what it counts, a picture that reads as stars beside its label,
  // a control whose label is a symbol with the words it stands for.
  demo.title->text = "44";
  Reading::Ensure(demo.title->gameObject())->format = "Money {0}";
  Text* arrow = demo.play->GetComponentInChildren<Text>();
  arrow->text = ">";
  Reading::Ensure(arrow->gameObject())->words = "Next category";
  GameObject* row = GameObject::Create("Skill", demo.root);
  RectTransform* place = RectTransform::Ensure(row);
  place->anchorMin = place->anchorMax = {0.5f, 0};
  place->anchoredPosition = {0, 120};
  place->sizeDelta = {1000, 60};
  auto* label = GameObject::Create("Label", row)->AddComponent<Text>();
  RectTransform* labelPlace = RectTransform::Ensure(label->gameObject());
  labelPlace->anchorMin = {0, 0};
  labelPlace->anchorMax = {0.4f, 1};
  labelPlace->sizeDelta = {0, 0};
  label->text = "Strength:";
  GameObject* stars = GameObject::Create("Stars", row);
  RectTransform* starsPlace = RectTransform::Ensure(stars);
  starsPlace->anchorMin = {0.5f, 0};
  starsPlace->anchorMax = {1, 1};
  starsPlace->sizeDelta = {0, 0};
  stars->AddComponent<Reading>()->words = "★★½☆☆";
  // Its filled places are pictures over it: they do not hide it.
  GameObject* star = GameObject::Create("Star", stars);
  RectTransform::Ensure(star)->Stretch();
  star->AddComponent<Image>()->raycastTarget = false;
  Frames(1);

  console.SetWidth(60);
  const std::string screen = console.Render();
  EXPECT_NE(Where(screen, "Money 44\n"), std::string::npos) << screen;
  EXPECT_NE(Where(screen, "Strength: ★★½☆☆\n"), std::string::npos) << screen;
  EXPECT_NE(Where(screen, "[1] Next category\n"), std::string::npos) << screen;
  // The story's paragraph is longer than the terminal: it wraps at spaces, within the width.
  for (size_t start = 0; start < screen.size();) {
    const size_t end = std::min(screen.find('\n', start), screen.size());
    const std::string line = screen.substr(start, end - start);
    size_t columns = 0;
    for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
    EXPECT_LE(columns, 60u) << line;
    start = end + 1;
  }
  EXPECT_NE(Where(screen, "and says\nnothing.\n"), std::string::npos) << screen;
  EXPECT_EQ(ConsoleRenderer::Wrap("one two three", 7, 2), "one two\n  three");
  EXPECT_EQ(ConsoleRenderer::Wrap("first\nsecond line", 8), "first\nsecond\nline");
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
    // Read as one paragraph: the console wraps it to the terminal's width.
    std::string printed = RunConsole(own, "\n");
    std::replace(printed.begin(), printed.end(), '\n', ' ');
    EXPECT_NE(printed.find(typewriter->full), std::string::npos);
    // Typing it out at ten characters a second would take over a thousand frames.
    EXPECT_LT(own.frameCount(), 400);
  }
}

TEST_F(ConsoleRendererTest, FrontEndPrintsScreensAndAnswersPipedLines) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string typed = "1\n5 Мама\n";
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

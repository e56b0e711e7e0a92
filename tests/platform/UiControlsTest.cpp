/*
 * Exercises toggles, sliders and input fields through both their own methods and simulated pointer
 * and keyboard events. Each control sits on an object with an image, so that the event system has
 * something to hit, and listeners record what they hear. The recurring rule is that a listener
 * hears a real change of value once, after clamping or filtering, and hears nothing when the value
 * stays the same or is set quietly. Input fields also share one focus, held by the event system,
 * which decides where typed text goes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/platform/UiFixture.h"

namespace {

class UiControls : public UiFixture {
 protected:
  // Without a parent the control goes on the fixture's canvas. Areas are relative to the parent,
  // so on the canvas they match the positions that the tests tap.
  template <class T>
  T* Make(const std::string& name, Rect area, GameObject* parent = nullptr) {
    GameObject* object = Box(name, parent ? parent : canvas, area);
    object->AddComponent<Image>();
    return object->AddComponent<T>();
  }

  GameObject* canvas = MakeCanvas();
};

// ---- toggle ----

TEST_F(UiControls, ToggleSetWithoutNotifyChangesTheValueQuietly) {
  auto* toggle = Make<Toggle>("Sound", {100, 100, 100, 100});
  GameObject* mark = Box("Check", toggle->gameObject(), {0, 0, 100, 100});
  toggle->graphic = mark->AddComponent<Image>();
  std::vector<bool> heard;
  // The listener refers to the local list, so the toggle must not be changed once the test body
  // has ended.
  toggle->onValueChanged.Add([&](bool on) { heard.push_back(on); });

  toggle->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(toggle->graphic->enabled()) << "the check mark follows the value";
  EXPECT_TRUE(heard.empty());

  toggle->SetIsOn(false);  // no change, no notification
  EXPECT_TRUE(heard.empty());
  toggle->SetIsOn(true);
  EXPECT_EQ(heard, std::vector<bool>{true});
  EXPECT_TRUE(toggle->graphic->enabled());

  EventSystem::Tap({150, 150});  // a tap flips it
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));

  // Blocks the user's ways in, the tap and Click; neither flips the value nor notifies.
  toggle->interactable = false;
  EventSystem::Tap({150, 150});
  EXPECT_FALSE(toggle->Click());
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(heard.size(), 2u);
}

// ---- slider ----

TEST_F(UiControls, SliderClampsItsValueAndNotifiesOnlyRealChanges) {
  struct Case {
    float set;
    float expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The range is 0 to 1 by default. Infinities go to the nearer end and NaN becomes 0, so no
  // non-finite value reaches the listeners.
  const std::vector<Case> cases{{0.25f, 0.25f}, {-0.5f, 0}, {1.7f, 1}, {std::nanf(""), 0}, {inf, 1}, {-inf, 0}};
  auto* slider = Make<Slider>("Term", {100, 100, 400, 50});
  std::vector<float> heard;
  slider->onValueChanged.Add([&](float v) { heard.push_back(v); });
  for (const auto& c : cases) {
    // Starting each case from 0.5 makes the next call a real change, since no expected value is
    // 0.5. The list is then cleared, so exactly one entry can be demanded.
    slider->SetValue(0.5f);
    heard.clear();
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.expected) << c.set;
    ASSERT_EQ(heard.size(), 1u) << c.set;
    EXPECT_FLOAT_EQ(heard[0], c.expected) << "listeners hear the clamped value";
  }
  // The last case left the slider at 0, so setting 0 and then -3 changes nothing. The quiet call
  // does change the value but must not be heard.
  heard.clear();
  slider->SetValue(0);
  slider->SetValue(-3);  // clamps to the value it already has
  slider->SetValueWithoutNotify(0.75f);
  EXPECT_TRUE(heard.empty());
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);

  slider->maxValue = 10;
  slider->wholeNumbers = true;
  // 3.6 rounds to 4, and on the range from 0 to 10 that is 0.4 of the way.
  slider->SetValue(3.6f);
  EXPECT_FLOAT_EQ(slider->value(), 4);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.4f);
}

TEST_F(UiControls, SliderFollowsThePointerAlongItsBar) {
  auto* slider = Make<Slider>("Volume", {100, 100, 400, 50});
  GameObject* fill = Box("Fill", slider->gameObject(), {0, 0, 0, 0});
  slider->fillRect = RectTransform::Ensure(fill);
  // The bar starts at x = 100 and is 400 wide, so a press at 200 gives (200 - 100) / 400 = 0.25 at
  // once, without a move. The fill then covers the first 100 units of the bar.
  EventSystem::PointerDown({200, 125});
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  ExpectRect(slider->fillRect->WorldRect(), {100, 100, 100, 50}, "the fill reaches the value");
  // (460 - 100) / 400 = 0.9. The pointer has moved vertically too, which does not matter to this
  // bar.
  EventSystem::PointerMove({460, 130});
  EXPECT_FLOAT_EQ(slider->value(), 0.9f);
  EventSystem::PointerMove({900, 130});  // past the end
  EXPECT_FLOAT_EQ(slider->value(), 1);
  EventSystem::PointerUp({900, 130});

  // The value stays at 1, where the last drag left it, although this drag crosses the bar.
  slider->interactable = false;
  EventSystem::Drag({150, 125}, {300, 125});
  EXPECT_FLOAT_EQ(slider->value(), 1);
}

// ---- input field ----

class UiInput : public UiControls {
 protected:
  // Builds a field with its text and placeholder as children covering the same area. The fields of
  // one test share the lists of changes and ended edits, so each entry begins with the field's
  // name.
  InputField* MakeField(const std::string& name, Rect area) {
    auto* field = Make<InputField>(name, area);
    GameObject* shown = Box(name + "/Text", field->gameObject(), {0, 0, area.width, area.height});
    field->textComponent = shown->AddComponent<Text>();
    GameObject* hint = Box(name + "/Placeholder", field->gameObject(), {0, 0, area.width, area.height});
    auto* hintText = hint->AddComponent<Text>();
    hintText->text = "Name...";
    field->placeholder = hintText;
    field->onValueChanged.Add([this, name](const std::string& t) { changes.push_back(name + ":" + t); });
    field->onEndEdit.Add([this, name](const std::string& t) { ends.push_back(name + ":" + t); });
    return field;
  }
  std::vector<std::string> changes;
  std::vector<std::string> ends;
};

TEST_F(UiInput, TapFocusesAndTypedTextGoesOnlyToTheFocusedField) {
  InputField* name = MakeField("Name", {100, 1000, 600, 100});
  EventSystem::SendText("lost");  // nothing focused yet
  EXPECT_EQ(name->text(), "");

  EventSystem::Tap({200, 1050});
  ASSERT_EQ(EventSystem::focused(), name);
  EventSystem::SendText("Ann");
  // Of the three characters only the letter is kept, so the text becomes "Anna" and listeners hear
  // one change.
  EventSystem::SendText("a\t\x01");  // control characters never reach a single-line field
  EXPECT_EQ(name->text(), "Anna");
  EXPECT_EQ(name->textComponent->text, "Anna");
  EXPECT_FALSE(name->placeholder->enabled());
  EXPECT_EQ(changes, (std::vector<std::string>{"Name:Ann", "Name:Anna"}));

  EventSystem::SendKey(InputField::Key::Backspace);
  EXPECT_EQ(name->text(), "Ann");
  // Enter ends the edit and also gives up the focus, so the text sent afterwards has nowhere to
  // go.
  EventSystem::SendKey(InputField::Key::Enter);
  EXPECT_EQ(ends, std::vector<std::string>{"Name:Ann"});
  EXPECT_EQ(EventSystem::focused(), nullptr);
  EXPECT_FALSE(name->isFocused());
  EventSystem::SendText("x");
  EXPECT_EQ(name->text(), "Ann");
}

TEST_F(UiInput, CharacterLimitCountsCharactersNotBytes) {
  InputField* name = MakeField("Name", {100, 1000, 600, 100});
  // Each of these Cyrillic letters takes two bytes in UTF-8, so the four kept letters are eight
  // bytes long. A limit counted in bytes would keep two.
  name->characterLimit = 4;
  name->ActivateInputField();
  EventSystem::SendText("Привет");
  EXPECT_EQ(name->text(), "Прив");
  // The field is full, so nothing is added and no change is reported; the list below has no entry
  // for it.
  EventSystem::SendText("!");
  EXPECT_EQ(name->text(), "Прив");
  // The limit holds for text set by code as well as for typed text.
  name->SetText("Hello");
  EXPECT_EQ(name->text(), "Hell");
  EXPECT_EQ(changes, (std::vector<std::string>{"Name:Прив", "Name:Hell"}));
}

TEST_F(UiInput, EditEndsOnceWhateverEndsIt) {
  InputField* a = MakeField("A", {100, 1000, 600, 100});
  InputField* b = MakeField("B", {100, 800, 600, 100});

  // Focus moving to another field ends the first edit.
  a->Select();
  EventSystem::SendText("one");
  b->ActivateInputField();
  EXPECT_EQ(ends, std::vector<std::string>{"A:one"});
  EXPECT_EQ(EventSystem::focused(), b);
  EXPECT_FALSE(a->isFocused());

  // A press anywhere else ends it.
  EventSystem::SendText("two");
  EventSystem::Tap({900, 200});
  EXPECT_EQ(ends, (std::vector<std::string>{"A:one", "B:two"}));
  EXPECT_EQ(EventSystem::focused(), nullptr);

  // A press on the field being edited keeps it.
  EventSystem::Tap({200, 1050});
  // The second tap neither ends the edit nor starts another, so the text that Escape returns to is
  // still "one".
  EventSystem::Tap({300, 1050});
  EXPECT_EQ(EventSystem::focused(), a);
  EXPECT_EQ(ends.size(), 2u);

  // Escape puts the text back as it was when the edit began.
  EventSystem::SendText("!");
  EventSystem::SendKey(InputField::Key::Escape);
  EXPECT_EQ(a->text(), "one");
  // The end of the edit is reported after the text is restored, so listeners receive "one" and not
  // the abandoned input.
  EXPECT_EQ(ends.back(), "A:one");
  EXPECT_EQ(ends.size(), 3u);

  // A field that cannot be used cannot take the focus.
  b->interactable = false;
  b->ActivateInputField();
  // Asking the event system directly is refused just like the field's own method.
  EventSystem::SetFocus(b);
  EXPECT_EQ(EventSystem::focused(), nullptr);
  EXPECT_FALSE(b->isFocused());
}

TEST_F(UiInput, SwitchingTheFieldOffDropsTheFocusQuietly) {
  InputField* a = MakeField("A", {100, 1000, 600, 100});
  a->ActivateInputField();
  // The focus is dropped without an end-of-edit call, unlike Enter, Escape or a press elsewhere.
  // Switching the object on again does not bring the focus back.
  a->gameObject()->SetActive(false);
  EXPECT_EQ(EventSystem::focused(), nullptr);
  EXPECT_TRUE(ends.empty());
  a->gameObject()->SetActive(true);
  EventSystem::SendText("x");
  EXPECT_EQ(a->text(), "");
}

}  // namespace

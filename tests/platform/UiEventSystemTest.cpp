/*
 * Sends simulated taps, presses and drags to small screens and checks who receives them, what a
 * drag reports and which controls and texts count as visible. A pointer event first finds the
 * topmost raycast target under the point, then goes to a handler on that object or above it.
 * Drawing order therefore decides the hits, while groups, masks and disabled components alter
 * them. Button tests record clicks by name in a shared list. The later tests cover the queries
 * about the visible screen and the scope in which their answers are kept.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "tests/platform/UiFixture.h"

namespace {

class UiEvents : public UiFixture {
 protected:
  // A button with a background image that takes the pointer, counting its clicks in `clicks`.
  Button* MakeButton(const std::string& name, GameObject* parent, Rect area, const std::string& label = {}) {
    GameObject* object = Box(name, parent, area);
    object->AddComponent<Image>();
    auto* button = object->AddComponent<Button>();
    // The name is copied, so the listener does not depend on the caller's string. Listeners added
    // by a test come after this one.
    button->onClick.Add([this, name] { clicks.push_back(name); });
    // The caption is a child that covers the whole button, so a tap on a labelled button hits the
    // text first.
    if (!label.empty()) {
      GameObject* caption = Box(name + "/Label", object, {0, 0, area.width, area.height});
      caption->AddComponent<Text>()->text = label;
    }
    return button;
  }

  std::vector<std::string> clicks;
};

TEST_F(UiEvents, TapGoesToTheTopmostTargetOnly) {
  GameObject* top = MakeCanvas("Top", 10);  // made first, sorted above
  MakeButton("Curtain", top, {600, 600, 200, 200});
  GameObject* canvas = MakeCanvas();
  MakeButton("Under", canvas, {100, 100, 300, 300});
  MakeButton("Over", canvas, {200, 200, 300, 300});  // later sibling: drawn over the first
  MakeButton("Late", canvas, {600, 600, 200, 200});
  // The two buttons overlap from 200 to 400 on both axes: 250 lies in both and goes to Over, while
  // 150 lies only in Under. The third tap meets Late and Curtain, and the canvas of order 10 wins.
  EventSystem::Tap({250, 250});
  EventSystem::Tap({150, 150});
  EventSystem::Tap({650, 650});
  EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under", "Curtain"}));

  // Hits are listed from the topmost down, the reverse of drawing order.
  const auto hits = EventSystem::RaycastAll({250, 250});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].object->name, "Over");
  EXPECT_EQ(hits[1].object->name, "Under");
}

TEST_F(UiEvents, TheTopmostTargetFollowsTheCanvasesOrderThenTheirBranches) {
  const Rect screen{0, 0, 1080, 1920};
  auto picture = [&](const char* name, GameObject* parent) {
    GameObject* object = Box(name, parent, screen);
    object->AddComponent<Image>();
    return object;
  };
  picture("High picture", MakeCanvas("High", 5));     // made first, sorted above the rest
  GameObject* plain = Box("Plain", nullptr, screen);  // no canvas: drawn as order 0
  GameObject* inner = MakeCanvas("Inner");
  inner->SetParent(plain);
  RectTransform::Ensure(inner)->Stretch();
  picture("Inner picture", inner);
  picture("After", plain);  // later in the branch, yet under the canvas inside it
  picture("Scene picture", MakeCanvas("Scene"));
  picture("Low picture", MakeCanvas("Low", -2));

  std::vector<std::string> seen;
  // Peels the screen from the top: each hit is switched off so that the next raycast finds what
  // lay below it. The loop ends when nothing is left to hit.
  while (GameObject* hit = EventSystem::Raycast({500, 500})) {
    const auto all = EventSystem::RaycastAll({500, 500});
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(hit, all.front().object) << "the first of all the hits";
    seen.push_back(hit->name);
    hit->SetActive(false);
  }
  // Scene picture beats Inner picture because both canvases have order 0 and Scene is the later
  // root. After belongs to the plain branch and is drawn before the canvas nested in it.
  EXPECT_EQ(seen, (std::vector<std::string>{"High picture", "Scene picture", "Inner picture", "After", "Low picture"}));
}

TEST_F(UiEvents, TapOnAChildReachesTheHandlerAboveIt) {
  MakeButton("Forward", MakeCanvas(), {100, 100, 300, 100}, "Go");
  // The label is drawn over the background and takes the hit; the button above it handles it.
  EXPECT_EQ(EventSystem::Raycast({200, 150})->name, "Forward/Label");
  // The label has no handler for the click, so the event climbs to its parent.
  EventSystem::Tap({200, 150});
  EXPECT_EQ(clicks, std::vector<std::string>{"Forward"});
}

// A change to a full-screen cover, and whether the button beneath it should still receive the tap.
struct BlockCase {
  const char* name;
  std::function<void(GameObject* cover)> arrange;
  bool buttonClicked;
};

TEST_F(UiEvents, WhatIsDrawnOverAControlBlocksItUnlessItLetsThePointerThrough) {
  // What matters is whether the image takes part in raycasts, not whether it can be seen: alpha 0
  // still blocks, while the other four changes open the way.
  const std::vector<BlockCase> cases{
      {"an invisible image still catches the pointer",
       [](GameObject* cover) { cover->GetComponent<Image>()->color.a = 0; }, false},
      {"an image that is no raycast target lets it through",
       [](GameObject* cover) { cover->GetComponent<Image>()->raycastTarget = false; }, true},
      {"a group that does not block raycasts lets it through",
       [](GameObject* cover) { cover->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, true},
      {"a disabled image lets it through", [](GameObject* cover) { cover->GetComponent<Image>()->SetEnabled(false); },
       true},
      {"a switched-off cover lets it through", [](GameObject* cover) { cover->SetActive(false); }, true},
  };
  for (const auto& c : cases) {
    clicks.clear();
    GameObject* canvas = MakeCanvas();
    MakeButton("Button", canvas, {100, 100, 200, 200});
    GameObject* cover = Box("Cover", canvas, {0, 0, 1080, 1920});
    cover->AddComponent<Image>();
    c.arrange(cover);
    EventSystem::Tap({150, 150});
    EXPECT_EQ(clicks.size(), c.buttonClicked ? 1u : 0u) << c.name;
    Object::Destroy(canvas);
    // Object::Destroy takes effect with the frame, so one is run before the next case builds its
    // canvas in the same place.
    Frames(1);
  }
}

TEST_F(UiEvents, MaskClipsHitsOutsideItsRectangle) {
  GameObject* viewport = Box("Viewport", MakeCanvas(), {100, 100, 200, 200});
  viewport->AddComponent<RectMask2D>();
  MakeButton("Long", viewport, {0, 0, 600, 100});  // sticks out to the right of the viewport
  // The button spans 100 to 700 in x but the viewport ends at 300. The point 450 is on the button
  // and outside the mask, while 250 is inside both.
  EventSystem::Tap({450, 150});
  EXPECT_TRUE(clicks.empty());
  EventSystem::Tap({250, 150});
  EXPECT_EQ(clicks, std::vector<std::string>{"Long"});
}

// A way of making a button unusable, applied after the button is built and before it is tapped.
struct UnusableCase {
  const char* name;
  std::function<void(Button*)> arrange;
};

TEST_F(UiEvents, ButtonThatCannotBeUsedIgnoresTapsAndClicks) {
  const std::vector<UnusableCase> cases{
      {"not interactable", [](Button* b) { b->interactable = false; }},
      {"component disabled", [](Button* b) { b->SetEnabled(false); }},
      {"under a non-interactable group",
       [](Button* b) { b->gameObject()->parent()->AddComponent<CanvasGroup>()->interactable = false; }},
  };
  for (const auto& c : cases) {
    clicks.clear();
    GameObject* canvas = MakeCanvas();
    Button* button = MakeButton("Button", canvas, {100, 100, 200, 200});
    c.arrange(button);
    EventSystem::Tap({150, 150});
    // Click reports whether it did anything. The disabled state must show for a lock that comes
    // from a group above as well as for one on the button itself.
    EXPECT_FALSE(button->Click()) << c.name;
    EXPECT_TRUE(clicks.empty()) << c.name;
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Disabled) << c.name;
    Object::Destroy(canvas);
    Frames(1);
  }
  // Switched off: it cannot be hit, and a direct click does nothing either.
  Button* hidden = MakeButton("Hidden", MakeCanvas(), {100, 100, 200, 200});
  hidden->gameObject()->SetActive(false);
  EventSystem::Tap({150, 150});
  EXPECT_FALSE(hidden->Click());
  EXPECT_TRUE(clicks.empty());
}

TEST_F(UiEvents, NonInteractableButtonStillSwallowsTheTapMeantForTheButtonBehindIt) {
  GameObject* canvas = MakeCanvas();
  MakeButton("Behind", canvas, {100, 100, 200, 200});
  // It stays a raycast target and takes the hit, and the event is not passed on to the sibling
  // behind.
  MakeButton("Front", canvas, {100, 100, 200, 200})->interactable = false;
  EventSystem::Tap({150, 150});
  EXPECT_TRUE(clicks.empty());
}

TEST_F(UiEvents, ReleaseAwayFromThePressedButtonIsNoClick) {
  GameObject* canvas = MakeCanvas();
  Button* a = MakeButton("A", canvas, {100, 100, 200, 200});
  MakeButton("B", canvas, {500, 100, 200, 200});
  EventSystem::PointerDown({150, 150});
  EXPECT_EQ(a->currentSelectionState(), Selectable::SelectionState::Pressed);
  // The release lands on B, but the press began on A, so neither is clicked. A must still leave
  // its pressed state although the pointer went up elsewhere.
  EventSystem::PointerUp({550, 150});
  EXPECT_TRUE(clicks.empty());
  EXPECT_NE(a->currentSelectionState(), Selectable::SelectionState::Pressed);
}

// Records the drag callbacks of an object as "Kind@x,y+dx,dy".
class DragLog {
 public:
  // The listeners hold this object's address, so it must stay in place and alive while events are
  // sent. Down is noted apart from Begin, which shows where a press turns into a drag.
  explicit DragLog(EventTrigger* trigger) {
    trigger->onPointerDown.Add([this](const PointerEventData& e) { Note("Down", e); });
    trigger->onBeginDrag.Add([this](const PointerEventData& e) { Note("Begin", e); });
    trigger->onDrag.Add([this](const PointerEventData& e) { Note("Drag", e); });
    trigger->onPointerUp.Add([this](const PointerEventData& e) { Note("Up", e); });
    trigger->onEndDrag.Add([this](const PointerEventData& e) { Note("End", e); });
    trigger->onPointerClick.Add([this](const PointerEventData& e) { Note("Click", e); });
  }
  std::vector<std::string> lines;
  // Kept beside the lines, one entry for each, because the text form leaves the press position
  // out.
  std::vector<Vector2> pressPositions;

 private:
  void Note(const char* kind, const PointerEventData& e) {
    // Coordinates are cut to whole numbers, which keeps the expected strings exact.
    lines.push_back(std::string(kind) + "@" + std::to_string(static_cast<int>(e.position.x)) + "," +
                    std::to_string(static_cast<int>(e.position.y)) + "+" + std::to_string(static_cast<int>(e.delta.x)) +
                    "," + std::to_string(static_cast<int>(e.delta.y)));
    pressPositions.push_back(e.pressPosition);
  }
};

TEST_F(UiEvents, DragSequenceCarriesPositionsAndDeltas) {
  GameObject* strip = Box("Strip", MakeCanvas(), {0, 500, 1080, 400});
  strip->AddComponent<Image>();
  DragLog log(strip->AddComponent<EventTrigger>());

  EventSystem::Drag({100, 700}, {400, 700}, 3);
  // Three steps cover 300 units, so each delta is 100. The first step passes the threshold and
  // gives both Begin and Drag with the same data. Up comes before End, and no Click follows a
  // drag.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Down@100,700+0,0", "Begin@200,700+100,0", "Drag@200,700+100,0",
                                                 "Drag@300,700+100,0", "Drag@400,700+100,0", "Up@400,700+0,0",
                                                 "End@400,700+0,0"}));
  // Every event of the sequence, up to the release, remembers where the press began.
  for (const Vector2& p : log.pressPositions) EXPECT_EQ(p, Vector2(100, 700));

  // Under the threshold the press stays a tap: no drag, a click.
  log.lines.clear();
  EventSystem::Drag({100, 700}, {100 + EventSystem::dragThreshold() / 2, 700}, 1);
  // The expected 105 is 100 plus half of a threshold of 10. The small move itself sends nothing;
  // it shows only in the position of Up and Click.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Down@100,700+0,0", "Up@105,700+0,0", "Click@105,700+0,0"}));
}

TEST_F(UiEvents, DragTakenOverByAScrollViewCancelsTheButtonPressedAtItsStart) {
  GameObject* viewport = Box("Viewport", MakeCanvas(), {0, 0, 1080, 600});
  viewport->AddComponent<Image>();
  viewport->AddComponent<RectMask2D>();
  auto* scroll = viewport->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  // The content is 1200 tall in a viewport of 600, and at -600 its top edge meets the viewport's
  // top. That is the scrolled-to-top position, with 600 units hidden below.
  GameObject* content = Box("Content", viewport, {0, -600, 1080, 1200});
  scroll->content = RectTransform::Ensure(content);
  Button* item = MakeButton("Item", content, {0, 800, 1080, 200});

  // The item covers y from 200 to 400, so the press lands on it. It moves up with the content and
  // is still under the pointer at the release, so only the drag taking over keeps it from being
  // clicked.
  EventSystem::Drag({500, 300}, {500, 500}, 4);
  EXPECT_TRUE(clicks.empty());
  EXPECT_NE(item->currentSelectionState(), Selectable::SelectionState::Pressed);
  ExpectRect(RectTransform::Ensure(content)->WorldRect(), {0, -400, 1080, 1200}, "content followed the finger");
  // 200 of the 600 hidden units have been scrolled, which leaves the position at two thirds.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 200.0f / 600.0f, 1e-4f);
}

TEST_F(UiEvents, PixelInputLandsWhereTheLetterboxedCanvasShowsTheControl) {
  // The canvas of 1080 by 1920 is 540 pixels wide at this scale, leaving a bar of 270 on each
  // side. Pixel (300, 20) becomes ((300 - 270) / 0.5, 20 / 0.5) = (60, 40), inside the button.
  Screen::SetSize(1080, 960);  // canvas at half scale from x = 270
  MakeButton("Corner", MakeCanvas(), {0, 0, 100, 100});
  EventSystem::PointerDownAtPixel({300, 20});
  EventSystem::PointerUpAtPixel({300, 20});
  EXPECT_EQ(clicks, std::vector<std::string>{"Corner"});
  EXPECT_EQ(EventSystem::pointerScreenPosition(), Vector2(300, 20));
  EventSystem::PointerDownAtPixel({250, 20});  // on the bar beside the canvas
  EventSystem::PointerUpAtPixel({250, 20});
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UiEvents, HandlerThatDestroysItsObjectMidTapLeavesTheSystemUsable) {
  GameObject* canvas = MakeCanvas();
  Button* once = MakeButton("Once", canvas, {100, 100, 200, 200});
  // Runs after the listener that records the click, so "Once" is noted before its object is marked
  // for destruction.
  once->onClick.Add([once] { Object::Destroy(once->gameObject()); });
  EventSystem::Tap({150, 150});
  // Completes the destruction, so the next tap finds an empty place and the event system must cope
  // with a former target that is gone.
  Frames(1);
  EventSystem::Tap({150, 150});
  MakeButton("Next", canvas, {100, 100, 200, 200});
  EventSystem::Tap({150, 150});
  EXPECT_EQ(clicks, (std::vector<std::string>{"Once", "Next"}));
}

// Keeps the order of the controls, so that comparing labels also checks how the list is sorted.
std::vector<std::string> Labels(const std::vector<EventSystem::Control>& controls) {
  std::vector<std::string> out;
  for (const auto& c : controls) out.push_back(c.label);
  return out;
}

std::vector<std::string> Texts(const std::vector<Text*>& texts) {
  std::vector<std::string> out;
  for (const Text* t : texts) out.push_back(t->text);
  return out;
}

// One look serves many questions of one screen; a tap changes the screen, and the questions after it see
// the change. Labels are read as they are at each question.
TEST_F(UiEvents, OneLookAnswersAsFreshQuestionsDoUntilATapChangesTheScreen) {
  GameObject* canvas = MakeCanvas();
  Button* open = MakeButton("Open", canvas, {100, 1000, 800, 100}, "Open");
  Button* close = MakeButton("Close", canvas, {100, 600, 800, 100}, "Close");
  close->gameObject()->SetActive(false);
  // The tap swaps the two buttons, which gives the look a real change of screen to notice.
  open->onClick.Add([&] {
    open->gameObject()->SetActive(false);
    close->gameObject()->SetActive(true);
  });
  // In force until the end of the test. The queries below are static and pick it up without being
  // handed it.
  const EventSystem::OneLook look;
  EXPECT_EQ(Labels(EventSystem::VisibleControls()), std::vector<std::string>{"Open"});
  EXPECT_EQ(Texts(EventSystem::VisibleTexts()), std::vector<std::string>{"Open"});
  close->gameObject()->SetActive(true);
  EXPECT_FALSE(EventSystem::FindVisibleControl("Close")) << "the look keeps what it saw";
  EXPECT_FALSE(EventSystem::FindVisibleControl("Close", true)) << "the look keeps what it saw";
  // Put back as it was, so that Close can only appear later through the tap's own handler.
  close->gameObject()->SetActive(false);
  open->GetComponentInChildren<Text>()->text = "Open it";
  EXPECT_EQ(Labels(EventSystem::VisibleControls()), std::vector<std::string>{"Open it"});
  // Found by the object's name, which is still "Open"; the label has changed and is read afresh.
  EXPECT_EQ(EventSystem::FindVisibleControl("Open")->label, "Open it");
  // The rectangle comes from the kept look. The tap then discards what was seen, so the next
  // question finds Close on and Open off.
  EventSystem::Tap(EventSystem::FindVisibleControl("Open")->rect.center());
  EXPECT_EQ(Labels(EventSystem::VisibleControls()), std::vector<std::string>{"Close"});
  EXPECT_EQ(Labels(EventSystem::VisibleControls(true)), std::vector<std::string>{"Close"});
  ASSERT_TRUE(EventSystem::FindVisibleControl("Close"));
  EXPECT_EQ(EventSystem::FindVisibleControl("Close")->label, "Close");
  EXPECT_FALSE(EventSystem::FindVisibleControl("Open"));
  EXPECT_EQ(Texts(EventSystem::VisibleTexts()), std::vector<std::string>{"Close"});
}

// A press inside a look aims at what the look saw; everything after it sees the screen afresh.
TEST_F(UiEvents, APressInsideALookAimsAtWhatTheLookSaw) {
  GameObject* canvas = MakeCanvas();
  std::vector<std::string> downs;
  // Makes a full-size target that notes each press under its name. Both pads cover the same area,
  // so the later one is on top while it is active.
  const auto pad = [&](const std::string& name) {
    GameObject* object = Box(name, canvas, {100, 100, 300, 300});
    object->AddComponent<Image>();
    object->AddComponent<EventTrigger>()->onPointerDown.Add([&downs, name](const PointerEventData&) {
      downs.push_back(name);
    });
    return object;
  };
  pad("Under");
  GameObject* cover = pad("Cover");
  cover->SetActive(false);
  {
    const EventSystem::OneLook look;
    EventSystem::Tap({200, 200});  // nothing seen yet: the press looks for itself
    // The pads are not controls, so the list is empty. The question still makes the look take in
    // the screen, with the cover switched off.
    EXPECT_TRUE(EventSystem::VisibleControls().empty());
    cover->SetActive(true);
    // Goes to Under, the only pad the look saw, although the cover is now active above it.
    EventSystem::Tap({200, 200});
    // The previous press ended what was seen, so this one looks again and finds the cover.
    EventSystem::Tap({200, 200});
  }
  EventSystem::Tap({200, 200});
  EXPECT_EQ(downs, (std::vector<std::string>{"Under", "Under", "Cover", "Cover"}));
}

TEST_F(UiEvents, PlayerSeesTheReachableControlsInReadingOrder) {
  GameObject* canvas = MakeCanvas();
  GameObject* title = Box("Title", canvas, {0, 1700, 1080, 100});
  title->AddComponent<Text>()->text = "Prison";
  MakeButton("Right", canvas, {600, 1500, 300, 100}, "Next");
  MakeButton("Left", canvas, {100, 1510, 300, 80}, "Back");  // same row, listed first
  MakeButton("Start", canvas, {100, 1000, 800, 100}, "Start");
  MakeButton("Locked", canvas, {100, 800, 800, 100}, "Locked")->interactable = false;
  MakeButton("Gone", canvas, {100, 600, 800, 100}, "Gone")->gameObject()->SetActive(false);
  // The group lets the pointer through for everything below it, so its button can be seen but not
  // reached.
  GameObject* passThrough = Box("PassThrough", canvas, {0, 400, 1080, 100});
  passThrough->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  MakeButton("Untouchable", passThrough, {0, 0, 200, 100}, "Untouchable");
  GameObject* viewport = Box("Viewport", canvas, {0, 200, 500, 100});
  viewport->AddComponent<RectMask2D>();
  // Placed at x = 600 in a viewport 500 wide, so the mask hides it completely.
  MakeButton("Scrolled away", viewport, {600, 0, 200, 100}, "Scrolled away");

  const auto controls = EventSystem::VisibleControls();
  // Back comes before Next although its bottom edge is 10 units higher: the two rows overlap, so
  // the left one is read first. Start lies lower and follows.
  EXPECT_EQ(Labels(controls), (std::vector<std::string>{"Back", "Next", "Start"}));
  ASSERT_EQ(controls.size(), 3u);
  ExpectRect(controls[2].rect, {100, 1000, 800, 100}, "rectangle of Start");
  EXPECT_TRUE(controls[2].interactable);
  EXPECT_EQ(controls[2].control->gameObject()->name, "Start");

  // The flag adds controls that are reachable but locked. It does not bring in those that are
  // switched off, clipped or closed to the pointer.
  const auto all = EventSystem::VisibleControls(true);
  EXPECT_EQ(Labels(all), (std::vector<std::string>{"Back", "Next", "Start", "Locked"}));
  EXPECT_FALSE(all.back().interactable);
  // Texts need only be in sight, so Untouchable is listed here although it is missing among the
  // controls.
  EXPECT_EQ(Texts(EventSystem::VisibleTexts()),
            (std::vector<std::string>{"Prison", "Back", "Next", "Start", "Locked", "Untouchable"}));
  // A narrower question: the texts it accepts of those seen (the switched-off and the masked are not).
  const auto withT = [](const Text& text) { return text.text.find('t') != std::string::npos; };
  // The search is case-sensitive and looks at the text, not the object's name: the Title object
  // reads "Prison" and is left out.
  EXPECT_EQ(Texts(EventSystem::VisibleTexts(withT)), (std::vector<std::string>{"Next", "Start", "Untouchable"}));

  // Found by the whole name only; a covered, switched-off or locked control is not there to find.
  ASSERT_TRUE(EventSystem::FindVisibleControl("Start"));
  ExpectRect(EventSystem::FindVisibleControl("Start")->rect, {100, 1000, 800, 100}, "Start found by name");
  EXPECT_FALSE(EventSystem::FindVisibleControl("Star"));
  EXPECT_FALSE(EventSystem::FindVisibleControl("Gone"));
  EXPECT_FALSE(EventSystem::FindVisibleControl("Untouchable"));
  EXPECT_FALSE(EventSystem::FindVisibleControl("Locked"));
  // Locked controls are found only when asked for, by the same flag as in the list.
  EXPECT_TRUE(EventSystem::FindVisibleControl("Locked", true));

  // A window opened over everything leaves only its own control in reach and in sight.
  GameObject* modal = Box("Modal", canvas, {0, 0, 1080, 1920});
  modal->AddComponent<Image>()->color = Color::black();
  MakeButton("Close", modal, {400, 100, 280, 100}, "Close");
  // The window's image covers the full screen and catches the pointer, so the controls below are
  // out of reach even with the flag. Their texts are hidden as well.
  EXPECT_EQ(Labels(EventSystem::VisibleControls(true)), std::vector<std::string>{"Close"});
  EXPECT_EQ(Texts(EventSystem::VisibleTexts()), std::vector<std::string>{"Close"});

  // Tapping the listed control is what the console and the bot do.
  EventSystem::Tap(EventSystem::VisibleControls().front().rect.center());
  EXPECT_EQ(clicks, std::vector<std::string>{"Close"});
}

TEST_F(UiEvents, CopiedButtonHasItsOwnGraphicAndNoListenersOfTheOriginal) {
  GameObject* canvas = MakeCanvas();
  Button* original = MakeButton("Variant", canvas, {100, 100, 200, 100}, "First");
  // The copy starts with the original's position and size, so it is moved below to keep the two
  // from overlapping.
  GameObject* copy = GameObject::Instantiate(*original->gameObject(), canvas);
  RectTransform::Ensure(copy)->anchoredPosition = {100, 300};
  auto* button = copy->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  // The reference inside the copied button has to follow to the copy's own image; otherwise the
  // copy would drive the original's graphic.
  EXPECT_EQ(button->targetGraphic.get(), copy->GetComponent<Image>());
  EXPECT_FALSE(button->onClick.HasListeners());
  button->onClick.Add([this] { clicks.push_back("copy"); });
  // The copy spans y from 300 to 400 and the original from 100 to 200, so each tap reaches one
  // button. The second click still records "Variant", so copying left the original's listener in
  // place.
  EventSystem::Tap({150, 350});
  EventSystem::Tap({150, 150});
  EXPECT_EQ(clicks, (std::vector<std::string>{"copy", "Variant"}));
}

}  // namespace
